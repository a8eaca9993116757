#include "framework/opwait.h"

#include <gtest/gtest.h>

#include <deque>
#include <mutex>
#include <thread>

#include "framework/clierrors.h"
#include "framework/test_tree.h"
#include "lib/errors/status_error.h"

namespace tq::framework {
namespace {

using lib::clock::Time;
using testing::Env;
using namespace std::chrono_literals;

// Ticks the test queues; none is dropped, so the output does not depend on thread timing.
class QueueTicker {
 public:
  TickSource Source() {
    TickSource s;
    s.next = [this](std::stop_token stop) -> std::optional<Time> {
      std::unique_lock lock(mu_);
      cv_.wait(lock, stop, [this] { return !queue_.empty(); });
      return PopLocked();
    };
    s.try_next = [this]() -> std::optional<Time> {
      std::lock_guard lock(mu_);
      return PopLocked();
    };
    s.stop = [this] {
      std::lock_guard lock(mu_);
      stopped_ = true;
    };
    return s;
  }
  void Push(Time t) {
    {
      std::lock_guard lock(mu_);
      queue_.push_back(t);
    }
    cv_.notify_all();
  }
  bool stopped() {
    std::lock_guard lock(mu_);
    return stopped_;
  }

 private:
  std::optional<Time> PopLocked() {
    if (queue_.empty()) return std::nullopt;
    Time t = queue_.front();
    queue_.pop_front();
    return t;
  }
  std::mutex mu_;
  std::condition_variable_any cv_;
  std::deque<Time> queue_;
  bool stopped_ = false;
};

// An operation that "takes" `ticks` half-second ticks: each moves the fake clock and ticks.
class FakeOperation : public AbstractOperation {
 public:
  FakeOperation(lib::clock::FakeClock& clock, QueueTicker& ticker, int ticks, Error failure = {})
      : clock_(clock), ticker_(ticker), ticks_(ticks), failure_(failure) {}
  std::string ID() const override { return "op-1"; }
  Value Metadata() const override { return std::string("metadata"); }
  Error Wait(const Context&) override {
    ++waits;
    for (int i = 0; i < ticks_; ++i) {
      clock_.Advance(500ms);
      ticker_.Push(clock_.Now());
    }
    return failure_;
  }
  Value Result() const override { return std::string("result"); }
  int waits = 0;

 private:
  lib::clock::FakeClock& clock_;
  QueueTicker& ticker_;
  int ticks_;
  Error failure_;
};

struct Outcome {
  Result<Value> result;
  std::string err;
};

Outcome WaitFor(Env& env, int ticks, bool interactive, std::vector<Option> options = {},
                Error failure = {}) {
  env.deps.interactive = interactive;
  QueueTicker ticker;
  FakeOperation op(env.clock, ticker, ticks, failure);
  OperationWaiter waiter = NewOperationWaiter(Context::Background(), &env.deps, options);
  waiter.new_ticker = [&ticker](lib::clock::Duration) { return ticker.Source(); };
  Result<Value> result = waiter.Wait(op);
  EXPECT_TRUE(options.empty() ? ticker.stopped() : true);
  return {result, env.err.str()};
}

TEST(OperationWaiterTest, NonInteractiveDotsEveryFiveSeconds) {
  Env env;
  Outcome o = WaitFor(env, 24, false);  // 12 seconds
  ASSERT_TRUE(o.result.ok());
  EXPECT_EQ(std::any_cast<std::string>(*o.result), "result");
  EXPECT_EQ(o.err, "...1s...6s...11s...done (12s)\n");
}

TEST(OperationWaiterTest, InteractiveRedraw) {
  Env env;
  Outcome o = WaitFor(env, 5, true);
  ASSERT_TRUE(o.result.ok());
  EXPECT_EQ(o.err,
            "\r\r| 1s"
            "\r    \r/ 1s"
            "\r    \r- 2s"
            "\r    \r\\ 2s"
            "\r    \r| 3s"
            "\r    \rdone (3s)\n");
}

TEST(OperationWaiterTest, QuickOperationPrintsNothing) {
  for (bool interactive : {false, true}) {
    Env env;
    Outcome o = WaitFor(env, 0, interactive);
    ASSERT_TRUE(o.result.ok());
    EXPECT_EQ(o.err, "") << interactive;
  }
}

TEST(OperationWaiterTest, AsyncReturnsMetadataSilently) {
  Env env;
  Outcome o = WaitFor(env, 3, false, {Async()});
  ASSERT_TRUE(o.result.ok());
  EXPECT_EQ(std::any_cast<std::string>(*o.result), "metadata");
  EXPECT_EQ(o.err, "");
}

TEST(OperationWaiterTest, FailureFinishesTheLineFirst) {
  Env env;
  Outcome o = WaitFor(env, 2, false, {},
                      lib::errors::NewStatusError(lib::errors::StatusCode::kInternal, "boom"));
  ASSERT_FALSE(o.result.ok());
  EXPECT_EQ(o.result.error().Text(),
            "wait operation: rpc error: code = Internal desc = boom; operation-id: op-1");
  EXPECT_EQ(OperationID(o.result.error()), "op-1");
  EXPECT_EQ(o.err, "...1s...done (1s)\n");
}

TEST(OperationWaiterTest, RealTickerStopsPromptly) {
  // The clock's own ticker: the wait ends before any tick, so nothing is printed.
  Env env;
  QueueTicker unused;
  FakeOperation op(env.clock, unused, 0);
  OperationWaiter waiter = NewOperationWaiter(Context::Background(), &env.deps);
  Result<Value> result = waiter.Wait(op);
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(env.err.str(), "");
}

// An operation that waits until its context ends.
class BlockedOperation : public AbstractOperation {
 public:
  std::string ID() const override { return "op-2"; }
  Value Metadata() const override { return {}; }
  Error Wait(const Context& ctx) override {
    std::mutex mu;
    std::condition_variable cv;
    bool done = false;
    auto reg = ctx.OnDone([&] {
      std::lock_guard lock(mu);
      done = true;
      cv.notify_all();
    });
    std::unique_lock lock(mu);
    cv.wait(lock, [&] { return done; });
    return lib::errors::New("context canceled");
  }
  Value Result() const override { return {}; }
};

TEST(OperationWaiterTest, CancelledContextEndsTheWait) {
  Env env;
  auto [ctx, cancel] = Context::Background().WithCancel();
  OperationWaiter waiter = NewOperationWaiter(ctx, &env.deps);
  BlockedOperation op;
  std::thread canceller([&cancel] { cancel(); });
  Result<Value> result = waiter.Wait(op);
  canceller.join();
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().Text(), "wait operation: context canceled; operation-id: op-2");
}

TEST(ProgressTest, ThrobberAndElapsedText) {
  Throbber t;
  std::string seq;
  for (int i = 0; i < 5; ++i) seq += t.Throb();
  EXPECT_EQ(seq, "|/-\\|");
  t.state = "x";
  EXPECT_EQ(t.Throb(), "|");
  EXPECT_EQ(ElapsedText(0s), "0s");
  EXPECT_EQ(ElapsedText(499ms), "0s");
  EXPECT_EQ(ElapsedText(500ms), "1s");
  EXPECT_EQ(ElapsedText(60s), "1m0s");
  EXPECT_EQ(ElapsedText(1h + 2min + 5s), "1h2m5s");
}

}  // namespace
}  // namespace tq::framework
