// What the composer reads of the process: files, variables, clock, home folder, the build's
// names, the arguments, the error stream and the terminal's descriptors.
#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "lib/clock/clock.h"
#include "lib/fs/file_system.h"

namespace tq::autoprompt {

struct Environment {
  std::shared_ptr<lib::fs::FileSystem> fs;
  // "" when unset; may be empty (no lookup).
  std::function<std::string(std::string_view)> getenv;
  std::shared_ptr<lib::clock::Clock> clock;
  std::string home_dir;
  // The build's constants; absent in some tests.
  bool has_build = false;
  std::string bin_name;          // "tq"
  std::string home_config_path;  // below the home folder
  std::vector<std::string> args;
  std::ostream* err = nullptr;
  int in_fd = 0;
  int out_fd = 1;
  int err_fd = 2;

  std::string Getenv(std::string_view name) const { return getenv ? getenv(name) : ""; }
  // The build's name, "tq" without one.
  std::string BinName() const { return has_build && !bin_name.empty() ? bin_name : "tq"; }
};

}  // namespace tq::autoprompt
