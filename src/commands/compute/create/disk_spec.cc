#include "commands/compute/create/disk_spec.h"

#include "commands/compute/helpers/disk_size.h"
#include "commands/kit/lookups.h"
#include "lib/errors/client_error.h"
#include "reqbuild/legacyflags/byte_size_value.h"
#include "reqbuild/legacyflags/checks.h"
#include "sdk/services/compute/compute.h"
#include "sdk/services/kms/kms.h"

namespace tq::commands::compute::create {

namespace errors = lib::errors;
namespace lf = reqbuild::legacyflags;
namespace svc = sdk::services::compute;
using flags::keyvalue::FlagSet;

namespace {

constexpr char kModeHelp[] =
    "Specifies the mode of the disk. Supported option is 'rw' for read-write.";
constexpr char kKmsNameHelp[] = "KMS key used to encrypt the disk.";
constexpr char kKmsIdHelp[] = "An ID of the KMS key used to encrypt the disk.";

lf::FlagSet Given(const PropertyElement* elem) {
  return lf::FlagSet([elem](std::string_view n) { return elem->Changed(n); });
}

}  // namespace

std::string DefaultDiskType(const config::V2Profile& profile) {
  return profile.region == "kz" ? "network-ssd" : "network-hdd";
}

void DiskCommon::BindCommon(FlagSet& f) {
  f.StringVar(&mode, "mode", "rw", kModeHelp);
  (void)f.MarkHidden("mode");
  f.StringVar(&device_name, "device-name", "",
              "Specifies a unique serial number of your choice that is reflected into the "
              "/dev/disk/by-id/ tree of a Linux operating system running within the instance.");
  f.BoolVar(&auto_delete, "auto-delete", false,
            "Specifies if this persistent disk will be automatically deleted when the instance is "
            "deleted.");
}

errors::Error DiskCommon::Apply(compute_v1::AttachedDiskSpec* spec) const {
  if (mode != "rw") return errors::Errorf("value for 'mode' should be 'rw', not '%s'", mode);
  spec->set_mode(compute_v1::AttachedDiskSpec::READ_WRITE);
  spec->set_device_name(device_name);
  if (Changed("auto-delete")) spec->set_auto_delete(auto_delete);
  return nullptr;
}

void CreateDiskSpec::BindFlags(FlagSet& fs) {
  BindTracked(fs, [this](FlagSet& f) {
    f.StringVar(&name, "name", "", "Specifies the name of the disk.");
    f.StringVar(&type_id, "type", "",
                "The type of the disk. To get a list of available disk types, run 'tq compute "
                "disk-type list'. The default disk type is network-hdd.");
    lf::ByteSizeKeyValueVar(
        f, &size, "size", 0,
        "The size of the disk in GB. You can also use M and T suffixes to specify smaller or "
        "greater size respectively. If not specified, inferred size is used. If the disk is "
        "created from a snapshot, disk size of the snapshot is used. If the disk is created from "
        "an image, size of the image is used.If no source is specified, default disk size is "
        "used.");
    if (!coi) {
      lf::StrictByteSizeKeyValueVar(
          f, &block_size, "block-size", 0,
          "Specifies the block size of the disk in bytes. You can also use K and M suffixes.");
      f.StringVar(&snapshot_name, "snapshot-name", "",
                  "A source snapshot used to create the disk.");
      f.StringVar(&snapshot_id, "snapshot-id", "",
                  "An ID of the source snapshot used to create the disk.");
      f.StringVar(&image_name, "image-name", "", "A source image used to create the disk.");
      f.StringVar(&image_id, "image-id", "", "An ID of the source image used to create the disk.");
      f.StringVar(&image_family, "image-family", "",
                  "An image family that is used to create the disk.");
      f.StringVar(&image_folder_id, "image-folder-id", "",
                  "The folder ID that is used to resolve references for image-name or "
                  "image-family.");
      f.StringVar(&placement_id, "disk-placement-group-id", "",
                  "An ID of the placement group to create the disk in");
      f.StringVar(&placement_name, "disk-placement-group-name", "",
                  "A placement group to create the disk in");
      f.Int64Var(&partition, "disk-placement-group-partition", 0,
                 "A placement group partition to create the disk in. Used when a placement group "
                 "is created with the partition strategy.");
      f.StringVar(&kms_name, "kms-key-name", "", kKmsNameHelp);
      f.StringVar(&kms_id, "kms-key-id", "", kKmsIdHelp);
    }
    BindCommon(f);
  });
}

errors::Result<compute_v1::AttachedDiskSpec> CreateDiskSpec::Parse(
    kit::Run& run, const std::string& command_image_folder_id, bool auto_delete_default) const {
  auto given = Given(this);
  if (!coi) {
    for (const auto& group : std::vector<lf::FlagList>{
             {"snapshot-name", "snapshot-id", "image-name", "image-id", "image-family"},
             {"disk-placement-group-id", "disk-placement-group-name"},
             {"kms-key-id", "kms-key-name"}}) {
      if (auto err = lf::MaxOneFlagChanged(given, group)) return err;
    }
  }

  compute_v1::AttachedDiskSpec spec;
  auto* disk = spec.mutable_disk_spec();
  disk->set_type_id(DefaultDiskType(run.Profile()));
  if (auto_delete_default) spec.set_auto_delete(true);
  if (auto err = Apply(&spec)) return err;
  disk->set_name(name);
  disk->set_size(size);
  disk->set_block_size(block_size);
  if (Changed("type")) disk->set_type_id(type_id);

  auto sdk = run.SDK();
  if (!sdk.ok()) return sdk.error();
  std::string image_folder = run.FolderID();
  if (!image_folder_id.empty()) {
    image_folder = image_folder_id;
  } else if (!command_image_folder_id.empty()) {
    image_folder = command_image_folder_id;
  }

  if (Changed("snapshot-id")) {
    disk->set_snapshot_id(snapshot_id);
  } else if (Changed("snapshot-name")) {
    auto id =
        kit::ResolveNameInFolder<svc::SnapshotService>(run, snapshot_name, run.FolderID());
    if (!id.ok()) return id.error();
    disk->set_snapshot_id(*id);
  } else if (Changed("image-id")) {
    disk->set_image_id(image_id);
  } else if (Changed("image-name")) {
    auto id = kit::ResolveNameInFolder<svc::ImageService>(run, image_name, image_folder);
    if (!id.ok()) return id.error();
    disk->set_image_id(*id);
  } else if (Changed("image-family")) {
    compute_v1::GetImageLatestByFamilyRequest req;
    req.set_folder_id(image_folder);
    req.set_family(image_family);
    auto image =
        svc::ImageClient(*sdk).Call<svc::ImageService::GetLatestByFamily>(run.call_ctx(), req);
    if (!image.ok()) return image.error();
    disk->set_image_id(image->id());
  }

  if (Changed("disk-placement-group-id")) {
    auto* policy = disk->mutable_disk_placement_policy();
    policy->set_placement_group_id(placement_id);
    policy->set_placement_group_partition(partition);
  } else if (Changed("disk-placement-group-name")) {
    auto id = kit::ResolveNameInFolder<svc::DiskPlacementGroupService>(run, placement_name,
                                                                           run.FolderID());
    if (!id.ok()) return id.error();
    auto* policy = disk->mutable_disk_placement_policy();
    policy->set_placement_group_id(*id);
    policy->set_placement_group_partition(partition);
  }

  if (Changed("kms-key-id")) {
    disk->set_kms_key_id(kms_id);
  } else if (Changed("kms-key-name")) {
    auto id = kit::ResolveNameInFolder<sdk::services::kms::SymmetricKeyService>(run, kms_name,
                                                                                    run.FolderID());
    if (!id.ok()) return id.error();
    disk->set_kms_key_id(*id);
  }
  return spec;
}

void ExistingDiskSpec::BindFlags(FlagSet& fs) {
  BindTracked(fs, [this](FlagSet& f) {
    f.StringVar(&disk_name, "disk-name", "", "The disk to attach to the instance.");
    f.StringVar(&disk_id, "disk-id", "", "An ID of the disk to attach to the instance.");
    BindCommon(f);
  });
}

errors::Result<compute_v1::AttachedDiskSpec> ExistingDiskSpec::Parse(kit::Run& run) const {
  if (auto err = lf::ExactlyOneFlagChanged(Given(this), {"disk-name", "disk-id"})) return err;
  compute_v1::AttachedDiskSpec spec;
  if (auto err = Apply(&spec)) return err;
  std::string id = disk_id;
  if (Changed("disk-name")) {
    auto found = kit::ResolveNameInFolder<svc::DiskService>(run, disk_name, run.FolderID());
    if (!found.ok()) return found.error();
    id = *found;
  }
  spec.set_disk_id(id);
  return spec;
}

void LocalDiskSpec::BindFlags(FlagSet& fs) {
  BindTracked(fs, [this](FlagSet& f) {
    lf::StrictByteSizeKeyValueVar(f, &size, "size", 0,
                                  "The size of the local disk in bytes. You can also use M and T "
                                  "suffixes to specify MiB or TiB respectively.");
    f.StringVar(&kms_name, "kms-key-name", "", kKmsNameHelp);
    f.StringVar(&kms_id, "kms-key-id", "", kKmsIdHelp);
  });
}

errors::Result<compute_v1::AttachedLocalDiskSpec> LocalDiskSpec::Parse(kit::Run& run) const {
  if (size == 0) return errors::ClientErrorf("local disk size must be specified");
  if (auto err = lf::MaxOneFlagChanged(Given(this), {"kms-key-id", "kms-key-name"})) return err;
  compute_v1::AttachedLocalDiskSpec spec;
  spec.set_size(size);
  spec.mutable_physical_local_disk()->set_kms_key_id(kms_id);
  if (!kms_name.empty()) {
    auto id = kit::ResolveNameInFolder<sdk::services::kms::SymmetricKeyService>(run, kms_name,
                                                                                    run.FolderID());
    if (!id.ok()) return id.error();
    spec.mutable_physical_local_disk()->set_kms_key_id(*id);
  }
  return spec;
}

void FilesystemSpec::BindFlags(FlagSet& fs) {
  BindTracked(fs, [this](FlagSet& f) {
    f.StringVar(&mode, "mode", "rw", "Supported options are 'rw' and 'ro'.");
    (void)f.MarkHidden("mode");
    f.StringVar(&device_name, "device-name", "",
                "This value can be used to reference the device for mounting, resizing, and so "
                "on, from within the instance.");
    f.StringVar(&name, "filesystem-name", "", "The filesystem to attach to the instance.");
    f.StringVar(&id, "filesystem-id", "", "An ID of the filesystem to attach to the instance.");
  });
}

errors::Result<compute_v1::AttachedFilesystemSpec> FilesystemSpec::Parse(kit::Run& run) const {
  if (auto err = lf::ExactlyOneFlagChanged(Given(this), {"filesystem-name", "filesystem-id"})) {
    return err;
  }
  compute_v1::AttachedFilesystemSpec spec;
  spec.set_device_name(device_name);
  spec.set_filesystem_id(id);
  if (mode == "ro") {
    spec.set_mode(compute_v1::AttachedFilesystemSpec::READ_ONLY);
  } else if (mode == "rw") {
    spec.set_mode(compute_v1::AttachedFilesystemSpec::READ_WRITE);
  } else {
    return errors::Errorf("value for 'mode' should be on of ('ro', 'rw'), not '%s'", mode);
  }
  if (Changed("filesystem-name")) {
    auto found = kit::ResolveNameInFolder<svc::FilesystemService>(run, name, run.FolderID());
    if (!found.ok()) return found.error();
    spec.set_filesystem_id(*found);
  }
  return spec;
}

errors::Result<compute_v1::AttachedDiskSpec> DefaultBootDisk(kit::Run& run,
                                                             const std::string& family,
                                                             const std::string& folder_id) {
  auto sdk = run.SDK();
  if (!sdk.ok()) return sdk.error();
  compute_v1::GetImageLatestByFamilyRequest req;
  req.set_folder_id(folder_id);
  req.set_family(family);
  auto image =
      svc::ImageClient(*sdk).Call<svc::ImageService::GetLatestByFamily>(run.call_ctx(), req);
  if (!image.ok()) return image.error();
  compute_v1::AttachedDiskSpec spec;
  spec.set_mode(compute_v1::AttachedDiskSpec::READ_WRITE);
  spec.set_auto_delete(true);
  spec.mutable_disk_spec()->set_type_id(DefaultDiskType(run.Profile()));
  spec.mutable_disk_spec()->set_image_id(image->id());
  return spec;
}

errors::Error SetCreatedDiskSizes(kit::Run& run,
                                  const std::vector<compute_v1::AttachedDiskSpec*>& specs) {
  auto sdk = run.SDK();
  if (!sdk.ok()) return sdk.error();
  for (auto* spec : specs) {
    if (spec == nullptr || !spec->has_disk_spec()) continue;
    auto* disk = spec->mutable_disk_spec();
    if (disk->size() != 0) continue;
    if (disk->source_case() == compute_v1::AttachedDiskSpec::DiskSpec::kSnapshotId) {
      auto size = helpers::SizeFromSnapshot(run.call_ctx(), *sdk, disk->snapshot_id());
      if (!size.ok()) return size.error();
      disk->set_size(*size);
    } else if (disk->source_case() == compute_v1::AttachedDiskSpec::DiskSpec::kImageId) {
      auto size = helpers::SizeFromImage(run.call_ctx(), *sdk, disk->image_id());
      if (!size.ok()) return size.error();
      disk->set_size(*size);
    } else {
      disk->set_size(helpers::kDefaultDiskSize);
    }
  }
  return nullptr;
}

}  // namespace tq::commands::compute::create
