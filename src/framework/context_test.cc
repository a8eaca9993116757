#include "framework/context.h"

#include <gtest/gtest.h>

namespace tq::framework {
namespace {

TEST(ContextTest, CancelReachesChildrenAndCallbacks) {
  Context root = Context::Background();
  auto [child, cancel_child] = root.WithCancel();
  auto [grandchild, cancel_grandchild] = child.WithCancel();
  int calls = 0;
  auto reg = grandchild.OnDone([&calls] { ++calls; });
  {
    auto removed = grandchild.OnDone([&calls] { calls += 100; });
  }
  EXPECT_FALSE(grandchild.Done());
  cancel_child();
  EXPECT_TRUE(child.Done());
  EXPECT_TRUE(grandchild.Done());
  EXPECT_FALSE(root.Done());
  EXPECT_EQ(calls, 1);
  cancel_child();  // a second cancel does nothing
  EXPECT_EQ(calls, 1);
  auto late = grandchild.OnDone([&calls] { ++calls; });  // runs at once
  EXPECT_EQ(calls, 2);
  cancel_grandchild();
}

TEST(ContextTest, EmptyContextNeverEnds) {
  Context none;
  EXPECT_FALSE(none.Done());
  bool called = false;
  auto reg = none.OnDone([&called] { called = true; });
  EXPECT_FALSE(called);
}

}  // namespace
}  // namespace tq::framework
