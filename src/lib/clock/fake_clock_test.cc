#include "lib/clock/fake_clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace tq::lib::clock {
namespace {

using namespace std::chrono_literals;

const WallTime kStart(1'797'449'243s);

TEST(FakeClock, NowMovesOnlyOnAdvance) {
  FakeClock clock(kStart);
  const Time t0 = clock.Now();
  EXPECT_EQ(t0.Wall(), kStart);
  EXPECT_EQ(clock.Since(t0), 0s);
  clock.Advance(90s);
  EXPECT_EQ(clock.Since(t0), 90s);
  EXPECT_EQ(clock.Until(t0.Add(100s)), 10s);
  EXPECT_EQ(clock.Now().Wall(), kStart + 90s);
}

TEST(FakeClock, TimersFireInDeadlineOrderAtTheirTimes) {
  FakeClock clock(kStart);
  std::vector<std::pair<int, Duration>> calls;
  const Time t0 = clock.Now();
  auto record = [&](int n) { return [&, n] { calls.emplace_back(n, clock.Since(t0)); }; };
  auto c = clock.AfterFunc(3s, record(3));
  auto a = clock.AfterFunc(1s, record(1));
  auto b = clock.AfterFunc(2s, record(2));
  auto tie = clock.AfterFunc(2s, record(4));
  clock.Advance(5s);
  EXPECT_EQ(calls, (std::vector<std::pair<int, Duration>>{{1, 1s}, {2, 2s}, {4, 2s}, {3, 3s}}));
  EXPECT_EQ(clock.Since(t0), 5s);
}

TEST(FakeClock, AfterAndTimerChannels) {
  FakeClock clock(kStart);
  auto after = clock.After(5s);
  clock.Advance(4s);
  EXPECT_FALSE(after->TryReceive().has_value());
  clock.Advance(1s);
  EXPECT_EQ(after->TryReceive()->Wall(), kStart + 5s);
  EXPECT_EQ(clock.Waiters(), 0u);

  auto timer = clock.NewTimer(10s);
  EXPECT_TRUE(timer->Stop());
  EXPECT_FALSE(timer->Stop());
  clock.Advance(20s);
  EXPECT_FALSE(timer->C().TryReceive().has_value());
  EXPECT_FALSE(timer->Reset(1s));
  EXPECT_TRUE(timer->Reset(2s));  // still pending: restarted
  clock.Advance(1s);
  EXPECT_FALSE(timer->C().TryReceive().has_value());
  clock.Advance(1s);
  EXPECT_EQ(timer->C().TryReceive()->Wall(), kStart + 27s);

  auto now = clock.NewTimer(0s);
  clock.Advance(0s);
  EXPECT_TRUE(now->C().TryReceive().has_value());
}

TEST(FakeClock, TickerDropsTicksNobodyRead) {
  FakeClock clock(kStart);
  auto ticker = clock.NewTicker(2s);
  clock.Advance(5s);  // ticks at 2 s and 4 s; the second finds the first unread
  EXPECT_EQ(ticker->C().TryReceive()->Wall(), kStart + 2s);
  EXPECT_FALSE(ticker->C().TryReceive().has_value());
  clock.Advance(1s);
  EXPECT_EQ(ticker->C().TryReceive()->Wall(), kStart + 6s);
  ticker->Reset(10s);
  clock.Advance(9s);
  EXPECT_FALSE(ticker->C().TryReceive().has_value());
  clock.Advance(1s);
  EXPECT_EQ(ticker->C().TryReceive()->Wall(), kStart + 16s);
  ticker->Stop();
  clock.Advance(60s);
  EXPECT_FALSE(ticker->C().TryReceive().has_value());
}

TEST(FakeClock, SleepWakesWhenAdvancedPastIt) {
  FakeClock clock(kStart);
  std::atomic<bool> woke{false};
  std::thread sleeper([&] {
    clock.Sleep(10s);
    woke = true;
  });
  clock.BlockUntilWaiters(1);
  clock.Advance(9s);
  EXPECT_FALSE(woke.load());  // it can only wake once its deadline has passed
  clock.Advance(1s);
  sleeper.join();
  EXPECT_TRUE(woke.load());
  EXPECT_EQ(clock.Waiters(), 0u);
}

TEST(FakeClock, ReceiverOnAnotherThread) {
  FakeClock clock(kStart);
  auto ticker = clock.NewTicker(500ms);
  const Time t0 = clock.Now();
  Duration seen{0};
  std::thread reader([&] { seen = ticker->C().Receive()->Sub(t0); });
  clock.Advance(500ms);
  reader.join();
  EXPECT_EQ(seen, 500ms);
}

}  // namespace
}  // namespace tq::lib::clock
