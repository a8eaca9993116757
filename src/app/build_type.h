// The build types of tq and their constants. Every run selects "public"; the other rows are
// reachable by name only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "commands/builtin/binary_info.h"

namespace tq::app {

using BuildType = std::string;

struct ConstantParams {
  std::string override_zone;
  // The version text the run reports in its log lines.
  std::string version_tag;
  // The executable's command name, the root command's name.
  std::string bin_name;
  std::string application_path;
  std::string organization;
  // The configuration file relative to the home folder.
  std::string home_config_path;
  std::string update_source_base_url;
  std::string default_region;
  std::optional<commands::builtin::BinaryInfo> binary_info;
};

// An independent copy of the row of `type`. Outside "public", an empty version tag becomes the
// name itself; a name outside the table gives a record that is empty but for that tag.
ConstantParams GetConstantParams(std::string_view type);

// The process-wide record of this program: the "public" row with the version tag set to the
// version text. Every environment points at it.
const std::shared_ptr<ConstantParams>& PublicConstantParams();

}  // namespace tq::app
