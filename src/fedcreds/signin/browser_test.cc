#include "fedcreds/signin/browser.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "lib/fs/real_file_system.h"
#include "lib/fs/test_dir.h"

namespace tq::fedcreds::signin {
namespace {

// A stand-in xdg-open on PATH that records its arguments.
class FakeXdgOpen : public testing::Test {
 protected:
  void SetUp() override {
    old_path_ = getenv("PATH") != nullptr ? getenv("PATH") : "";
    setenv("PATH", dir_.path().c_str(), 1);
  }
  void TearDown() override { setenv("PATH", old_path_.c_str(), 1); }
  void Install(const std::string& body) {
    ASSERT_FALSE(fs_.WriteFile(dir_ / "xdg-open", "#!/bin/sh\n" + body, 0755));
  }

  lib::fs::TestDir dir_;
  lib::fs::RealFileSystem fs_;
  std::string old_path_;
};

TEST_F(FakeXdgOpen, UrlReachesTheOpenerWhole) {
  // Only shell built-ins: PATH holds nothing but the fake.
  Install("printf '%s|' \"$@\" > '" + dir_ / "args" + "'\n");
  std::string url = "https://auth.example/oauth/authorize?a=1&b=2&c=$(x)`y`;z";
  ASSERT_FALSE(OpenURL(url));
  auto args = fs_.ReadFile(dir_ / "args");
  ASSERT_TRUE(args.ok()) << args.error();
  EXPECT_EQ(*args, url + "|");
}

TEST_F(FakeXdgOpen, Failures) {
  Install("exit 3\n");
  EXPECT_EQ(OpenURL("u").Text(), "exit status 3");
  ASSERT_FALSE(fs_.Remove(dir_ / "xdg-open"));
  EXPECT_EQ(OpenURL("u").Text(), "exec: \"xdg-open\": no such file or directory");
}

}  // namespace
}  // namespace tq::fedcreds::signin
