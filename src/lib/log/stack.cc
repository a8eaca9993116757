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
  // The caller's frame is the one that returns where this call returns. Counting frames from
  // the top instead would be off where backtrace itself runs in frames of its own (a
  // sanitizer's interceptor).
  int caller = 1;
  for (int i = 0; i < n; ++i) {
    if (pcs[i] == __builtin_return_address(0)) {
      caller = i;
      break;
    }
  }
  std::string out;
  for (int i = caller + skip; i < n; ++i) {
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
