// Files that commands keep below the user's home folder (the serial
// console's SSH key pair and known-hosts file, for example).
#pragma once

#include <string>
#include <string_view>

#include "framework/dependencies.h"
#include "lib/errors/result.h"

namespace tq::commands::kit {

// The home folder of the run's seam; "" when it has none.
std::string HomeDirOf(framework::Dependencies* deps);

// An absolute `path` unchanged (the home folder is not consulted); else the
// run's home folder joined with `path`. Without a home folder: the client
// error "home directory is not set".
lib::errors::Result<std::string> HomePath(framework::Dependencies* deps, std::string_view path);

// The same with the home folder given; used by HomePath.
lib::errors::Result<std::string> HomePathIn(std::string_view home_dir, std::string_view path);

// Writes `data` to HomePath(path) through the run's file system: missing
// folders are made with mode 0700, the file is replaced whole and ends with
// mode 0600 (also when it existed with another mode). Client errors, each
// above the cause's lines: "could not detect home path", "could not create
// directory for home file", "could not save home file".
lib::errors::Error SaveHomeFile(framework::Dependencies* deps, std::string_view path,
                                std::string_view data);

}  // namespace tq::commands::kit
