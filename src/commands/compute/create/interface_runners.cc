#include "commands/compute/create/interface_runners.h"

#include <memory>

#include "commands/compute/create/network_spec.h"
#include "commands/compute/helpers/instance_lookup.h"
#include "commands/kit/lookups.h"
#include "commands/kit/wait_operation.h"
#include "framework/clierrors.h"
#include "reqbuild/legacyflags/checks.h"
#include "sdk/services/compute/compute.h"
#include "sdk/services/vpc/vpc.h"

namespace tq::commands::compute::create {

namespace errors = lib::errors;
namespace lf = reqbuild::legacyflags;
namespace svc = sdk::services::compute;
namespace compute_v1 = tarvon::rozuz::compute::v1;

namespace {

constexpr char kNatVersionHelp[] =
    "Specifies IP version for One-to-One NAT. Can be either 'ipv4' or 'ipv6'.";
constexpr char kNatAddressHelp[] = "Specifies public IP address for One-to-One NAT.";

void BindInstance(cli::FlagSet& fs, kit::Arg& arg, commands::kit::Syncer& syncer) {
  arg.Bind(fs, "instance", "Instance id.", "Instance name.");
  fs.BoolVarP(syncer.async_target(), commands::kit::kAsyncFlag, "", false,
              commands::kit::kAsyncUsage);
}

// An address request for a value: "auto" asks for any free address.
std::unique_ptr<compute_v1::PrimaryAddressSpec> AddressRequest(const std::string& value) {
  auto spec = std::make_unique<compute_v1::PrimaryAddressSpec>();
  if (value != "auto") spec->set_address(value);
  return spec;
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

errors::Result<framework::FlagsLoad> InterfaceRunner::BindFlags(cli::FlagSet& fs,
                                                                framework::Dependencies*) {
  fs_ = &fs;
  BindInstance(fs, arg_, syncer_);
  fs.StringVarP(&index_, "network-interface-index", "", "", "Index of interface to " + mode_ + ".");
  if (mode_ == "detach") return framework::FlagsLoad();
  fs.StringVarP(&subnet_id_, "subnet-id", "", "", "ID of the subnet to attach the interface to.");
  fs.StringVarP(&subnet_name_, "subnet-name", "", "",
                "Name of the subnet to attach the interface to.");
  fs.StringVarP(&ipv4_, "ipv4-address", "", "",
                "Assigns the given internal IPv4 address to the interface. If 'auto' is used, an "
                "unassigned address is used.");
  fs.StringVarP(&ipv6_, "ipv6-address", "", "",
                "Assigns the given internal IPv6 address to the interface.");
  (void)fs.MarkHidden("ipv6-address");
  fs.StringVarP(&nat_version_, "nat-ip-version", "", "", kNatVersionHelp);
  fs.StringVarP(&nat_address_, "nat-address", "", "", kNatAddressHelp);
  fs.StringSliceVarP(&security_group_ids_, "security-group-id", "", {},
                     "Security groups for the network interface, --security-group-id id1 "
                     "--security-group-id=id2");
  if (mode_ == "update") {
    fs.BoolVarP(&clear_ipv4_, "clear-ipv4-address", "", false,
                "Clear IPv4 address on the network interface");
    fs.BoolVarP(&clear_ipv6_, "clear-ipv6-address", "", false,
                "Clear IPv6 address on the network interface");
    (void)fs.MarkHidden("clear-ipv6-address");
    fs.BoolVarP(&clear_security_groups_, "clear-security-groups", "", false,
                "Clear security groups for the network interface");
  }
  return framework::FlagsLoad();
}

errors::Result<framework::Value> InterfaceRunner::Run(const framework::Context& ctx,
                                                      framework::Dependencies* deps,
                                                      const std::vector<std::string>& args) {
  const bool update = mode_ == "update";
  const compute_v1::UpdateInstanceNetworkInterfaceRequest prototype;
  if (update) {
    auto mask = lf::NewMaskFlagSet(fs_).UpdateMaskFromFlags(InterfaceUpdateMaskTable(), prototype);
    if (!mask.ok()) return mask.error();
  }
  kit::Run run(ctx, deps);
  auto instance_id = arg_.Resolve(run, args, helpers::InstanceLookup());
  if (!instance_id.ok()) return instance_id.error();
  if (!update && index_.empty())
    return framework::Newf("network-interface-index must be specified");
  auto sdk = run.SDK();
  if (!sdk.ok()) return sdk.error();
  svc::InstanceClient client(*sdk);

  if (mode_ == "detach") {
    compute_v1::DetachInstanceNetworkInterfaceRequest req;
    req.set_instance_id(*instance_id);
    req.set_network_interface_index(index_);
    auto op = client.Call<svc::InstanceService::DetachNetworkInterface>(run.call_ctx(), req);
    if (!op.ok()) return op.error();
    return kit::WaitOperation(run, syncer_.Async(), *op);
  }

  if (auto err = lf::MaxOneFlagChanged(*fs_, {"subnet-id", "subnet-name"})) return err;
  std::string subnet_id = subnet_id_;
  if (!subnet_name_.empty()) {
    auto found = kit::ResolveNameInFolder<sdk::services::vpc::SubnetService>(run, subnet_name_,
                                                                                 run.FolderID());
    if (!found.ok()) return found.error();
    subnet_id = *found;
  }
  if (clear_security_groups_ && fs_->Changed("security-group-id")) {
    return framework::Newf(
        "can't use --clear-security-groups flag together with --security-group-id");
  }
  std::unique_ptr<compute_v1::PrimaryAddressSpec> v4, v6;
  if (!ipv4_.empty()) {
    if (clear_ipv4_) {
      return framework::Newf("can't use --clear-ipv4-address flag together with --ipv4-address");
    }
    v4 = AddressRequest(ipv4_);
  }
  if (!ipv6_.empty()) {
    if (clear_ipv6_) {
      return framework::Newf("can't use --clear-ipv6-address flag together with --ipv6-address");
    }
    v6 = AddressRequest(ipv6_);
  }
  if (!subnet_id.empty() && !v4 && !v6) {
    if (update) return framework::Newf("address must be specified when changing subnet");
    return framework::Newf(
        "address must be specified when attaching network-interface to the subnet");
  }
  if (!nat_version_.empty() || !nat_address_.empty()) {
    if (!v4) {
      return framework::Newf(
          "--nat-address and --nat-ip-version can be specified only if ipv4 address is requested "
          "for the network interface");
    }
    auto version = ParseOptionalIPVersion(nat_version_);
    if (!version.ok()) return version.error();
    auto* nat = v4->mutable_one_to_one_nat_spec();
    nat->set_ip_version(*version);
    nat->set_address(nat_address_);
  }

  if (!update) {
    compute_v1::AttachInstanceNetworkInterfaceRequest req;
    req.set_instance_id(*instance_id);
    req.set_network_interface_index(index_);
    req.set_subnet_id(subnet_id);
    if (v4) req.set_allocated_primary_v4_address_spec(v4.release());
    for (const auto& id : security_group_ids_) req.add_security_group_ids(id);
    auto op = client.Call<svc::InstanceService::AttachNetworkInterface>(run.call_ctx(), req);
    if (!op.ok()) return op.error();
    return kit::WaitOperation(run, syncer_.Async(), *op);
  }
  auto mask = lf::NewMaskFlagSet(fs_).UpdateMaskFromFlags(InterfaceUpdateMaskTable(), prototype);
  if (!mask.ok()) return mask.error();
  compute_v1::UpdateInstanceNetworkInterfaceRequest req;
  req.set_instance_id(*instance_id);
  req.set_network_interface_index(index_);
  *req.mutable_update_mask() = std::move(*mask);
  req.set_subnet_id(subnet_id);
  if (v4) req.set_allocated_primary_v4_address_spec(v4.release());
  if (v6) req.set_allocated_primary_v6_address_spec(v6.release());
  for (const auto& id : security_group_ids_) req.add_security_group_ids(id);
  auto op = client.Call<svc::InstanceService::UpdateNetworkInterface>(run.call_ctx(), req);
  if (!op.ok()) return op.error();
  return kit::WaitOperation(run, syncer_.Async(), *op);
}

errors::Result<framework::FlagsLoad> NatRunner::BindFlags(cli::FlagSet& fs,
                                                          framework::Dependencies*) {
  BindInstance(fs, arg_, syncer_);
  fs.StringVarP(&index_, "network-interface-index", "", "",
                "Index of interface to add or remove one-to-one NAT.");
  fs.StringVarP(&internal_address_, "internal-address", "", "",
                "Internal address of interface to add or remove one-to-one NAT.");
  if (!remove_) {
    fs.StringVarP(&version_, "nat-ip-version", "", "", kNatVersionHelp);
    fs.StringVarP(&address_, "nat-address", "", "", kNatAddressHelp);
  }
  return framework::FlagsLoad();
}

errors::Result<framework::Value> NatRunner::Run(const framework::Context& ctx,
                                                framework::Dependencies* deps,
                                                const std::vector<std::string>& args) {
  kit::Run run(ctx, deps);
  auto instance_id = arg_.Resolve(run, args, helpers::InstanceLookup());
  if (!instance_id.ok()) return instance_id.error();
  auto sdk = run.SDK();
  if (!sdk.ok()) return sdk.error();
  svc::InstanceClient client(*sdk);
  if (remove_) {
    compute_v1::RemoveInstanceOneToOneNatRequest req;
    req.set_instance_id(*instance_id);
    req.set_network_interface_index(index_);
    req.set_internal_address(internal_address_);
    auto op = client.Call<svc::InstanceService::RemoveOneToOneNat>(run.call_ctx(), req);
    if (!op.ok()) return op.error();
    return kit::WaitOperation(run, syncer_.Async(), *op);
  }
  auto version = ParseOptionalIPVersion(version_);
  if (!version.ok()) return version.error();
  compute_v1::IpVersion ip_version = *version;
  if (ip_version == compute_v1::IP_VERSION_UNSPECIFIED && address_.empty()) {
    ip_version = compute_v1::IPV4;
  }
  compute_v1::AddInstanceOneToOneNatRequest req;
  req.set_instance_id(*instance_id);
  req.set_network_interface_index(index_);
  req.set_internal_address(internal_address_);
  req.mutable_one_to_one_nat_spec()->set_ip_version(ip_version);
  req.mutable_one_to_one_nat_spec()->set_address(address_);
  auto op = client.Call<svc::InstanceService::AddOneToOneNat>(run.call_ctx(), req);
  if (!op.ok()) return op.error();
  return kit::WaitOperation(run, syncer_.Async(), *op);
}

}  // namespace tq::commands::compute::create
