// Where the configuration file lives by default.
#pragma once

#include <string>

#include "lib/errors/result.h"

namespace tq::config {

// The configuration file below the home folder.
inline constexpr char kHomeConfigPath[] = ".config/tarvon-rozuz/config.yaml";

// The home folder: $HOME when set, else the account's home folder. When both fail, one error
// holding both failures joined by "; ".
lib::errors::Result<std::string> UserHomeDir();

// The home folder joined with kHomeConfigPath.
lib::errors::Result<std::string> DefaultConfigPath();

}  // namespace tq::config
