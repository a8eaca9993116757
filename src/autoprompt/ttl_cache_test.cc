#include "autoprompt/ttl_cache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>

#include "lib/clock/fake_clock.h"

namespace tq::autoprompt {
namespace {

using Cache = TTL<std::vector<std::string>>;
using Load = Cache::Load;

// A load that blocks until released, counting its calls.
struct Gate {
  std::promise<void> started;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<int> calls{0};

  Load Make(std::vector<std::string> value) {
    return
        [this, value](const framework::Context&) -> lib::errors::Result<std::vector<std::string>> {
          if (calls.fetch_add(1) == 0) started.set_value();
          released.wait();
          return value;
        };
  }
};

TEST(TTLTest, ExpiresAfterItsTimeToLiveNotAtIt) {
  auto clock = std::make_shared<lib::clock::FakeClock>();
  Cache cache(clock);
  cache.Put("k", {"a"}, std::chrono::seconds(60));
  clock->Advance(std::chrono::seconds(60));
  ASSERT_TRUE(cache.Get("k").has_value());
  clock->Advance(std::chrono::nanoseconds(1));
  EXPECT_FALSE(cache.Get("k").has_value());
  cache.Invalidate("missing");
  cache.Put("k", {"b"}, std::chrono::seconds(1));
  cache.Invalidate("k");
  EXPECT_FALSE(cache.Get("k").has_value());
}

TEST(TTLTest, FailedLoadsAreNotKept) {
  auto clock = std::make_shared<lib::clock::FakeClock>();
  Cache cache(clock);
  int calls = 0;
  auto failing =
      [&calls](const framework::Context&) -> lib::errors::Result<std::vector<std::string>> {
    ++calls;
    return lib::errors::New("boom");
  };
  EXPECT_EQ(cache.Do("k", std::chrono::seconds(60), failing).error().Text(), "boom");
  EXPECT_FALSE(cache.Do("k", std::chrono::seconds(60), failing).ok());
  EXPECT_EQ(calls, 2);
}

TEST(TTLTest, ConcurrentCallersShareOneLoad) {
  auto clock = std::make_shared<lib::clock::FakeClock>();
  Cache cache(clock);
  Gate gate;
  auto first = std::async(std::launch::async, [&] {
    return cache.Do("k", std::chrono::seconds(60), gate.Make({"x"}));
  });
  gate.started.get_future().wait();
  // The second caller joins the running flight; its own load never runs.
  std::promise<void> second_called;
  auto second = std::async(std::launch::async, [&] {
    return cache.Do("k", std::chrono::seconds(60),
                    [](const framework::Context&) -> lib::errors::Result<std::vector<std::string>> {
                      return lib::errors::New("second load ran");
                    });
  });
  gate.release.set_value();
  auto a = first.get();
  auto b = second.get();
  ASSERT_TRUE(a.ok());
  EXPECT_EQ(*a, std::vector<std::string>{"x"});
  // The second caller either joined the flight or found the value the flight stored.
  ASSERT_TRUE(b.ok()) << b.error();
  EXPECT_EQ(*b, std::vector<std::string>{"x"});
  EXPECT_EQ(gate.calls.load(), 1);
}

TEST(TTLTest, ACallerThatGivesUpStillFillsTheCache) {
  auto clock = std::make_shared<lib::clock::FakeClock>();
  Cache cache(clock);
  Gate gate;
  auto [ctx, cancel] = framework::Context::Background().WithCancel();
  auto waiting = std::async(std::launch::async, [&, ctx = ctx] {
    return cache.DoContext(ctx, "k", std::chrono::seconds(60), gate.Make({"late"}));
  });
  gate.started.get_future().wait();
  cancel();
  auto r = waiting.get();
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().Text(), "context canceled");
  gate.release.set_value();
  // A later caller joins the same flight or reads what it stored; no second load.
  auto later = cache.Do("k", std::chrono::seconds(60), gate.Make({"other"}));
  ASSERT_TRUE(later.ok());
  EXPECT_EQ(*later, std::vector<std::string>{"late"});
  EXPECT_EQ(gate.calls.load(), 1);
}

}  // namespace
}  // namespace tq::autoprompt
