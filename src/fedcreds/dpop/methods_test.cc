#include "fedcreds/dpop/methods.h"

#include <gtest/gtest.h>

#include "fedcreds/base/test_logger.h"
#include "lib/fs/real_file_system.h"
#include "lib/fs/test_dir.h"

namespace tq::fedcreds::dpop {
namespace {

TEST(MethodsTest, Validate) {
  for (std::string ok : {"", "none", "yubikey", "file-system"}) {
    EXPECT_FALSE(ValidateAuthMethod(ok)) << ok;
  }
  EXPECT_EQ(ValidateAuthMethod("Yubikey").Text(),
            "unknown authentication method \"Yubikey\"; authentication method must be one of "
            "none, yubikey, file-system");
}

TEST(MethodsTest, ReadDPOPMethod) {
  lib::fs::TestDir dir;
  lib::fs::RealFileSystem fs;
  struct Case {
    std::string content;
    std::string method;  // empty: the error below
    std::string error;
  } cases[] = {
      {"yubikey\n", "yubikey", ""},
      {"file-system", "file-system", ""},
      {"yubikey\r\n", "", "invalid dpop method 'yubikey\r'"},
      {"none\n\n", "", "invalid dpop method 'none\n'"},
      {"", "", "invalid dpop method ''"},
  };
  for (const auto& c : cases) {
    ASSERT_FALSE(fs.WriteFile(dir / ".authmethod", c.content, 0600));
    auto m = ReadDPOPMethod(dir / ".authmethod");
    if (c.method.empty()) {
      ASSERT_FALSE(m.ok()) << c.content;
      EXPECT_EQ(m.error().Text(), c.error);
    } else {
      ASSERT_TRUE(m.ok()) << c.content;
      EXPECT_EQ(*m, c.method);
    }
  }
}

TEST(MethodsTest, InitCacheMovedFromLegacyFolder) {
  lib::fs::TestDir dir;
  lib::fs::RealFileSystem fs;
  ASSERT_FALSE(fs.Mkdir(dir / "credentials", 0700));
  ASSERT_FALSE(fs.WriteFile(dir / "credentials/.authmethod", "file-system\n", 0600));
  base::TestLogger log;
  EXPECT_EQ(ReadInitCache(dir.path(), dir / "credentials", log.logger), "file-system");
  EXPECT_EQ(*fs.ReadFile(dir / ".authmethod"), "file-system");
  EXPECT_FALSE(fs.Stat(dir / "credentials/.authmethod").ok());
  EXPECT_TRUE(log.Has("Copying dpop method from '" + dir.path() + "/credentials/.authmethod' to '" +
                      dir.path() + "/.authmethod'"))
      << log.Text();
  // Now read from the new place without touching the old one.
  base::TestLogger again;
  EXPECT_EQ(ReadInitCache(dir.path(), dir / "credentials", again.logger), "file-system");
  EXPECT_EQ(again.Text(), "");
}

TEST(MethodsTest, InitCacheMissingEverywhere) {
  lib::fs::TestDir dir;
  base::TestLogger log;
  EXPECT_EQ(ReadInitCache(dir.path(), dir / "credentials", log.logger), "");
  EXPECT_TRUE(log.Has("Trying to read init cache from legacy path '" + dir.path() +
                      "/credentials/.authmethod'"));
}

TEST(MethodsTest, NewAuth) {
  lib::fs::TestDir dir;
  base::TestLogger log;
  for (std::string m : {"", "none"}) {
    auto a = NewAuth(dir.path(), dir.path(), m, true, "tq", log.logger);
    ASSERT_TRUE(a.ok());
    EXPECT_EQ(*a, nullptr);
  }
  auto bad = NewAuth(dir.path(), dir.path(), "x", true, "tq", log.logger);
  ASSERT_FALSE(bad.ok());
  auto fs_auth = NewAuth(dir.path(), dir.path(), "file-system", true, "tq", log.logger);
  ASSERT_FALSE(fs_auth.ok());
  EXPECT_EQ(fs_auth.error().Text().rfind("read pub key: ", 0), 0u);
  EXPECT_TRUE(log.Has("Loading file system authenticator"));
}

}  // namespace
}  // namespace tq::fedcreds::dpop
