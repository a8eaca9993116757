#include "output/template/stack.h"

#include <pthread.h>

#include <cstdint>
#include <exception>

namespace tq::output::tmpl {
namespace {

// Left free for the frames between two checks (generous: sanitizer builds
// have large frames).
constexpr uintptr_t kReserve = 1024 * 1024;
// The stack of each continuation thread; memory is committed only as used.
constexpr size_t kFreshStackSize = 256 * 1024 * 1024;

struct StackBounds {
  bool known = false;
  uintptr_t low = 0;  // lowest usable address (stacks grow down)
};

StackBounds ReadBounds() {
  StackBounds b;
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) != 0) return b;
  void* addr = nullptr;
  size_t size = 0;
  if (pthread_attr_getstack(&attr, &addr, &size) == 0) {
    b.known = true;
    b.low = reinterpret_cast<uintptr_t>(addr);
  }
  pthread_attr_destroy(&attr);
  return b;
}

struct Job {
  const std::function<void()>* fn;
  std::exception_ptr failure;  // carried back to the waiting thread
};

void* ThreadMain(void* arg) {
  auto* job = static_cast<Job*>(arg);
  try {
    (*job->fn)();
  } catch (...) {
    job->failure = std::current_exception();
  }
  return nullptr;
}

}  // namespace

bool StackIsLow() {
  thread_local const StackBounds bounds = ReadBounds();
  if (!bounds.known) return false;
  auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  return here < bounds.low + kReserve;
}

void RunOnFreshStack(const std::function<void()>& fn) {
  pthread_attr_t attr;
  pthread_t thread;
  Job job{&fn, nullptr};
  bool started = false;
  if (pthread_attr_init(&attr) == 0) {
    if (pthread_attr_setstacksize(&attr, kFreshStackSize) == 0 &&
        pthread_create(&thread, &attr, ThreadMain, &job) == 0) {
      started = true;
    }
    pthread_attr_destroy(&attr);
  }
  if (!started) {
    fn();
    return;
  }
  pthread_join(thread, nullptr);
  if (job.failure) std::rethrow_exception(job.failure);
}

}  // namespace tq::output::tmpl
