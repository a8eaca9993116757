// instance create: one CreateInstanceRequest built from flags (disks, file systems, network
// interfaces, metadata, placement, scheduling), sent and awaited unless --async. Its container
// variant is the same row with the container flags and another boot image family.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "commands/compute/create/disk_spec.h"
#include "commands/compute/create/network_spec.h"
#include "commands/compute/helpers/property_holders.h"
#include "commands/kit/verb.h"
#include "tarvon/rozuz/compute/v1/instance_service.pb.h"

namespace tq::commands::compute::create {

inline constexpr char kDefaultImageFamily[] = "ubuntu-1804-lts";
inline constexpr char kDefaultImageFolder[] = "standard-images";
inline constexpr char kSshUser[] = "tq-user";

// The cloud-config that --ssh-key stores as user data, with the key's text in place.
std::string DefaultUserData(const std::string& key);

// "standard-v3" in the region "kz", else "standard-v2"; with GPUs "gpu-standard-v3" or
// "gpu-standard-v1".
std::string DefaultPlatform(const std::string& region, bool gpus);

// The flag rows of instance create; `coi` for the container variant (boot disks from a
// container-optimised image, no --image-folder-id).
std::vector<kit::FlagRow> CreateRows(bool coi);

// Checks the flags, builds every part of the request and creates the instance; the boot disk
// defaults to the latest image of `image_family` in `image_folder`. `metadata` goes over
// --metadata, under the files of --metadata-from-file.
lib::errors::Result<framework::Value> CreateInstance(kit::Call& c, const std::string& image_family,
                                                     const std::string& image_folder,
                                                     std::map<std::string, std::string> metadata);

// The verb row of instance create (boot image family "ubuntu-1804-lts" of "standard-images").
kit::Verb CreateVerb();

}  // namespace tq::commands::compute::create
