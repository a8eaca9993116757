#include "commands/compute/create/attach_runners.h"

#include "commands/compute/helpers/instance_lookup.h"
#include "sdk/services/compute/compute.h"

namespace tq::commands::compute::create {

namespace errors = lib::errors;
namespace svc = sdk::services::compute;
namespace v1 = tarvon::rozuz::compute::v1;
using S = svc::InstanceService;
using kit::Call;
using kit::FlagKind;

namespace {

kit::Verb OnInstance(std::vector<kit::FlagRow> flags) {
  return {.ref = kit::ResourceSpec{"instance", "Instance id.", "Instance name.", "instance_id",
                                   helpers::InstanceLookup()},
          .async = true,
          .flags = std::move(flags)};
}

}  // namespace

kit::Verb DiskVerb(bool attach) {
  kit::Verb verb = OnInstance(
      {{"disk-name", FlagKind::kString, "The disk to attach to or detach from the instance."},
       {"disk-id", FlagKind::kString,
        "An ID of the disk to attach to or detach from the instance."},
       {"device-name", FlagKind::kString,
        "Specifies a unique serial number of your choice that is reflected into the "
        "/dev/disk/by-id/ tree."}});
  if (!attach) {
    verb.check = [](const kit::Flags& f) {
      return f.ExactlyOne({"disk-name", "disk-id", "device-name"});
    };
    verb.run = [](Call& c) -> errors::Result<framework::Value> {
      auto disk_id = c.Related<svc::DiskService>("disk", kit::NameScope::kFolder);
      if (!disk_id.ok()) return disk_id.error();
      v1::DetachInstanceDiskRequest req;
      req.set_instance_id(c.id());
      if (c.flags.Changed("device-name")) {
        req.set_device_name(c.flags.String("device-name"));
      } else {
        req.set_disk_id(*disk_id);
      }
      return c.On<S>().SendAndWait<S::DetachDisk>(req);
    };
    return verb;
  }
  verb.flags.push_back(
      {.name = "mode",
       .kind = FlagKind::kString,
       .help = "Specifies the mode of the disk. Supported option is 'rw' for read-write.",
       .def = "rw",
       .hidden = true});
  verb.flags.push_back({"auto-delete", FlagKind::kBool,
                        "Specifies if this persistent disk will be automatically deleted when "
                        "the instance is deleted."});
  verb.check = [](const kit::Flags& f) -> errors::Error {
    if (auto err = f.ExactlyOne({"disk-name", "disk-id"})) return err;
    if (f.String("mode") != "rw") {
      return errors::Errorf("value for 'mode' should be 'rw', not '%s'", f.String("mode"));
    }
    return {};
  };
  verb.run = [](Call& c) -> errors::Result<framework::Value> {
    auto disk_id = c.Related<svc::DiskService>("disk", kit::NameScope::kFolder);
    if (!disk_id.ok()) return disk_id.error();
    v1::AttachInstanceDiskRequest req;
    req.set_instance_id(c.id());
    auto* spec = req.mutable_attached_disk_spec();
    spec->set_mode(v1::AttachedDiskSpec::READ_WRITE);
    spec->set_device_name(c.flags.String("device-name"));
    spec->set_disk_id(*disk_id);
    if (c.flags.Changed("auto-delete")) spec->set_auto_delete(c.flags.Bool("auto-delete"));
    return c.On<S>().SendAndWait<S::AttachDisk>(req);
  };
  return verb;
}

kit::Verb FilesystemVerb(bool attach) {
  kit::Verb verb = OnInstance(
      {{"filesystem-name", FlagKind::kString,
        "The filesystem to attach to or detach from the instance."},
       {"filesystem-id", FlagKind::kString,
        "An ID of the filesystem to attach to or detach from the instance."},
       {"device-name", FlagKind::kString,
        "This value can be used to reference the device for mounting, resizing, and so on."}});
  if (!attach) {
    verb.check = [](const kit::Flags& f) {
      return f.ExactlyOne({"filesystem-name", "filesystem-id", "device-name"});
    };
    verb.run = [](Call& c) -> errors::Result<framework::Value> {
      auto fs_id = c.Related<svc::FilesystemService>("filesystem", kit::NameScope::kFolder);
      if (!fs_id.ok()) return fs_id.error();
      v1::DetachInstanceFilesystemRequest req;
      req.set_instance_id(c.id());
      if (c.flags.Changed("device-name")) {
        req.set_device_name(c.flags.String("device-name"));
      } else {
        req.set_filesystem_id(*fs_id);
      }
      return c.On<S>().SendAndWait<S::DetachFilesystem>(req);
    };
    return verb;
  }
  verb.flags.push_back({.name = "mode",
                        .kind = FlagKind::kString,
                        .help = "Supported options are 'rw' for read-write and 'ro' for read-only.",
                        .def = "rw",
                        .hidden = true});
  verb.check = [](const kit::Flags& f) { return f.ExactlyOne({"filesystem-name", "filesystem-id"}); };
  verb.run = [](Call& c) -> errors::Result<framework::Value> {
    auto fs_id = c.Related<svc::FilesystemService>("filesystem", kit::NameScope::kFolder);
    if (!fs_id.ok()) return fs_id.error();
    v1::AttachInstanceFilesystemRequest req;
    req.set_instance_id(c.id());
    auto* spec = req.mutable_attached_filesystem_spec();
    const std::string& mode = c.flags.String("mode");
    if (mode == "ro") {
      spec->set_mode(v1::AttachedFilesystemSpec::READ_ONLY);
    } else if (mode == "rw") {
      spec->set_mode(v1::AttachedFilesystemSpec::READ_WRITE);
    } else {
      return errors::Errorf("value for 'mode' should be on of ('ro', 'rw'), not '%s'", mode);
    }
    spec->set_filesystem_id(*fs_id);
    spec->set_device_name(c.flags.String("device-name"));
    return c.On<S>().SendAndWait<S::AttachFilesystem>(req);
  };
  return verb;
}

}  // namespace tq::commands::compute::create
