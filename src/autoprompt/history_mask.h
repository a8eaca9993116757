// Masking, for the command history and the shell history, of flag values that carry user data
// which may hold secrets (cloud-init scripts, instance metadata) although the flag's name does
// not look secret.
#pragma once

#include <string>
#include <vector>

namespace tq::autoprompt {

// A copy of `args` (already sanitised for secret-named flags) with the values of --user-data
// and --metadata replaced by "***", in both the "--flag=value" and the "--flag value" forms. A
// following argument that begins with "--" is another flag and stays.
std::vector<std::string> MaskUserDataFlags(const std::vector<std::string>& args);

}  // namespace tq::autoprompt
