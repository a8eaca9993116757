// Programming errors in a command tree (a flag defined twice, a malformed shorthand) stop the
// process: they depend only on code, never on user input.
#pragma once

#include <string_view>

namespace tq::cli {

// Prints "panic: <message>" to the standard error stream and aborts.
[[noreturn]] void Panic(std::string_view message);

}  // namespace tq::cli
