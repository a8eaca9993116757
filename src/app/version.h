// The version text of the program: the base version, a pre-release tag and two build-metadata
// parts that the build may set (TQ_VERSION_PRERELEASE, TQ_VERSION_BUILD1, TQ_VERSION_BUILD2).
#pragma once

#include <string>
#include <string_view>

#include "commands/builtin/binary_info.h"
#include "lib/semver/semver.h"

namespace tq::app::version {

inline constexpr char kBaseVersion[] = "1.52.0";

// With a pre-release tag the next minor version carries it ("1.53.0-rc1"); non-empty metadata
// parts follow after "+", joined by "." ("1.52.0+a.b").
std::string Format(std::string_view base, std::string_view prerelease, std::string_view build1,
                   std::string_view build2);

// The version text of this build ("1.52.0").
std::string String();

// The build information of this build: Semantic() and the texts TQ_GIT_BRANCH,
// TQ_GIT_REVISION and TQ_BUILD_DATE (empty unless the build sets them).
commands::builtin::BinaryInfo BuildInfo();

// String() parsed; a text that does not parse stops the process.
lib::semver::Version Semantic();

}  // namespace tq::app::version
