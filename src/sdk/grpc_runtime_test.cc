#include "sdk/grpc_runtime.h"

#include <grpc/event_engine/event_engine.h>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tq::sdk {
namespace {

namespace ee = grpc_event_engine::experimental;
using namespace std::chrono_literals;

// The engines gRPC creates after InitGrpcRuntime: closures run on one shared worker, timers in
// deadline order, and a cancelled task neither runs nor outlives the cancel.
TEST(GrpcRuntimeTest, EnginesShareOneOrderedWorker) {
  InitGrpcRuntime();
  InitGrpcRuntime();  // the second call changes nothing
  std::unique_ptr<ee::EventEngine> a = ee::CreateEventEngine();
  std::unique_ptr<ee::EventEngine> b = ee::CreateEventEngine();
  EXPECT_FALSE(a->IsWorkerThread());

  std::mutex mu;
  std::vector<std::string> order;
  auto record = [&](std::string what) {
    std::lock_guard<std::mutex> lock(mu);
    order.push_back(std::move(what));
  };
  std::promise<void> last_ran;
  auto released = std::make_shared<int>(0);
  std::weak_ptr<int> watch = released;

  // Queued in deadline order, so no delay of this thread can change the order they run in.
  a->Run([&] { record(a->IsWorkerThread() ? "a now, on the worker" : "a now, elsewhere"); });
  a->RunAfter(10ms, [&] { record("a after 10ms"); });
  auto cancelled = a->RunAfter(1h, [&, held = std::move(released)] { record("cancelled"); });
  b->RunAfter(30ms, [&] { record("b after 30ms"); });
  EXPECT_TRUE(a->Cancel(cancelled));
  EXPECT_TRUE(watch.expired());  // the cancelled closure is gone
  EXPECT_FALSE(a->Cancel(cancelled));
  b->RunAfter(40ms, [&] { last_ran.set_value(); });
  last_ran.get_future().wait();

  EXPECT_EQ(order,
            (std::vector<std::string>{"a now, on the worker", "a after 10ms", "b after 30ms"}));
  // Once run, a task cannot be cancelled; a handle of another engine kind is refused.
  std::promise<void> ran;
  auto done = b->RunAfter(0ms, [&] { ran.set_value(); });
  ran.get_future().wait();
  EXPECT_FALSE(b->Cancel(done));
  EXPECT_FALSE(b->Cancel(ee::EventEngine::TaskHandle{{1, 2}}));
}

}  // namespace
}  // namespace tq::sdk
