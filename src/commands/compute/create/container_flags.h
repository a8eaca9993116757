// The container flags of create-with-container and update-container, and what they build: the
// variables, the volumes and the declaration text.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/flag_set.h"
#include "commands/kit/run_services.h"
#include "commands/kit/verb.h"
#include "commands/compute/create/collectors.h"
#include "commands/compute/create/container_declaration.h"
#include "lib/errors/result.h"
#include "lib/fs/file_system.h"

namespace tq::commands::compute::create {

inline constexpr char kContainerOptimizedFamily[] = "container-optimized-image";
inline constexpr char kContainerOptimizedGpuFamily[] = "container-optimized-image-gpu";
inline constexpr char kStandardImagesFolder[] = "standard-images";

// One --container-volume-tmpfs occurrence.
class TmpfsVolume : public PropertyElement {
 public:
  void BindFlags(flags::keyvalue::FlagSet& fs);

  std::string name;
  std::string mount_path;
  bool read_only = false;
};

// One --container-volume-host-path occurrence.
class HostPathVolumeFlag final : public PropertyElement {
 public:
  void BindFlags(flags::keyvalue::FlagSet& fs);

  std::string name;
  std::string mount_path;
  bool read_only = false;
  std::string host_path;
};

class ContainerFlags {
 public:
  // The container flags' values as bound by ContainerRows.
  static ContainerFlags Read(const kit::Flags& flags);

  // The declaration of one container named --container-name, else `instance_name`.
  lib::errors::Result<ContainerSpec> Declaration(kit::Run& run,
                                                 const std::string& instance_name) const;
  // Its YAML text.
  lib::errors::Result<std::string> Spec(kit::Run& run, const std::string& instance_name) const;
  // The tmpfs volumes then the host-path volumes, each list sorted by name.
  std::pair<std::vector<Volume>, std::vector<VolumeMount>> Volumes() const;
  // An empty --container-restart-policy passes; an unknown word is a client error.
  lib::errors::Error ValidatePolicy() const;

  std::vector<std::string> container_args;
  std::string container_command;
  std::map<std::string, std::string> container_env;
  std::string container_env_file;
  std::string container_image;
  std::string container_name;
  bool container_privileged = false;
  std::string container_restart_policy;
  bool container_stdin = false;
  bool container_tty = false;
  ListCollector<TmpfsVolume> tmpfs;
  ListCollector<HostPathVolumeFlag> host_paths;
  std::string docker_compose_file;
  std::string coi_spec_file;
};

// "Always", "Never" or "OnFailure" for a policy word in any case ("on-failure" too); nothing
// otherwise.
std::optional<std::string> RestartPolicy(std::string_view text);

// The variables of the file at `path` (when given) overlaid by `env`, sorted by name.
lib::errors::Result<std::vector<ContainerEnv>> ParseContainerEnv(
    lib::fs::FileSystem& fs, const std::map<std::string, std::string>& env,
    const std::string& path);

// True when given flags of more than one of the groups "container-*", --docker-compose-file and
// --coi-spec-file.
bool ContainerFlagsUsedWithFileConfig(const kit::Flags& flags);

// The rows of the fourteen container flags.
std::vector<kit::FlagRow> ContainerRows();

// Passes an empty id, and a disk made from an image of a container-optimised family; otherwise
// the client error "not created with Docker container optimized image". Calls fail unchanged.
lib::errors::Error ValidateCOIDisk(kit::Run& run, const std::string& disk_id);

}  // namespace tq::commands::compute::create
