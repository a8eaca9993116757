// The container tool's credential helper beside the executable: a sh script that runs tq's
// `container docker-credential` with the script's arguments.
#pragma once

#include <string>

#include "lib/errors/result.h"

namespace tq::components {

inline constexpr char kCredHelperName[] = "docker-credential-tq";

// The script's text: TQ names the executable, else tq beside the script, else tq on PATH.
std::string CredHelperScript();

// Writes the script into `bin_dir` with mode 0755 and gives its path.
lib::errors::Result<std::string> WriteCredHelper(const std::string& bin_dir);

// WriteCredHelper into the folder of the running executable.
lib::errors::Result<std::string> GenerateCredHelper();

}  // namespace tq::components
