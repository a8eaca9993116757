#include "lib/fs/path.h"

#include <gtest/gtest.h>

#include "lib/fs/file_mode.h"

namespace tq::lib::fs {
namespace {

TEST(Path, Clean) {
  struct Case {
    std::string_view in, want;
  };
  const Case cases[] = {
      {"", "."},
      {"abc", "abc"},
      {"abc/def", "abc/def"},
      {"a/b/c", "a/b/c"},
      {".", "."},
      {"..", ".."},
      {"../..", "../.."},
      {"../../abc", "../../abc"},
      {"/abc", "/abc"},
      {"/", "/"},
      {"abc/", "abc"},
      {"/abc/", "/abc"},
      {"abc//def//ghi", "abc/def/ghi"},
      {"//abc", "/abc"},
      {"abc/./def", "abc/def"},
      {"/./abc/def", "/abc/def"},
      {"abc/.", "abc"},
      {"abc/def/..", "abc"},
      {"abc/def/../..", "."},
      {"/abc/def/../..", "/"},
      {"abc/def/../../..", ".."},
      {"/abc/def/../../..", "/"},
      {"abc/def/../../../ghi/jkl/../../../mno", "../../mno"},
      {"abc/./../def", "def"},
      {"abc//./../def", "def"},
      {"abc/../../././../def", "../../def"},
  };
  for (const Case& c : cases) EXPECT_EQ(Clean(c.in), c.want) << c.in;
}

TEST(Path, BaseDirJoin) {
  EXPECT_EQ(Base(""), ".");
  EXPECT_EQ(Base("/"), "/");
  EXPECT_EQ(Base("///"), "/");
  EXPECT_EQ(Base("a/b/"), "b");
  EXPECT_EQ(Base("/tmp/x.txt"), "x.txt");
  EXPECT_EQ(Dir("a/b"), "a");
  EXPECT_EQ(Dir("b"), ".");
  EXPECT_EQ(Dir("/b"), "/");
  EXPECT_EQ(Dir("/a/b/"), "/a/b");
  EXPECT_EQ(Dir(""), ".");
  EXPECT_EQ(Join({"a", "", "b/", "../c"}), "a/c");
  EXPECT_EQ(Join({"", ""}), "");
  EXPECT_EQ(Join({"/", "etc"}), "/etc");
  EXPECT_TRUE(IsAbs("/x"));
  EXPECT_FALSE(IsAbs("x"));
}

TEST(FileMode, Strings) {
  struct Case {
    FileMode mode;
    std::string_view want;
  };
  const Case cases[] = {
      {0644, "-rw-r--r--"},
      {kModeDir | 0755, "drwxr-xr-x"},
      {kModeSymlink | 0777, "Lrwxrwxrwx"},
      {kModeDevice | kModeCharDevice | 0666, "Dcrw-rw-rw-"},
      {kModeSetuid | 0755, "urwxr-xr-x"},
      {kModeDir | kModeSticky | 0777, "dtrwxrwxrwx"},
      {kModeNamedPipe | 0600, "prw-------"},
      {0, "----------"},
  };
  for (const Case& c : cases) EXPECT_EQ(ModeString(c.mode), c.want);
}

}  // namespace
}  // namespace tq::lib::fs
