#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>

#include "lib/errors/os_errors.h"
#include "lib/fs/mem_file_system.h"
#include "lib/fs/real_file_system.h"
#include "lib/fs/test_dir.h"

namespace tq::lib::fs {
namespace {

using errors::ErrExist;
using errors::ErrNotExist;
using errors::Is;

// Runs the same cases on the real file system (in a temp folder) and on the
// in-memory one (under /work), so the fake keeps the real one's behaviour.
class FileSystemTest : public testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (GetParam()) {
      fs_ = std::make_unique<RealFileSystem>();
      root_ = dir_.path();
    } else {
      fs_ = std::make_unique<MemFileSystem>();
      root_ = "/work";
      ASSERT_FALSE(fs_->Mkdir(root_, 0755));
    }
  }
  std::string P(const std::string& name) const { return root_ + "/" + name; }

  TestDir dir_;
  std::unique_ptr<FileSystem> fs_;
  std::string root_;
};

TEST_P(FileSystemTest, WriteReadStat) {
  ASSERT_FALSE(fs_->WriteFile(P("a.txt"), "hello", 0600));
  EXPECT_EQ(*fs_->ReadFile(P("a.txt")), "hello");
  ASSERT_FALSE(fs_->WriteFile(P("a.txt"), "hi", 0644));  // truncates, keeps the mode
  EXPECT_EQ(*fs_->ReadFile(P("a.txt")), "hi");
  Result<FileInfo> info = fs_->Stat(P("a.txt"));
  ASSERT_TRUE(info.ok());
  EXPECT_EQ(info->name, "a.txt");
  EXPECT_EQ(info->size, 2);
  EXPECT_EQ(info->mode, 0600u);
  EXPECT_TRUE(info->IsRegular());
  EXPECT_TRUE(fs_->Stat(root_)->IsDir());

  auto file = fs_->OpenFile(P("a.txt"), O_WRONLY | O_APPEND, 0);
  ASSERT_TRUE(file.ok());
  EXPECT_FALSE((*file)->Write(" there"));
  EXPECT_FALSE((*file)->Close());
  EXPECT_EQ((*file)->Close().Text(), "close " + P("a.txt") + ": file already closed");
  EXPECT_EQ(*fs_->ReadFile(P("a.txt")), "hi there");
}

TEST_P(FileSystemTest, ErrorsAsGo) {
  Result<std::string> missing = fs_->ReadFile(P("none"));
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().Text(), "open " + P("none") + ": no such file or directory");
  EXPECT_TRUE(Is(missing.error(), ErrNotExist()));
  EXPECT_EQ(fs_->Stat(P("none/x")).error().Text(),
            "stat " + P("none/x") + ": no such file or directory");

  ASSERT_FALSE(fs_->Mkdir(P("d"), 0755));
  Error again = fs_->Mkdir(P("d"), 0755);
  EXPECT_EQ(again.Text(), "mkdir " + P("d") + ": file exists");
  EXPECT_TRUE(Is(again, ErrExist()));
  EXPECT_EQ(fs_->OpenFile(P("d"), O_WRONLY, 0).error().Text(),
            "open " + P("d") + ": is a directory");
  auto excl = fs_->OpenFile(P("d"), O_WRONLY | O_CREAT | O_EXCL, 0600);
  EXPECT_TRUE(Is(excl.error(), ErrExist()));

  ASSERT_FALSE(fs_->WriteFile(P("d/f"), "x", 0600));
  Error not_empty = fs_->Remove(P("d"));
  EXPECT_EQ(not_empty.Text(), "remove " + P("d") + ": directory not empty");
  EXPECT_EQ(fs_->Remove(P("none")).Text(), "remove " + P("none") + ": no such file or directory");
  EXPECT_EQ(fs_->WriteFile(P("d/f/g"), "x", 0600).Text(),
            "open " + P("d/f/g") + ": not a directory");
}

