#include "lib/errors/result.h"

#include <gtest/gtest.h>

#include <memory>

namespace tq::lib::errors {
namespace {

Result<std::string> Half(int n) {
  if (n % 2 != 0) return Errorf("odd number %d", n);
  return std::to_string(n / 2);
}

TEST(Result, ValueOrError) {
  Result<std::string> good = Half(4);
  ASSERT_TRUE(good.ok());
  EXPECT_EQ(*good, "2");
  EXPECT_EQ(good->size(), 1u);
  EXPECT_FALSE(good.error());
  Result<std::string> bad = Half(3);
  EXPECT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().Text(), "odd number 3");
  EXPECT_EQ(bad.value_or("none"), "none");
  Result<std::unique_ptr<int>> moved = std::make_unique<int>(7);
  std::unique_ptr<int> p = std::move(moved).value();
  EXPECT_EQ(*p, 7);
}

TEST(ResultDeathTest, MisuseIsAProgrammersError) {
  EXPECT_EXIT((void)Result<int>(Error()), testing::ExitedWithCode(2),
              "^panic: errors::Result made from an empty error\n$");
  EXPECT_EXIT((void)*Result<int>(New("boom")), testing::ExitedWithCode(2),
              "^panic: value of a failed errors::Result: boom\n$");
}

TEST(PanicDeathTest, PrintsAndExitsTwo) {
  EXPECT_EXIT(Panic("getting response from a not completed operation"), testing::ExitedWithCode(2),
              "^panic: getting response from a not completed operation\n$");
  EXPECT_EXIT(Panicf("unexpected type: %s", "chan"), testing::ExitedWithCode(2),
              "^panic: unexpected type: chan\n$");
  EXPECT_EXIT(Panic(New("nil key")), testing::ExitedWithCode(2), "^panic: nil key\n$");
}

}  // namespace
}  // namespace tq::lib::errors
