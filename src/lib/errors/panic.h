// Programmer's errors: the one way out that stops the process below src/app.
#pragma once

#include <string_view>

#include "lib/errors/errors.h"
#include "lib/gofmt/sprintf.h"

namespace tq::lib::errors {

// Writes "panic: <text>\n" to the process's standard error (after flushing
// standard output) and ends the process with exit code 2, as Go's panic does.
// Only for conditions that are bugs, never for user input or remote failures.
[[noreturn]] void Panic(std::string_view text);
[[noreturn]] void Panic(const Error& err);

template <typename... A>
[[noreturn]] void Panicf(std::string_view format, const A&... args) {
  Panic(gofmt::Sprintf(format, args...));
}

}  // namespace tq::lib::errors