TEST_P(FileSystemTest, FoldersAndRenames) {
  ASSERT_FALSE(fs_->MkdirAll(P("x/y/z"), 0700));
  ASSERT_FALSE(fs_->MkdirAll(P("x/y/z/"), 0700));  // existing: fine
  EXPECT_EQ(fs_->Stat(P("x/y"))->mode, kModeDir | 0700);
  ASSERT_FALSE(fs_->WriteFile(P("x/file"), "1", 0600));
  EXPECT_EQ(fs_->MkdirAll(P("x/file"), 0700).Text(), "mkdir " + P("x/file") + ": not a directory");
  EXPECT_EQ(fs_->MkdirAll(P("x/file/sub"), 0700).Text(),
            "mkdir " + P("x/file") + ": not a directory");

  ASSERT_FALSE(fs_->WriteFile(P("x/b"), "b", 0600));
  ASSERT_FALSE(fs_->WriteFile(P("x/a"), "a", 0600));
  auto entries = fs_->ReadDir(P("x"));
  ASSERT_TRUE(entries.ok());
  std::vector<std::string> names;
  for (const DirEntry& e : *entries) names.push_back(e.name + (e.IsDir() ? "/" : ""));
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "file", "y/"}));

  ASSERT_FALSE(fs_->Rename(P("x/a"), P("x/b")));  // replaces a file
  EXPECT_EQ(*fs_->ReadFile(P("x/b")), "a");
  EXPECT_TRUE(Is(fs_->Stat(P("x/a")).error(), ErrNotExist()));
  EXPECT_EQ(fs_->Rename(P("x/b"), P("x/y")).Text(),
            "rename " + P("x/b") + " " + P("x/y") + ": file exists");
  ASSERT_FALSE(fs_->Rename(P("x/y"), P("moved")));  // a folder with its content
  EXPECT_TRUE(fs_->Stat(P("moved/z"))->IsDir());

  ASSERT_FALSE(fs_->Chmod(P("x/b"), 0640));
  EXPECT_EQ(fs_->Stat(P("x/b"))->mode, 0640u);

  ASSERT_FALSE(fs_->RemoveAll(P("x")));
  EXPECT_TRUE(Is(fs_->Stat(P("x")).error(), ErrNotExist()));
  EXPECT_FALSE(fs_->RemoveAll(P("x")));  // already gone: fine
}

TEST_P(FileSystemTest, SameFileIdentity) {
  ASSERT_FALSE(fs_->WriteFile(P("one"), "1", 0600));
  ASSERT_FALSE(fs_->WriteFile(P("two"), "1", 0600));
  EXPECT_TRUE(SameFile(*fs_->Stat(P("one")), *fs_->Stat(root_ + "//./one")));
  EXPECT_FALSE(SameFile(*fs_->Stat(P("one")), *fs_->Stat(P("two"))));
}

INSTANTIATE_TEST_SUITE_P(RealAndMemory, FileSystemTest, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& param) {
                           return param.param ? "Real" : "Memory";
                         });

TEST(MemFileSystem, RelativePathsAndInjectedFailures) {
  MemFileSystem fs;
  ASSERT_FALSE(fs.WriteFile("a.txt", "x", 0600));
  EXPECT_EQ(*fs.ReadFile("/a.txt"), "x");
  fs.SetFailure("write", "/a.txt", ENOSPC);
  EXPECT_EQ(fs.WriteFile("/a.txt", "y", 0600).Text(), "write /a.txt: no space left on device");
  fs.SetFailure("write", "/a.txt", 0);
  EXPECT_FALSE(fs.WriteFile("/a.txt", "y", 0600));
  fs.SetFailure("open", "/d/*", EACCES);
  EXPECT_EQ(fs.Mkdir("/d", 0700), Error());
  EXPECT_EQ(fs.WriteFile("/d/f", "y", 0600).Text(), "open /d/f: permission denied");
}

}  // namespace
}  // namespace tq::lib::fs
