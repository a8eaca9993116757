#include "commands/compute/instance/disk_placement.h"

#include "commands/kit/lookups.h"
#include "framework/clierrors.h"
#include "sdk/services/compute/compute.h"

namespace tq::commands::compute::instance {

namespace v1 = tarvon::rozuz::compute::v1;
namespace errs = lib::errors;
using sdk::services::compute::DiskPlacementGroupService;
using sdk::services::compute::DiskService;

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


}  // namespace tq::commands::compute::instance
