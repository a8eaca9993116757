#include "commands/compute/create/attach_runners.h"

#include "commands/compute/helpers/instance_lookup.h"
#include "commands/kit/lookups.h"
#include "commands/kit/wait_operation.h"
#include "reqbuild/legacyflags/checks.h"
#include "sdk/services/compute/compute.h"

namespace tq::commands::compute::create {

namespace errors = lib::errors;
namespace lf = reqbuild::legacyflags;
namespace svc = sdk::services::compute;
namespace compute_v1 = tarvon::rozuz::compute::v1;

namespace {

constexpr char kAttach[] = "attach";

void BindInstance(cli::FlagSet& fs, kit::Arg& arg, commands::kit::Syncer& syncer) {
  arg.Bind(fs, "instance", "Instance id.", "Instance name.");
  fs.BoolVarP(syncer.async_target(), commands::kit::kAsyncFlag, "", false,
              commands::kit::kAsyncUsage);
}

}  // namespace

errors::Result<framework::FlagsLoad> DiskRunner::BindFlags(cli::FlagSet& fs,
                                                           framework::Dependencies*) {
  fs_ = &fs;
  BindInstance(fs, arg_, syncer_);
  fs.StringVarP(&disk_name_, "disk-name", "", "",
                "The disk to attach to or detach from the instance.");
  fs.StringVarP(&disk_id_, "disk-id", "", "",
                "An ID of the disk to attach to or detach from the instance.");
  fs.StringVarP(&device_name_, "device-name", "", "",
                "Specifies a unique serial number of your choice that is reflected into the "
                "/dev/disk/by-id/ tree.");
  if (mode_ == kAttach) {
    fs.StringVarP(&disk_mode_, "mode", "", "rw",
                  "Specifies the mode of the disk. Supported option is 'rw' for read-write.");
    (void)fs.MarkHidden("mode");
    fs.BoolVarP(&auto_delete_, "auto-delete", "", false,
                "Specifies if this persistent disk will be automatically deleted when the "
                "instance is deleted.");
  }
  return framework::FlagsLoad();
}

errors::Result<framework::Value> DiskRunner::Run(const framework::Context& ctx,
                                                 framework::Dependencies* deps,
                                                 const std::vector<std::string>& args) {
  const bool attach = mode_ == kAttach;
  if (attach) {
    if (auto err = lf::ExactlyOneFlagChanged(*fs_, {"disk-name", "disk-id"})) return err;
    if (disk_mode_ != "rw") {
      return errors::Errorf("value for 'mode' should be 'rw', not '%s'", disk_mode_);
    }
  } else if (auto err = lf::ExactlyOneFlagChanged(*fs_, {"disk-name", "disk-id", "device-name"})) {
    return err;
  }
  kit::Run run(ctx, deps);
  auto instance_id = arg_.Resolve(run, args, helpers::InstanceLookup());
  if (!instance_id.ok()) return instance_id.error();
  auto sdk = run.SDK();
  if (!sdk.ok()) return sdk.error();
  std::string disk_id = disk_id_;
  if (!disk_name_.empty()) {
    auto found = kit::ResolveNameInFolder<svc::DiskService>(run, disk_name_, run.FolderID());
    if (!found.ok()) return found.error();
    disk_id = *found;
  }
  svc::InstanceClient client(*sdk);
  if (attach) {
    compute_v1::AttachInstanceDiskRequest req;
    req.set_instance_id(*instance_id);
    auto* spec = req.mutable_attached_disk_spec();
    spec->set_mode(compute_v1::AttachedDiskSpec::READ_WRITE);
    spec->set_device_name(device_name_);
    spec->set_disk_id(disk_id);
    if (fs_->Changed("auto-delete")) spec->set_auto_delete(auto_delete_);
    auto op = client.Call<svc::InstanceService::AttachDisk>(run.call_ctx(), req);
    if (!op.ok()) return op.error();
    return kit::WaitOperation(run, syncer_.Async(), *op);
  }
  compute_v1::DetachInstanceDiskRequest req;
  req.set_instance_id(*instance_id);
  if (fs_->Changed("device-name")) {
    req.set_device_name(device_name_);
  } else {
    req.set_disk_id(disk_id);
  }
  auto op = client.Call<svc::InstanceService::DetachDisk>(run.call_ctx(), req);
  if (!op.ok()) return op.error();
  return kit::WaitOperation(run, syncer_.Async(), *op);
}

errors::Result<framework::FlagsLoad> FilesystemRunner::BindFlags(cli::FlagSet& fs,
                                                                 framework::Dependencies*) {
  fs_ = &fs;
  BindInstance(fs, arg_, syncer_);
  fs.StringVarP(&filesystem_name_, "filesystem-name", "", "",
                "The filesystem to attach to or detach from the instance.");
  fs.StringVarP(&filesystem_id_, "filesystem-id", "", "",
                "An ID of the filesystem to attach to or detach from the instance.");
  fs.StringVarP(&device_name_, "device-name", "", "",
                "This value can be used to reference the device for mounting, resizing, and so "
                "on.");
  if (mode_ == kAttach) {
    fs.StringVarP(&access_mode_, "mode", "", "rw",
                  "Supported options are 'rw' for read-write and 'ro' for read-only.");
    (void)fs.MarkHidden("mode");
  }
  return framework::FlagsLoad();
}

errors::Result<framework::Value> FilesystemRunner::Run(const framework::Context& ctx,
                                                       framework::Dependencies* deps,
                                                       const std::vector<std::string>& args) {
  const bool attach = mode_ == kAttach;
  lf::FlagList selectors = {"filesystem-name", "filesystem-id"};
  if (!attach) selectors.push_back("device-name");
  if (auto err = lf::ExactlyOneFlagChanged(*fs_, selectors)) return err;
  kit::Run run(ctx, deps);
  auto instance_id = arg_.Resolve(run, args, helpers::InstanceLookup());
  if (!instance_id.ok()) return instance_id.error();
  auto sdk = run.SDK();
  if (!sdk.ok()) return sdk.error();
  std::string filesystem_id = filesystem_id_;
  if (!filesystem_name_.empty()) {
    auto found =
        kit::ResolveNameInFolder<svc::FilesystemService>(run, filesystem_name_, run.FolderID());
    if (!found.ok()) return found.error();
    filesystem_id = *found;
  }
  svc::InstanceClient client(*sdk);
  if (attach) {
    compute_v1::AttachInstanceFilesystemRequest req;
    req.set_instance_id(*instance_id);
    auto* spec = req.mutable_attached_filesystem_spec();
    if (access_mode_ == "ro") {
      spec->set_mode(compute_v1::AttachedFilesystemSpec::READ_ONLY);
    } else if (access_mode_ == "rw") {
      spec->set_mode(compute_v1::AttachedFilesystemSpec::READ_WRITE);
    } else {
      return errors::Errorf("value for 'mode' should be on of ('ro', 'rw'), not '%s'",
                            access_mode_);
    }
    spec->set_filesystem_id(filesystem_id);
    spec->set_device_name(device_name_);
    auto op = client.Call<svc::InstanceService::AttachFilesystem>(run.call_ctx(), req);
    if (!op.ok()) return op.error();
    return kit::WaitOperation(run, syncer_.Async(), *op);
  }
  compute_v1::DetachInstanceFilesystemRequest req;
  req.set_instance_id(*instance_id);
  if (fs_->Changed("device-name")) {
    req.set_device_name(device_name_);
  } else {
    req.set_filesystem_id(filesystem_id);
  }
  auto op = client.Call<svc::InstanceService::DetachFilesystem>(run.call_ctx(), req);
  if (!op.ok()) return op.error();
  return kit::WaitOperation(run, syncer_.Async(), *op);
}

}  // namespace tq::commands::compute::create
