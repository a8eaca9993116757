#include "lib/fs/copy_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "lib/fs/mem_file_system.h"
#include "lib/fs/real_file_system.h"
#include "lib/fs/test_dir.h"

namespace tq::lib::fs {
namespace {

class CopyFileTest : public testing::Test {
 protected:
  void SetUp() override {
    src_ = dir_ / "src.bin";
    ASSERT_FALSE(fs_.WriteFile(src_, "payload", 0640));
    ASSERT_FALSE(fs_.Chmod(src_, 0640));
  }
  TestDir dir_;
  RealFileSystem fs_;
  std::string src_;
};

TEST_F(CopyFileTest, NewDestinationGetsBytesAndMode) {
  Umask umask(022);
  const std::string dst = dir_ / "dst.bin";
  ASSERT_FALSE(CopyFile(fs_, src_, dst));
  EXPECT_EQ(*fs_.ReadFile(dst), "payload");
  EXPECT_EQ(fs_.Stat(dst)->mode, 0640u);
}

TEST_F(CopyFileTest, LongerDestinationIsTruncatedAndKeepsItsMode) {
  const std::string dst = dir_ / "dst.bin";
  ASSERT_FALSE(fs_.WriteFile(dst, "a much longer old content", 0600));
  ASSERT_FALSE(CopyFile(fs_, src_, dst));
  EXPECT_EQ(*fs_.ReadFile(dst), "payload");
  EXPECT_EQ(fs_.Stat(dst)->mode, 0600u);
}

TEST_F(CopyFileTest, OntoItselfOrALinkToItIsLeftAlone) {
  const std::string link = dir_ / "link";
  ASSERT_EQ(::symlink(src_.c_str(), link.c_str()), 0);
  const FileInfo before = *fs_.Stat(src_);
  ASSERT_FALSE(CopyFile(fs_, src_, src_));
  ASSERT_FALSE(CopyFile(fs_, src_, link));
  ASSERT_FALSE(CopyFile(fs_, src_, dir_.path() + "/./src.bin"));
  EXPECT_EQ(*fs_.ReadFile(src_), "payload");
  EXPECT_EQ(fs_.Stat(src_)->mod_time, before.mod_time);
}

TEST_F(CopyFileTest, SpecialFilesFail) {
  const std::string folder = dir_ / "folder";
  ASSERT_FALSE(fs_.Mkdir(folder, 0755));
  ASSERT_FALSE(fs_.Chmod(folder, 0755));
  EXPECT_EQ(CopyFile(fs_, folder, dir_ / "x").Text(),
            R"(CopyFile: non-regular source file folder ("drwxr-xr-x"))");
  ASSERT_FALSE(fs_.Chmod(folder, 0700));
  EXPECT_EQ(CopyFile(fs_, src_, folder).Text(),
            R"(CopyFile: non-regular destination file folder ("drwx------"))");
  EXPECT_EQ(CopyFile(fs_, dir_ / "none", dir_ / "x").Text(),
            "stat " + (dir_ / "none") + ": no such file or directory");
  EXPECT_EQ(CopyFile(fs_, "/dev/null", dir_ / "x").Text(),
            R"(CopyFile: non-regular source file null ("Dcrw-rw-rw-"))");
}

TEST(CopyFileMemory, CopiesAndReportsWriteFailures) {
  MemFileSystem fs;
  ASSERT_FALSE(fs.WriteFile("/a", std::string(200000, 'z'), 0600));
  ASSERT_FALSE(CopyFile(fs, "/a", "/b"));
  EXPECT_EQ(fs.ReadFile("/b")->size(), 200000u);
  fs.SetFailure("sync", "/c", EIO);
  EXPECT_EQ(CopyFile(fs, "/a", "/c").Text(), "sync /c: input/output error");
}

}  // namespace
}  // namespace tq::lib::fs
