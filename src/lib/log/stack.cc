#include "lib/log/stack.h"

#include <absl/debugging/symbolize.h>
#include <execinfo.h>

#include <cstdio>

namespace tq::lib::log {

__attribute__((noinline)) std::string TakeStacktrace(int skip) {
  constexpr int kMaxFrames = 64;
  void* pcs[kMaxFrames];
  // The unwinder of the C library follows the unwind tables, so frames
  // without frame pointers are found too.
  const int n = backtrace(pcs, kMaxFrames);
  std::string out;
  // One more frame for this function itself.
  for (int i = skip + 1; i < n; ++i) {
    char name[1024];
    if (!absl::Symbolize(pcs[i], name, sizeof name)) snprintf(name, sizeof name, "?");
    char addr[32];
    snprintf(addr, sizeof addr, "%p", pcs[i]);
    if (!out.empty()) out += '\n';
    out += name;
    out += "\n\t";
    out += addr;
  }
  return out;
}

__attribute__((noinline)) errors::Field StackSkip(int skip) {
  return errors::Field::String("stacktrace", TakeStacktrace(skip + 1));
}

}  // namespace tq::lib::log
