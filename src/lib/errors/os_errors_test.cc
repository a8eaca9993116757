#include "lib/errors/os_errors.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace tq::lib::errors {
namespace {

TEST(OsErrors, GoTexts) {
  EXPECT_EQ(ErrnoText(ENOENT), "no such file or directory");
  EXPECT_EQ(ErrnoText(EACCES), "permission denied");
  EXPECT_EQ(ErrnoText(EEXIST), "file exists");
  EXPECT_EQ(ErrnoText(EIO), "input/output error");
  EXPECT_EQ(ErrnoText(99999), "errno 99999");
  EXPECT_EQ(NewPathError("open", "/x/y", ENOENT).Text(), "open /x/y: no such file or directory");
  EXPECT_EQ(NewLinkError("rename", "a", "b", EXDEV).Text(),
            "rename a b: invalid cross-device link");
}

TEST(OsErrors, MatchSentinels) {
  struct Case {
    int errno_value;
    const Error* sentinel;
    bool is;
  };
  const Case cases[] = {
      {ENOENT, &ErrNotExist(), true},   {ENOENT, &ErrExist(), false},
      {EEXIST, &ErrExist(), true},      {ENOTEMPTY, &ErrExist(), true},
      {EACCES, &ErrPermission(), true}, {EPERM, &ErrPermission(), true},
      {EISDIR, &ErrNotExist(), false},
  };
  for (const Case& c : cases) {
    const Error err = Errorf("load: %w", NewPathError("open", "/f", c.errno_value));
    EXPECT_EQ(Is(err, *c.sentinel), c.is) << c.errno_value << " " << c.sentinel->Text();
  }
  EXPECT_EQ(ErrNotExist().Text(), "file does not exist");
  EXPECT_EQ(&ErrNotExist(), &ErrNotExist());
  auto path = As<PathError>(Errorf("x: %w", NewPathError("stat", "/p", ENOENT)));
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(path->op(), "stat");
  EXPECT_EQ(As<ErrnoError>(path->err())->errno_value(), ENOENT);
}

}  // namespace
}  // namespace tq::lib::errors
