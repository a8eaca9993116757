#include "sdk/grpc_runtime.h"

#include <absl/functional/any_invocable.h>
#include <absl/status/status.h>
#include <absl/status/statusor.h>
#include <grpc/event_engine/event_engine.h>
#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "lib/errors/panic.h"

namespace tq::sdk {
namespace {

namespace ee = grpc_event_engine::experimental;
using Clock = std::chrono::steady_clock;

// Closures and timers of every engine, run in deadline order by one worker thread. Never
// destroyed: engines come and go with the channels that hold them, the worker stays.
class TaskQueue {
 public:
  // Queues `fn` to run at `when`; returns the id that Cancel takes.
  intptr_t Add(Clock::time_point when, absl::AnyInvocable<void()> fn) {
    std::unique_lock<std::mutex> lock(mu_);
    if (!started_) {
      started_ = true;
      std::thread worker([this] { Loop(); });
      worker_ = worker.get_id();
      pthread_setname_np(worker.native_handle(), "grpc-engine");
      worker.detach();
    }
    const intptr_t id = next_id_++;
    const bool first = tasks_.empty() || when < tasks_.begin()->first.first;
    tasks_.emplace(Key{when, id}, std::move(fn));
    deadlines_.emplace(id, when);
    if (first) wake_.notify_one();
    return id;
  }

  // True when the task had not started: it will not run.
  bool Cancel(intptr_t id) {
    absl::AnyInvocable<void()> dropped;  // destroyed after the lock is released
    std::unique_lock<std::mutex> lock(mu_);
    auto at = deadlines_.find(id);
    if (at == deadlines_.end()) return false;
    auto task = tasks_.find(Key{at->second, id});
    dropped = std::move(task->second);
    tasks_.erase(task);
    deadlines_.erase(at);
    return true;
  }

  bool OnWorker() {
    std::unique_lock<std::mutex> lock(mu_);
    return started_ && std::this_thread::get_id() == worker_;
  }

 private:
  using Key = std::pair<Clock::time_point, intptr_t>;

  [[noreturn]] void Loop() {
    std::unique_lock<std::mutex> lock(mu_);
    for (;;) {
      if (tasks_.empty()) {
        wake_.wait(lock);
        continue;
      }
      auto next = tasks_.begin();
      if (next->first.first > Clock::now()) {
        wake_.wait_until(lock, next->first.first);
        continue;
      }
      absl::AnyInvocable<void()> fn = std::move(next->second);
      deadlines_.erase(next->first.second);
      tasks_.erase(next);
      lock.unlock();
      fn();
      fn = nullptr;  // what the closure holds goes before the lock is taken again
      lock.lock();
    }
  }

  std::mutex mu_;
  std::condition_variable wake_;
  std::map<Key, absl::AnyInvocable<void()>> tasks_;
  std::unordered_map<intptr_t, Clock::time_point> deadlines_;
  intptr_t next_id_ = 1;
  bool started_ = false;
  std::thread::id worker_;
};

TaskQueue& Queue() {
  static TaskQueue* queue = new TaskQueue();
  return *queue;
}

// The event engine gRPC asks for. The gRPC release we link schedules closures and timers through
// it; connections, listeners and name resolution still go through its own I/O manager, so those
// operations are refused here.
class SharedWorkerEngine final : public ee::EventEngine {
 public:
  bool IsWorkerThread() override { return Queue().OnWorker(); }

  std::unique_ptr<DNSResolver> GetDNSResolver(const DNSResolver::ResolverOptions&) override {
    lib::errors::Panic("grpc event engine: name resolution is not offered");
  }

  absl::StatusOr<std::unique_ptr<Listener>> CreateListener(
      Listener::AcceptCallback, absl::AnyInvocable<void(absl::Status)>, const ee::EndpointConfig&,
      std::unique_ptr<ee::MemoryAllocatorFactory>) override {
    return absl::UnimplementedError("grpc event engine: listeners are not offered");
  }

  ConnectionHandle Connect(OnConnectCallback on_connect, const ResolvedAddress&,
                           const ee::EndpointConfig&, ee::MemoryAllocator, Duration) override {
    // The callback must still run once, and not inline.
    Run([cb = std::move(on_connect)]() mutable {
      cb(absl::UnimplementedError("grpc event engine: connections are not offered"));
    });
    return ConnectionHandle{{0, 0}};
  }

  bool CancelConnect(ConnectionHandle) override { return false; }

  void Run(Closure* closure) override {
    Queue().Add(Clock::now(), [closure] { closure->Run(); });
  }
  void Run(absl::AnyInvocable<void()> closure) override {
    Queue().Add(Clock::now(), std::move(closure));
  }
  TaskHandle RunAfter(Duration when, Closure* closure) override {
    return Handle(Queue().Add(Deadline(when), [closure] { closure->Run(); }));
  }
  TaskHandle RunAfter(Duration when, absl::AnyInvocable<void()> closure) override {
    return Handle(Queue().Add(Deadline(when), std::move(closure)));
  }
  bool Cancel(TaskHandle handle) override {
    return handle.keys[1] == kTag && Queue().Cancel(handle.keys[0]);
  }

 private:
  static constexpr intptr_t kTag = 0x7167;  // marks handles made here

  static Clock::time_point Deadline(Duration when) {
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(when);
  }
  static TaskHandle Handle(intptr_t id) { return TaskHandle{{id, kTag}}; }
};

}  // namespace

void InitGrpcRuntime() {
  static std::once_flag once;
  std::call_once(once, [] {
    ee::SetEventEngineFactory([] { return std::make_unique<SharedWorkerEngine>(); });
  });
}

}  // namespace tq::sdk
