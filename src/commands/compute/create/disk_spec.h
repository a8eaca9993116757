// The disk, local-disk and file-system occurrences of instance create (--create-disk,
// --create-boot-disk, --attach-disk, --use-boot-disk, --attach-local-disk, --attach-filesystem),
// the default boot disk, and the sizes of disks to be created.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "commands/kit/run_services.h"
#include "commands/compute/create/collectors.h"
#include "flags/keyvalue/flag_set.h"
#include "lib/errors/result.h"
#include "tarvon/rozuz/compute/v1/instance_service.pb.h"

namespace tq::commands::compute::create {

namespace compute_v1 = tarvon::rozuz::compute::v1;

// "network-ssd" in the region "kz", else "network-hdd".
std::string DefaultDiskType(const config::V2Profile& profile);

// The keys every persistent disk occurrence has: mode, device-name and auto-delete.
class DiskCommon : public PropertyElement {
 public:
  // Mode must be exactly "rw" ("value for 'mode' should be 'rw', not '%s'"); sets READ_WRITE, the
  // device name, and auto_delete only when the key was given.
  lib::errors::Error Apply(compute_v1::AttachedDiskSpec* spec) const;

  std::string mode;
  std::string device_name;
  bool auto_delete = false;

 protected:
  void BindCommon(flags::keyvalue::FlagSet& fs);
};

// A disk to create. With `coi` (the container variant) only name, type, size and the common
// keys exist.
class CreateDiskSpec final : public DiskCommon {
 public:
  void BindFlags(flags::keyvalue::FlagSet& fs);
  // The spec with a disk_spec, names resolved. `image_folder_id` is the command's
  // --image-folder-id; `auto_delete_default` is true for the boot disk.
  lib::errors::Result<compute_v1::AttachedDiskSpec> Parse(kit::Run& run,
                                                          const std::string& image_folder_id,
                                                          bool auto_delete_default) const;

  bool coi = false;
  std::string name;
  std::string type_id;
  int64_t size = 0;
  int64_t block_size = 0;
  std::string snapshot_id;
  std::string snapshot_name;
  std::string image_id;
  std::string image_name;
  std::string image_family;
  std::string image_folder_id;
  std::string placement_id;
  std::string placement_name;
  int64_t partition = 0;
  std::string kms_id;
  std::string kms_name;
};

// An existing disk to attach.
class ExistingDiskSpec final : public DiskCommon {
 public:
  void BindFlags(flags::keyvalue::FlagSet& fs);
  lib::errors::Result<compute_v1::AttachedDiskSpec> Parse(kit::Run& run) const;

  bool coi = false;  // the boot disk must come from a container-optimised image
  std::string disk_id;
  std::string disk_name;
};

class LocalDiskSpec final : public PropertyElement {
 public:
  void BindFlags(flags::keyvalue::FlagSet& fs);
  lib::errors::Result<compute_v1::AttachedLocalDiskSpec> Parse(kit::Run& run) const;

  int64_t size = 0;
  std::string kms_id;
  std::string kms_name;
};

class FilesystemSpec final : public PropertyElement {
 public:
  void BindFlags(flags::keyvalue::FlagSet& fs);
  lib::errors::Result<compute_v1::AttachedFilesystemSpec> Parse(kit::Run& run) const;

  std::string id;
  std::string name;
  std::string mode;
  std::string device_name;
};

using CreateDisks = ListCollector<CreateDiskSpec>;
using AttachDisks = ListCollector<ExistingDiskSpec>;
using AttachLocalDisks = ListCollector<LocalDiskSpec>;
using AttachFilesystems = ListCollector<FilesystemSpec>;
using CreateBootDisk = Holder<CreateDiskSpec>;
using UseBootDisk = Holder<ExistingDiskSpec>;

// A new read-write boot disk of the region's default type from the newest image of `family` in
// `folder_id`, deleted with the instance; no name and no size.
lib::errors::Result<compute_v1::AttachedDiskSpec> DefaultBootDisk(kit::Run& run,
                                                                  const std::string& family,
                                                                  const std::string& folder_id);

// Fills the size of every disk to be created that has none: from its snapshot, its image, or the
// default disk size. The first failed look-up stops the walk.
lib::errors::Error SetCreatedDiskSizes(kit::Run& run,
                                       const std::vector<compute_v1::AttachedDiskSpec*>& specs);

}  // namespace tq::commands::compute::create
