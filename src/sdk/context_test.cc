#include "sdk/context.h"

#include <gtest/gtest.h>

#include <thread>

namespace tq::sdk {
namespace {

TEST(ContextTest, CancelReachesChildrenAndCallbacks) {
  auto [parent, cancel] = Context::Background().WithCancel();
  auto [child, cancel_child] = parent.WithTimeout(std::chrono::hours(1));
  Context with_md = child.WithMetadata("k", "v");
  int called = 0;
  auto registration = with_md.OnDone([&called] { ++called; });
  EXPECT_FALSE(with_md.Err());
  cancel();
  EXPECT_EQ(with_md.Err().Text(), "context canceled");
  EXPECT_EQ(called, 1);
  EXPECT_EQ(FirstValue(with_md.OutgoingMetadata(), "k"), "v");
  EXPECT_TRUE(parent.OutgoingMetadata().empty());
  // Made after the end: ended at once.
  auto [late, unused] = parent.WithCancel();
  EXPECT_TRUE(late.Done());
}

TEST(ContextTest, SleepEndsWithTheContext) {
  auto [ctx, cancel] = Context::Background().WithCancel();
  std::thread canceller([cancel = cancel] { cancel(); });
  EXPECT_EQ(ctx.Sleep(std::chrono::hours(1)).Text(), "context canceled");
  canceller.join();

  auto [expired, unused] = Context::Background().WithTimeout(std::chrono::milliseconds(1));
  EXPECT_EQ(expired.Sleep(std::chrono::hours(1)).Text(), "context deadline exceeded");
  EXPECT_FALSE(Context::Background().Sleep(std::chrono::milliseconds(1)));
}

TEST(ContextTest, DeadlineIsTheEarliest) {
  auto now = Context::Clock::now();
  auto [outer, c1] = Context::Background().WithDeadline(now + std::chrono::seconds(10));
  auto [inner, c2] = outer.WithDeadline(now + std::chrono::seconds(20));
  EXPECT_EQ(inner.Deadline(), now + std::chrono::seconds(10));
  EXPECT_FALSE(Context::Background().Deadline());
}

}  // namespace
}  // namespace tq::sdk
