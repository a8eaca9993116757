// The container tool's configuration as the credential-helper setup needs it: the flags of the
// configuring command, the tool's version test, and reading and rewriting its config.json so
// that everything but "credHelpers" stays as the tool wrote it.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "cli/flag_set.h"
#include "lib/errors/result.h"
#include "lib/fs/file_system.h"

namespace tq::commands::builtin {

struct CredHelperOptions {
  std::string cred_helper_name;
  std::vector<std::string> hostnames;
  std::vector<std::string> default_hostnames;
  bool skip_docker_version_check = false;
  bool disable = false;
  std::string docker_config_dir;
};

// Adds --hostname, --disable, --docker-config-dir and --skip-version-check.
void BindCredHelperFlags(cli::FlagSet& flags, CredHelperOptions* options);

// Whether the container tool of `version_output` (its `docker version --format` answer)
// supports credential helpers: 1.13 and later, 17 and later.
lib::errors::Result<bool> DockerVersionOutputSupported(std::string_view version_output);
// Asks the installed `docker`; a tool that cannot start gives empty output.
lib::errors::Result<bool> DockerVersionSupported();

// config.json in `dir`, else in $DOCKER_CONFIG, else in ~/.docker. `getenv` gives "" for an
// unset variable.
lib::errors::Result<std::string> DockerConfigPath(
    const std::string& dir, const std::function<std::string(std::string_view)>& getenv);

// Registry host -> helper name.
using CredHelpers = std::map<std::string, std::string>;
// Top-level key -> its value as JSON text, as found.
using RawConfig = std::map<std::string, std::string>;

struct LoadedDockerConfig {
  CredHelpers cred_helpers;
  RawConfig raw;
  lib::errors::Error error;  // the maps are set (maybe empty) also with an error
};

// Reads config.json. A read error (also "does not exist") comes back unchanged; a syntax error
// as "config is malformed <path> - <error>"; a value of the wrong type as the type error.
LoadedDockerConfig LoadDockerConfig(lib::fs::FileSystem& fs, const std::string& path);

// Writes `raw` with "credHelpers" replaced by `cred_helpers` (removed when empty): keys in byte
// order, two-blank indent, other values keeping their content. The file keeps its mode (0600
// when new) and is replaced atomically; "<path> is not file" when something else is there.
lib::errors::Error SaveDockerConfig(lib::fs::FileSystem& fs, const std::string& path,
                                    const CredHelpers& cred_helpers, RawConfig raw);

// The config.json text SaveDockerConfig writes.
lib::errors::Result<std::string> EncodeDockerConfig(const CredHelpers& cred_helpers, RawConfig raw);

}  // namespace tq::commands::builtin
