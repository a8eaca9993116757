#include "fedcreds/base/context.h"

#include <gtest/gtest.h>

#include <thread>

namespace tq::fedcreds::base {
namespace {

using namespace std::chrono_literals;

TEST(ContextTest, CancelEndsChildrenNotParents) {
  auto [parent, cancel_parent] = Context::Background().WithCancel();
  auto [child, cancel_child] = parent.WithCancel();
  EXPECT_FALSE(parent.Err());
  cancel_child();
  EXPECT_TRUE(lib::errors::Is(child.Err(), Context::Canceled()));
  EXPECT_FALSE(parent.Err());
  auto [other, cancel_other] = parent.WithCancel();
  cancel_parent();
  EXPECT_EQ(other.Err().Text(), "context canceled");
  (void)cancel_other;
}

TEST(ContextTest, DeadlineAndSleep) {
  auto [ctx, cancel] = Context::Background().WithTimeout(0ns);
  EXPECT_EQ(ctx.Err().Text(), "context deadline exceeded");
  EXPECT_EQ(ctx.Sleep(1h), Context::DeadlineExceeded());
  EXPECT_FALSE(Context::Background().Sleep(0ns));
  (void)cancel;
}

TEST(ContextTest, CancelWakesSleeper) {
  auto [ctx, cancel] = Context::Background().WithCancel();
  std::thread t([cancel] { cancel(); });
  EXPECT_EQ(ctx.Sleep(1h), Context::Canceled());
  t.join();
}

}  // namespace
}  // namespace tq::fedcreds::base
