// The container declaration: the YAML document that container-optimised images read from the
// instance metadata key "docker-container-declaration".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/errors/result.h"

namespace tq::commands::compute::create {

inline constexpr char kDeclarationKey[] = "docker-container-declaration";
inline constexpr char kComposeKey[] = "docker-compose";

struct ContainerEnv {
  std::string name;
  std::string value;
};

struct VolumeMount {
  std::string name;
  std::string mount_path;
  bool read_only = false;
};

struct EmptyDirVolume {
  std::string medium;
};

struct HostPathVolume {
  std::string path;
};

struct Volume {
  std::string name;
  std::optional<EmptyDirVolume> empty_dir;
  std::optional<HostPathVolume> host_path;
};

struct Container {
  std::string name;
  std::string image;
  std::vector<std::string> command;
  std::vector<std::string> args;
  std::vector<VolumeMount> volume_mounts;
  std::vector<ContainerEnv> env;
  bool privileged = false;  // securityContext.privileged
  bool stdin = false;
  bool tty = false;
};

struct TqDisk {
  std::string device_name;
  std::string host_path;
  std::string fs_type;
  int64_t partition = 0;
};

struct ContainerSpecStruct {
  std::vector<Container> containers;
  std::vector<Volume> volumes;
  std::optional<std::string> restart_policy;
};

struct ContainerSpec {
  ContainerSpecStruct spec;
  std::vector<TqDisk> disks;  // x-tq-disks
};

// The YAML text; keys in the model's order, empty values left out where the model allows.
lib::errors::Result<std::string> EncodeDeclaration(const ContainerSpec& spec);

// Reads a declaration; keys the model lacks are ignored, a known key whose value has the wrong
// shape fails ("yaml: ..."). Empty text gives an empty declaration.
lib::errors::Result<ContainerSpec> DecodeDeclaration(std::string_view text);

}  // namespace tq::commands::compute::create
