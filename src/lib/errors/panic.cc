#include "lib/errors/panic.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <string>

namespace tq::lib::errors {

void Panic(std::string_view text) {
  std::cout.flush();
  std::fflush(stdout);
  std::string line = "panic: " + std::string(text) + "\n";
  const char* p = line.data();
  size_t left = line.size();
  while (left > 0) {
    ssize_t n = ::write(STDERR_FILENO, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    p += n;
    left -= static_cast<size_t>(n);
  }
  // No static destructors: other threads may still be running.
  ::_exit(2);
}

void Panic(const Error& err) { Panic(err ? std::string_view(err.Text()) : "<nil>"); }

}  // namespace tq::lib::errors
