// The build information that `tq version` prints: the semantic version and three texts fixed
// when the program is built.
#pragma once

#include <string>

#include "lib/semver/semver.h"

namespace tq::commands::builtin {

struct ExtraBuildInfo {
  std::string git_branch;
  std::string git_revision;
  std::string build_date;
};

struct BinaryInfo {
  lib::semver::Version version;
  ExtraBuildInfo extra;
};

}  // namespace tq::commands::builtin
