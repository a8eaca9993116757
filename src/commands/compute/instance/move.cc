#include "commands/compute/instance/move.h"

#include "commands/compute/helpers/instance_lookup.h"
#include "commands/kit/lookups.h"
#include "commands/kit/wait_operation.h"
#include "framework/clierrors.h"
#include "reqbuild/legacyflags/checks.h"
#include "reqbuild/legacyflags/key_value_flag_set.h"
#include "sdk/services/compute/compute.h"

namespace tq::commands::compute::instance {

namespace v1 = tarvon::rozuz::compute::v1;
namespace errs = lib::errors;
namespace lf = reqbuild::legacyflags;
using sdk::services::compute::DiskPlacementGroupService;
using sdk::services::compute::DiskService;
using sdk::services::compute::InstanceClient;
using sdk::services::compute::InstanceService;

namespace {

void BindCommon(kit::Arg& arg, commands::kit::Syncer& syncer, cli::FlagSet& fs) {
  arg.Bind(fs, "instance", "Instance id.", "Instance name.");
  fs.BoolVarP(syncer.async_target(), commands::kit::kAsyncFlag, "", false,
              commands::kit::kAsyncUsage);
}

}  // namespace

void DiskPlacementChange::BindFlags(flags::keyvalue::FlagSet& fs) {
  BindTracked(fs, [this](flags::keyvalue::FlagSet& set) {
    set.StringVar(&disk_id, "disk-id", "",
                  "An ID of the disk which placement policy is to be changed.");
    set.StringVar(&disk_name, "disk-name", "", "The disk which placement policy is to be changed.");
    set.StringVar(&group_id, "disk-placement-group-id", "", "Placement group to move the disk to.");
    set.StringVar(&group_name, "disk-placement-group-name", "",
                  "Placement group to move the disk to.");
    set.Int64Var(&partition, "disk-placement-group-partition", 0, "Placement group partition.");
  });
}

errs::Result<v1::DiskPlacementPolicyChange> DiskPlacementChange::Parse(kit::Run& run) const {
  const int given = (Changed("disk-name") ? 1 : 0) + (Changed("disk-id") ? 1 : 0);
  if (given != 1) {
    return framework::Newf("exactly one of %s should be set", "'disk-name' or 'disk-id'");
  }
  auto sdk = run.SDK();
  if (!sdk.ok()) return sdk.error();
  v1::DiskPlacementPolicyChange change;
  change.set_disk_id(disk_id);
  if (Changed("disk-name")) {
    auto resolved = kit::ResolveNameInFolder<DiskService>(run, disk_name, run.FolderID());
    if (!resolved.ok()) return resolved.error();
    change.set_disk_id(*resolved);
  }
  if (Changed("disk-placement-group-id")) {
    v1::DiskPlacementPolicy* policy = change.mutable_disk_placement_policy();
    policy->set_placement_group_id(group_id);
    policy->set_placement_group_partition(partition);
  }
  if (Changed("disk-placement-group-name")) {
    auto resolved =
        kit::ResolveNameInFolder<DiskPlacementGroupService>(run, group_name, run.FolderID());
    if (!resolved.ok()) return resolved.error();
    v1::DiskPlacementPolicy policy;
    policy.set_placement_group_id(*resolved);
    policy.set_placement_group_partition(partition);
    *change.mutable_disk_placement_policy() = policy;
  }
  return change;
}

errs::Result<framework::FlagsLoad> RelocateRunner::BindFlags(cli::FlagSet& fs,
                                                             framework::Dependencies*) {
  BindCommon(arg_, syncer_, fs);
  fs.StringVarP(&zone_id_, "destination-zone-id", "", "", "The zone to relocate to.");
  lf::KeyValueFlagSetVar(fs, &network_, "network-interface",
                         "Reconfigure network interface of the instance.");
  fs.StringVarP(&boot_group_id_, "boot-disk-placement-group-id", "", "",
                "Placement group to move boot disk to.");
  fs.StringVarP(&boot_group_name_, "boot-disk-placement-group-name", "", "",
                "Placement group to move boot disk to.");
  fs.Int64VarP(&boot_partition_, "boot-disk-placement-group-partition", "", 0,
               "Placement group partition.");
  lf::KeyValueFlagSetVar(fs, &placements_, "secondary-disk-placement",
                         "Target placement policies for secondary disks.");
  return framework::FlagsLoad();
}

errs::Result<framework::Value> RelocateRunner::Run(const framework::Context& ctx,
                                                   framework::Dependencies* deps,
                                                   const std::vector<std::string>& args) {
  kit::Run run(ctx, deps);
  auto id = arg_.Resolve(run, args, helpers::InstanceLookup());
  if (!id.ok()) return id.error();
  v1::RelocateInstanceRequest request;
  request.set_instance_id(*id);
  request.set_destination_zone_id(zone_id_);
  for (const auto& network : network_.items()) {
    auto spec = network->Parse(run);
    if (!spec.ok()) return spec.error();
    *request.add_network_interface_specs() = std::move(*spec);
  }
  auto sdk = run.SDK();
  if (!sdk.ok()) return sdk.error();
  std::string boot_group_id = boot_group_id_;
  if (!boot_group_name_.empty()) {
    auto resolved = kit::ResolveNameInFolder<DiskPlacementGroupService>(run, boot_group_name_,
                                                                            run.FolderID());
    if (!resolved.ok()) return resolved.error();
    boot_group_id = *resolved;
  }
  if (!boot_group_id.empty()) {
    request.mutable_boot_disk_placement()->set_placement_group_id(boot_group_id);
    request.mutable_boot_disk_placement()->set_placement_group_partition(boot_partition_);
  }
  for (const auto& placement : placements_.items()) {
    auto change = placement->Parse(run);
    if (!change.ok()) return change.error();
    *request.add_secondary_disk_placements() = std::move(*change);
  }
  auto op = InstanceClient(*sdk).Call<InstanceService::Relocate>(run.call_ctx(), request);
  if (!op.ok()) return op.error();
  return kit::WaitOperation(run, syncer_.Async(), *op);
}

}  // namespace tq::commands::compute::instance
