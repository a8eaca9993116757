// Masking of secret flag values in argument lists that are written to
// history files.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tq::interactive {

// The mask that replaces a secret value.
inline constexpr char kSecretMask[] = "***";

// True when a flag name holds "token", "secret", "key", "password" or
// "credential" in any letter case.
bool IsSecretName(std::string_view name);

// A copy of `args` with the values of secret-named "--" flags replaced by
// "***": "--token=v" gives "--token=***"; "--token" followed by a value gives
// "--token" and "***". A following argument that begins with "--" is another
// flag and stays; one that begins with a single "-" is still taken as the
// value, so a secret such as "-x9..." is not written in the clear.
std::vector<std::string> Sanitize(const std::vector<std::string>& args);

}  // namespace tq::interactive
