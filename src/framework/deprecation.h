// The deprecation warning of a command, shown at most once a day per command path; the times
// are kept in ".last_deprecation_warnings.json" in the configuration folder.
#pragma once

#include <string>

#include "framework/dependencies.h"

namespace tq::framework {

inline constexpr char kDeprecationCacheFile[] = ".last_deprecation_warnings.json";

// Prints "WARNING: <message>" and the switch-off hint on the error stream unless
// TQ_CLI_DEPRECATION_WARNING is "false" or the path was warned within 24 hours. Cache failures
// are logged at debug level and never stop the command.
void ShowDeprecationWarning(Dependencies& deps, const std::string& command_path,
                            const std::string& message);

}  // namespace tq::framework
