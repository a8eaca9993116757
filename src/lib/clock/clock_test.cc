#include "lib/clock/clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

namespace tq::lib::clock {
namespace {

using namespace std::chrono_literals;

TEST(Time, MonotonicReadingsWinOverWall) {
  const WallTime wall(1000s);
  const Time a = Time::WithMonotonic(wall, 10s);
  // The wall clock was set back an hour, the monotonic clock moved 5 s.
  const Time b = Time::WithMonotonic(wall - 1h, 15s);
  EXPECT_EQ(b.Sub(a), 5s);
  EXPECT_TRUE(b.After(a));
  EXPECT_EQ(Time::FromWall(wall - 1h).Sub(a), -1h);  // no monotonic reading on one side
  EXPECT_EQ(a.Add(2s).Sub(a), 2s);
  EXPECT_EQ(a.Add(2s).Wall(), wall + 2s);
  EXPECT_TRUE(Time().IsZero());
  EXPECT_FALSE(a.IsZero());
  EXPECT_TRUE(Time().Before(Time::FromWall(WallTime(0s))));
  EXPECT_EQ(Time().Sub(Time::FromWall(WallTime(1'797'449'243s))), Duration::min());
  EXPECT_EQ(Time::FromWall(WallTime(1'797'449'243s)).Sub(Time()), Duration::max());
}

TEST(RealClock, SinceNowIsNeverNegative) {
  RealClock clock;
  for (int i = 0; i < 1000; ++i) {
    const Time t = clock.Now();
    EXPECT_GE(clock.Since(t).count(), 0);
  }
  EXPECT_TRUE(clock.Now().HasMonotonic());
}

TEST(RealClock, TimersTickersAndAfterDeliver) {
  RealClock clock;
  const Time start = clock.Now();
  auto timer = clock.NewTimer(1ms);
  std::optional<Time> fired = timer->C().Receive();
  ASSERT_TRUE(fired.has_value());
  EXPECT_FALSE(fired->Before(start));
  EXPECT_FALSE(timer->Stop());  // already fired

  auto after = clock.After(1ms);
  EXPECT_TRUE(after->Receive().has_value());

  auto ticker = clock.NewTicker(1ms);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(ticker->C().Receive().has_value());
  ticker->Stop();

  std::promise<void> called;
  auto func = clock.AfterFunc(1ms, [&] { called.set_value(); });
  called.get_future().wait();
}

TEST(RealClock, StopResetAndDestroy) {
  RealClock clock;
  auto timer = clock.NewTimer(1h);
  EXPECT_TRUE(timer->Stop());
  EXPECT_FALSE(timer->Stop());
  EXPECT_FALSE(timer->Reset(1ms));  // it was stopped
  EXPECT_TRUE(timer->C().Receive().has_value());

  std::atomic<bool> ran{false};
  {
    auto never = clock.AfterFunc(1h, [&] { ran = true; });
  }  // destroying a pending timer stops it and returns at once
  EXPECT_FALSE(ran.load());

  // A callback may destroy its own timer.
  std::unique_ptr<Timer> self;
  std::promise<void> done;
  self = clock.AfterFunc(1h, [&] {
    self.reset();
    done.set_value();
  });
  self->Reset(1ms);  // armed only once `self` holds it
  done.get_future().wait();
}

TEST(TimeChannel, ReceiveStopsOnRequest) {
  TimeChannel channel;
  std::stop_source stop;
  std::thread waker([&] { stop.request_stop(); });
  EXPECT_FALSE(channel.Receive(stop.get_token()).has_value());
  waker.join();
  channel.Send(Time::FromWall(WallTime(1s)));
  channel.Send(Time::FromWall(WallTime(2s)));  // dropped: one is waiting
  EXPECT_EQ(channel.TryReceive()->Wall(), WallTime(1s));
  EXPECT_FALSE(channel.TryReceive().has_value());
}

TEST(RealClockDeathTest, NonPositiveTicker) {
  RealClock clock;
  EXPECT_EXIT(clock.NewTicker(0s), testing::ExitedWithCode(2),
              "^panic: non-positive interval for NewTicker\n$");
}

}  // namespace
}  // namespace tq::lib::clock
