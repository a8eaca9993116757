#include "commands/compute/create/interface_runners.h"

#include <memory>
#include <type_traits>

#include "commands/compute/create/network_spec.h"
#include "commands/compute/helpers/instance_lookup.h"
#include "framework/clierrors.h"
#include "sdk/services/compute/compute.h"
#include "sdk/services/vpc/vpc.h"

namespace tq::commands::compute::create {

namespace errors = lib::errors;
namespace lf = reqbuild::legacyflags;
namespace v1 = tarvon::rozuz::compute::v1;
using S = sdk::services::compute::InstanceService;
using kit::Call;
using kit::FlagKind;
using kit::FlagRow;

namespace {

constexpr char kNatVersionHelp[] =
    "Specifies IP version for One-to-One NAT. Can be either 'ipv4' or 'ipv6'.";
constexpr char kNatAddressHelp[] = "Specifies public IP address for One-to-One NAT.";

kit::Verb OnInstance(std::vector<FlagRow> flags) {
  return {.ref = kit::ResourceSpec{"instance", "Instance id.", "Instance name.", "instance_id",
                                   helpers::InstanceLookup()},
          .async = true,
          .flags = std::move(flags)};
}

// An address request for a value: "auto" asks for any free address.
std::unique_ptr<v1::PrimaryAddressSpec> AddressRequest(const std::string& value) {
  auto spec = std::make_unique<v1::PrimaryAddressSpec>();
  if (value != "auto") spec->set_address(value);
  return spec;
}

// The request of attach or update: subnet, addresses, NAT and security groups from the flags.
template <class Request>
errors::Error FillInterface(Call& c, bool update, Request* req) {
  const kit::Flags& f = c.flags;
  if (auto sdk = c.run.SDK(); !sdk.ok()) return sdk.error();
  if (auto err = f.AtMostOne({"subnet-id", "subnet-name"})) return err;
  auto subnet_id = c.Related<sdk::services::vpc::SubnetService>("subnet", kit::NameScope::kFolder);
  if (!subnet_id.ok()) return subnet_id.error();
  const bool clear_v4 = update && f.Bool("clear-ipv4-address");
  const bool clear_v6 = update && f.Bool("clear-ipv6-address");
  if (update && f.Bool("clear-security-groups") && f.Changed("security-group-id")) {
    return framework::Newf("can't use --clear-security-groups flag together with --security-group-id");
  }
  std::unique_ptr<v1::PrimaryAddressSpec> v4, v6;
  if (!f.String("ipv4-address").empty()) {
    if (clear_v4) {
      return framework::Newf("can't use --clear-ipv4-address flag together with --ipv4-address");
    }
    v4 = AddressRequest(f.String("ipv4-address"));
  }
  if (!f.String("ipv6-address").empty()) {
    if (clear_v6) {
      return framework::Newf("can't use --clear-ipv6-address flag together with --ipv6-address");
    }
    v6 = AddressRequest(f.String("ipv6-address"));
  }
  if (!subnet_id->empty() && !v4 && !v6) {
    if (update) return framework::Newf("address must be specified when changing subnet");
    return framework::Newf(
        "address must be specified when attaching network-interface to the subnet");
  }
  if (!f.String("nat-ip-version").empty() || !f.String("nat-address").empty()) {
    if (!v4) {
      return framework::Newf(
          "--nat-address and --nat-ip-version can be specified only if ipv4 address is requested "
          "for the network interface");
    }
    auto version = ParseOptionalIPVersion(f.String("nat-ip-version"));
    if (!version.ok()) return version.error();
    auto* nat = v4->mutable_one_to_one_nat_spec();
    nat->set_ip_version(*version);
    nat->set_address(f.String("nat-address"));
  }
  req->set_instance_id(c.id());
  req->set_network_interface_index(f.String("network-interface-index"));
  req->set_subnet_id(*subnet_id);
  if (v4) req->set_allocated_primary_v4_address_spec(v4.release());
  if constexpr (std::is_same_v<Request, v1::UpdateInstanceNetworkInterfaceRequest>) {
    if (v6) req->set_allocated_primary_v6_address_spec(v6.release());
  }
  for (const auto& id : f.Strings("security-group-id")) req->add_security_group_ids(id);
  return {};
}

}  // namespace

const lf::FlagToPath& InterfaceUpdateMaskTable() {
  static const lf::FlagToPath kTable = {
      {"subnet-id", "subnet_id"},
      {"subnet-name", "subnet_id"},
      {"ipv4-address", "primary_v4_address_spec"},
      {"clear-ipv4-address", "primary_v4_address_spec"},
      {"ipv6-address", "primary_v6_address_spec"},
      {"clear-ipv6-address", "primary_v6_address_spec"},
      {"security-group-id", "security_group_ids"},
      {"clear-security-groups", "security_group_ids"},
  };
  return kTable;
}

kit::Verb InterfaceVerb(const std::string& mode) {
  kit::Verb verb = OnInstance(
      {{"network-interface-index", FlagKind::kString, "Index of interface to " + mode + "."}});
  if (mode == "detach") {
    verb.run = [](Call& c) -> errors::Result<framework::Value> {
      if (c.flags.String("network-interface-index").empty()) {
        return framework::Newf("network-interface-index must be specified");
      }
      v1::DetachInstanceNetworkInterfaceRequest req;
      req.set_instance_id(c.id());
      req.set_network_interface_index(c.flags.String("network-interface-index"));
      return c.On<S>().SendAndWait<S::DetachNetworkInterface>(req);
    };
    return verb;
  }
  std::vector<FlagRow> rows = {
      {"subnet-id", FlagKind::kString, "ID of the subnet to attach the interface to."},
      {"subnet-name", FlagKind::kString, "Name of the subnet to attach the interface to."},
      {"ipv4-address", FlagKind::kString,
       "Assigns the given internal IPv4 address to the interface. If 'auto' is used, an "
       "unassigned address is used."},
      {.name = "ipv6-address",
       .kind = FlagKind::kString,
       .help = "Assigns the given internal IPv6 address to the interface.",
       .hidden = true},
      {"nat-ip-version", FlagKind::kString, kNatVersionHelp},
      {"nat-address", FlagKind::kString, kNatAddressHelp},
      {"security-group-id", FlagKind::kStrings,
       "Security groups for the network interface, --security-group-id id1 "
       "--security-group-id=id2"}};
  verb.flags.insert(verb.flags.end(), rows.begin(), rows.end());
  if (mode == "attach") {
    verb.run = [](Call& c) -> errors::Result<framework::Value> {
      if (c.flags.String("network-interface-index").empty()) {
        return framework::Newf("network-interface-index must be specified");
      }
      v1::AttachInstanceNetworkInterfaceRequest req;
      if (auto err = FillInterface(c, false, &req)) return err;
      return c.On<S>().SendAndWait<S::AttachNetworkInterface>(req);
    };
    return verb;
  }
  verb.flags.push_back(
      {"clear-ipv4-address", FlagKind::kBool, "Clear IPv4 address on the network interface"});
  verb.flags.push_back({.name = "clear-ipv6-address",
                        .kind = FlagKind::kBool,
                        .help = "Clear IPv6 address on the network interface",
                        .hidden = true});
  verb.flags.push_back({"clear-security-groups", FlagKind::kBool,
                        "Clear security groups for the network interface"});
  verb.check = [](const kit::Flags& f) -> errors::Error {
    auto mask = f.Mask(InterfaceUpdateMaskTable(), v1::UpdateInstanceNetworkInterfaceRequest());
    return mask.ok() ? errors::Error() : mask.error();
  };
  verb.run = [](Call& c) -> errors::Result<framework::Value> {
    v1::UpdateInstanceNetworkInterfaceRequest req;
    if (auto err = FillInterface(c, true, &req)) return err;
    auto mask = c.flags.Mask(InterfaceUpdateMaskTable(), req);
    if (!mask.ok()) return mask.error();
    *req.mutable_update_mask() = std::move(*mask);
    return c.On<S>().SendAndWait<S::UpdateNetworkInterface>(req);
  };
  return verb;
}

kit::Verb NatVerb(bool remove) {
  kit::Verb verb = OnInstance(
      {{"network-interface-index", FlagKind::kString,
        "Index of interface to add or remove one-to-one NAT."},
       {"internal-address", FlagKind::kString,
        "Internal address of interface to add or remove one-to-one NAT."}});
  if (remove) {
    verb.run = [](Call& c) {
      v1::RemoveInstanceOneToOneNatRequest req;
      req.set_instance_id(c.id());
      req.set_network_interface_index(c.flags.String("network-interface-index"));
      req.set_internal_address(c.flags.String("internal-address"));
      return c.On<S>().SendAndWait<S::RemoveOneToOneNat>(req);
    };
    return verb;
  }
  verb.flags.push_back({"nat-ip-version", FlagKind::kString, kNatVersionHelp});
  verb.flags.push_back({"nat-address", FlagKind::kString, kNatAddressHelp});
  verb.run = [](Call& c) -> errors::Result<framework::Value> {
    auto version = ParseOptionalIPVersion(c.flags.String("nat-ip-version"));
    if (!version.ok()) return version.error();
    v1::IpVersion ip_version = *version;
    if (ip_version == v1::IP_VERSION_UNSPECIFIED && c.flags.String("nat-address").empty()) {
      ip_version = v1::IPV4;
    }
    v1::AddInstanceOneToOneNatRequest req;
    req.set_instance_id(c.id());
    req.set_network_interface_index(c.flags.String("network-interface-index"));
    req.set_internal_address(c.flags.String("internal-address"));
    req.mutable_one_to_one_nat_spec()->set_ip_version(ip_version);
    req.mutable_one_to_one_nat_spec()->set_address(c.flags.String("nat-address"));
    return c.On<S>().SendAndWait<S::AddOneToOneNat>(req);
  };
  return verb;
}

}  // namespace tq::commands::compute::create
