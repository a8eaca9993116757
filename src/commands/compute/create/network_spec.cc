#include "commands/compute/create/network_spec.h"

#include <arpa/inet.h>

#include <algorithm>

#include "commands/kit/lookups.h"
#include "lib/csv/csv.h"
#include "lib/errors/client_error.h"
#include "lib/gofmt/space.h"
#include "lib/gofmt/sprintf.h"
#include "lib/gofmt/strconv.h"
#include "reqbuild/legacyflags/checks.h"
#include "sdk/services/vpc/vpc.h"

namespace tq::commands::compute::create {

namespace errors = lib::errors;

errors::Error RecordSpec::Parse(std::string_view text) {
  auto record = lib::csv::ReadRecord(text);
  if (record.error) return errors::New(*record.error);
  for (const auto& field : record.fields) {
    auto eq = field.find('=');
    if (eq == std::string::npos) return errors::Errorf("invalid key-value pair: %s", field);
    std::string key(lib::gofmt::TrimSpace(std::string_view(field).substr(0, eq)));
    std::string value(lib::gofmt::TrimSpace(std::string_view(field).substr(eq + 1)));
    if (key == "name") {
      name = value;
    } else if (key == "dns-zone-id") {
      dns_zone_id = value;
    } else if (key == "ttl") {
      auto parsed = lib::gofmt::ParseInt(value, 10, 64);
      if (!parsed.ok()) return errors::Errorf("bad ttl value: %s", value);
      ttl = parsed.value;
    } else if (key == "ptr") {
      auto parsed = lib::gofmt::ParseBool(value);
      if (!parsed.ok()) return errors::New(*parsed.error);
      ptr = parsed.value;
    } else {
      return errors::Errorf("bad key: %s", key);
    }
  }
  if (name.empty()) return errors::New("no name field");
  return nullptr;
}

std::string RecordSpec::String() const {
  return lib::gofmt::Sprintf("\"name=%s,dns-zone-id=%s,ttl=%d,ptr=%v\"", name, dns_zone_id, ttl,
                             ptr);
}

std::string RecordSpecs::String() const {
  std::string out;
  for (size_t i = 0; i < records_.size(); ++i) {
    if (i > 0) out += "\n";
    out += records_[i].String();
  }
  return out;
}

cli::Error RecordSpecs::Set(std::string_view text) {
  RecordSpec record;
  if (auto err = record.Parse(text)) return cli::Error::Failure(err.Text(), err);
  records_.push_back(std::move(record));
  return {};
}

std::string RecordSpecs::Type() const {
  return "\"name=<name>[,ttl=<ttl>][,dns-zone-id=<id>][,ptr={true|false}]\"";
}

std::vector<compute_v1::DnsRecordSpec> RecordSpecs::ToProto() const {
  std::vector<compute_v1::DnsRecordSpec> out;
  for (const auto& r : records_) {
    compute_v1::DnsRecordSpec spec;
    spec.set_fqdn(r.name);
    spec.set_dns_zone_id(r.dns_zone_id);
    spec.set_ttl(r.ttl);
    spec.set_ptr(r.ptr);
    out.push_back(std::move(spec));
  }
  return out;
}

errors::Result<compute_v1::IpVersion> ParseOptionalIPVersion(std::string_view text) {
  if (text.empty()) return compute_v1::IP_VERSION_UNSPECIFIED;
  if (text == "ipv4") return compute_v1::IPV4;
  if (text == "ipv6") return compute_v1::IPV6;
  return errors::ClientErrorf("value for 'nat-ip-version' must be 'ipv4' or 'ipv6', not '%s'",
                              text);
}

bool IsIPv4Address(std::string_view text) {
  std::string s(text);
  unsigned char buf[16];
  bool is_ip = inet_pton(AF_INET, s.c_str(), buf) == 1 || inet_pton(AF_INET6, s.c_str(), buf) == 1;
  return is_ip && std::count(s.begin(), s.end(), ':') < 2;
}

void Network::BindFlags(flags::keyvalue::FlagSet& fs) {
  BindTracked(fs, [this](flags::keyvalue::FlagSet& f) {
    f.StringVar(&subnet_name, "subnet-name", "",
                "Specifies the subnet that the interface will be part of.");
    f.StringVar(&subnet_id, "subnet-id", "",
                "Specifies the ID of the subnet that the interface will be part of.");
    f.StringVar(&address, "address", "",
                "Assigns the given internal address to the instance that is created. If no address "
                "is specified, some unassigned address from the subnet is used.");
    f.StringVar(
        &ipv4_address, "ipv4-address", "",
        "Assigns the given internal IPv4 address to the instance that is created. If 'auto' "
        "used as value, some unassigned address from the subnet is used.");
    f.StringVar(
        &ipv6_address, "ipv6-address", "",
        "Assigns the given internal IPv6 address to the instance that is created. If 'auto' "
        "used as value, some unassigned address from the subnet is used.");
    (void)f.MarkHidden("ipv6-address");
    f.StringVar(
        &nat_ip_version, "nat-ip-version", "",
        "Specifies IP version for One-to-One NAT. Can be 'ipv4'. This flag can be applied to "
        "network interfaces with ipv4 address.");
    f.StringVar(
        &nat_address, "nat-address", "",
        "Specifies public IP address for One-to-One NAT. This flag can be applied to network "
        "interfaces with ipv4 address.");
    f.StringArrayVar(&security_group_ids, "security-group-ids", {},
                     "Security groups for the network interface, "
                     "security-group-ids=[id1,id2],security-group-ids=id3");
    f.Var(ipv4_dns_record_specs, "dns-record-spec",
          "DNS records in format "
          "{name=<name>[,ttl=<ttl>][,dns-zone-id=<id>][,ptr={true|false}]}");
    f.Var(ipv6_dns_record_specs, "ipv6-dns-record-spec",
          "IPv6 DNS records in format "
          "{name=<name>[,ttl=<ttl>][,dns-zone-id=<id>][,ptr={true|false}]}");
    (void)f.MarkHidden("ipv6-dns-record-spec");
  });
}

errors::Result<compute_v1::NetworkInterfaceSpec> Network::Parse(kit::Run& run) const {
  reqbuild::legacyflags::FlagSet given([this](std::string_view n) { return Changed(n); });
  for (const auto& pair : std::vector<std::vector<std::string>>{{"subnet-id", "subnet-name"},
                                                                {"address", "ipv4-address"},
                                                                {"address", "ipv6-address"}}) {
    if (auto err = reqbuild::legacyflags::MaxOneFlagChanged(given, pair)) return err;
  }

  std::unique_ptr<compute_v1::PrimaryAddressSpec> v4, v6;
  if (Changed("address")) {
    auto spec = std::make_unique<compute_v1::PrimaryAddressSpec>();
    spec->set_address(address);
    (IsIPv4Address(address) ? v4 : v6) = std::move(spec);
  }
  if (Changed("ipv4-address")) {
    v4 = std::make_unique<compute_v1::PrimaryAddressSpec>();
    if (ipv4_address != "auto") v4->set_address(ipv4_address);
  }
  if (Changed("ipv6-address")) {
    v6 = std::make_unique<compute_v1::PrimaryAddressSpec>();
    if (ipv6_address != "auto") v6->set_address(ipv6_address);
  }
  if (!v4 && !v6) v4 = std::make_unique<compute_v1::PrimaryAddressSpec>();
  if (v4 && ipv4_dns_record_specs->NotEmpty()) {
    for (auto& r : ipv4_dns_record_specs->ToProto()) *v4->add_dns_record_specs() = std::move(r);
  }
  if (v6 && ipv6_dns_record_specs->NotEmpty()) {
    for (auto& r : ipv6_dns_record_specs->ToProto()) *v6->add_dns_record_specs() = std::move(r);
  }

  if (Changed("nat-ip-version") || Changed("nat-address")) {
    if (!v4) {
      return errors::ClientErrorf(
          "'nat-ip-version' can be specified only if ipv4 address is requested for the network "
          "interface");
    }
    auto version = ParseOptionalIPVersion(nat_ip_version);
    if (!version.ok()) return version.error();
    auto* nat = v4->mutable_one_to_one_nat_spec();
    nat->set_ip_version(*version);
    nat->set_address(nat_address);
  }

  compute_v1::NetworkInterfaceSpec out;
  if (v4) out.set_allocated_primary_v4_address_spec(v4.release());
  if (v6) out.set_allocated_primary_v6_address_spec(v6.release());
  for (const auto& id : security_group_ids) out.add_security_group_ids(id);

  if (Changed("subnet-id")) out.set_subnet_id(subnet_id);
  if (Changed("subnet-name")) {
    auto id = kit::ResolveNameInFolder<sdk::services::vpc::SubnetService>(run, subnet_name,
                                                                              run.FolderID());
    if (!id.ok()) return id.error();
    out.set_subnet_id(*id);
  }
  return out;
}

}  // namespace tq::commands::compute::create
