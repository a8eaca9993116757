// One --network-interface occurrence: its properties, the DNS record values with their own
// inner syntax, and the parse into a NetworkInterfaceSpec of the compute API.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cli/value.h"
#include "commands/kit/run_services.h"
#include "commands/compute/create/collectors.h"
#include "flags/keyvalue/flag_set.h"
#include "lib/errors/result.h"
#include "tarvon/rozuz/compute/v1/instance_service.pb.h"

namespace tq::commands::compute::create {

namespace compute_v1 = tarvon::rozuz::compute::v1;

// One DNS record request.
struct RecordSpec {
  std::string name;  // the fully qualified domain name
  std::string dns_zone_id;
  int64_t ttl = 0;
  bool ptr = false;

  // Fills the record from "name=<name>[,ttl=<ttl>][,dns-zone-id=<id>][,ptr={true|false}]".
  // Errors: the CSV reader's, "invalid key-value pair: %s", "bad ttl value: %s", the boolean
  // parser's, "bad key: %s", "no name field".
  lib::errors::Error Parse(std::string_view text);
  // "\"name=%s,dns-zone-id=%s,ttl=%d,ptr=%v\"", the quotes included.
  std::string String() const;
};

// The records of one property in the order given; each Set adds one.
class RecordSpecs final : public cli::Value {
 public:
  std::string String() const override;
  cli::Error Set(std::string_view text) override;
  std::string Type() const override;

  bool NotEmpty() const { return !records_.empty(); }
  const std::vector<RecordSpec>& records() const { return records_; }
  // One DnsRecordSpec per record, in order.
  std::vector<compute_v1::DnsRecordSpec> ToProto() const;

 private:
  std::vector<RecordSpec> records_;
};

// "value for 'nat-ip-version' must be 'ipv4' or 'ipv6', not '%s'" for anything but "", "ipv4"
// and "ipv6".
lib::errors::Result<compute_v1::IpVersion> ParseOptionalIPVersion(std::string_view text);

// True for text that parses as an IP address with fewer than two colons.
bool IsIPv4Address(std::string_view text);

// One occurrence of --network-interface.
class Network : public PropertyElement {
 public:
  // Registers the ten properties.
  void BindFlags(flags::keyvalue::FlagSet& fs);
  // The interface, resolving a subnet name in the profile's folder.
  lib::errors::Result<compute_v1::NetworkInterfaceSpec> Parse(kit::Run& run) const;

  std::string subnet_id;
  std::string subnet_name;
  std::string address;
  std::string ipv4_address;
  std::string ipv6_address;
  std::string nat_ip_version;
  std::string nat_address;
  std::vector<std::string> security_group_ids;
  std::shared_ptr<RecordSpecs> ipv4_dns_record_specs = std::make_shared<RecordSpecs>();
  std::shared_ptr<RecordSpecs> ipv6_dns_record_specs = std::make_shared<RecordSpecs>();
};

// The occurrences of --network-interface.
using NetworkInterfaces = ListCollector<Network>;

}  // namespace tq::commands::compute::create
