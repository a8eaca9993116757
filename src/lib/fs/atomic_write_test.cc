#include "lib/fs/atomic_write.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "lib/errors/os_errors.h"
#include "lib/fs/mem_file_system.h"
#include "lib/fs/real_file_system.h"
#include "lib/fs/test_dir.h"

namespace tq::lib::fs {
namespace {

std::vector<std::string> Names(FileSystem& fs, const std::string& dir) {
  std::vector<std::string> names;
  for (const DirEntry& e : *fs.ReadDir(dir)) names.push_back(e.name);
  return names;
}

TEST(WriteFileAtomic, WritesExactModeWithoutLeftovers) {
  TestDir dir;
  RealFileSystem fs;
  Umask umask(077);  // the final mode must not depend on it
  for (FileMode perm : {FileMode{0600}, FileMode{0644}, FileMode{0755}}) {
    const std::string path = dir / "config.yaml";
    ASSERT_FALSE(WriteFileAtomic(fs, path, "mode " + std::to_string(perm), perm));
    EXPECT_EQ(*fs.ReadFile(path), "mode " + std::to_string(perm));
    EXPECT_EQ(fs.Stat(path)->mode, perm);
    EXPECT_EQ(Names(fs, dir.path()), (std::vector<std::string>{"config.yaml"}));
  }
}

TEST(WriteFileAtomic, ReplacesAWiderFileWithASecret) {
  TestDir dir;
  RealFileSystem fs;
  const std::string path = dir / "token";
  ASSERT_FALSE(fs.WriteFile(path, "old and longer content", 0644));
  ASSERT_FALSE(fs.Chmod(path, 0644));
  const FileInfo before = *fs.Stat(path);
  ASSERT_FALSE(WriteFileAtomic(fs, path, "new", 0600));
  EXPECT_EQ(*fs.ReadFile(path), "new");
  EXPECT_EQ(fs.Stat(path)->mode, 0600u);
  EXPECT_FALSE(SameFile(before, *fs.Stat(path)));  // a new file, not rewritten in place
}

TEST(WriteFileAtomic, FailedRenameLeavesNoTemp) {
  TestDir dir;
  RealFileSystem fs;
  const std::string path = dir / "target";
  ASSERT_FALSE(fs.MkdirAll(path + "/inside", 0755));
  Error err = WriteFileAtomic(fs, path, "data", 0600);
  ASSERT_TRUE(err);
  EXPECT_TRUE(err.Text().starts_with("rename " + dir.path() + "/.target.tmp")) << err;
  EXPECT_TRUE(err.Text().ends_with(" " + path + ": file exists")) << err;
  EXPECT_EQ(Names(fs, dir.path()), (std::vector<std::string>{"target"}));
}

TEST(WriteFileAtomic, EachFailingStepKeepsTheOldFile) {
  for (const char* op : {"open", "chmod", "write", "sync", "close", "rename"}) {
    MemFileSystem fs;
    ASSERT_FALSE(fs.Mkdir("/cfg", 0700));
    ASSERT_FALSE(fs.WriteFile("/cfg/config.yaml", "old", 0600));
    fs.SetFailure(op, "/cfg/*", EIO);
    Error err = WriteFileAtomic(fs, "/cfg/config.yaml", "new", 0600);
    fs.SetFailure(op, "/cfg/*", 0);
    ASSERT_TRUE(err) << op;
    EXPECT_TRUE(err.Text().ends_with("input/output error")) << err;
    EXPECT_EQ(*fs.ReadFile("/cfg/config.yaml"), "old") << op;
    EXPECT_EQ(Names(fs, "/cfg"), (std::vector<std::string>{"config.yaml"})) << op;
  }
}

TEST(WriteFileAtomic, NeverReplacesADeviceOrPipe) {
  TestDir dir;
  RealFileSystem fs;
  const std::string fifo = dir / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(WriteFileAtomic(fs, fifo, "x", 0600).Text(), "replace " + fifo + ": not a regular file");
  EXPECT_TRUE(fs.Stat(fifo)->mode & kModeNamedPipe);
  // What a config or history path of /dev/null would do.
  EXPECT_EQ(WriteFileAtomic(fs, "/dev/null", "x", 0644).Text(),
            "replace /dev/null: not a regular file");
  EXPECT_EQ(Names(fs, dir.path()), (std::vector<std::string>{"pipe"}));
}

TEST(WriteFileAtomic, MissingFolderFails) {
  MemFileSystem fs;
  Error err = WriteFileAtomic(fs, "/nowhere/x", "data", 0600);
  ASSERT_TRUE(err);
  EXPECT_TRUE(errors::Is(err, errors::ErrNotExist())) << err;
}

TEST(RemoveStaleAtomicTemps, OnlyRegularTempsOfThatFile) {
  TestDir dir;
  RealFileSystem fs;
  const std::string path = dir / "token";
  ASSERT_FALSE(fs.WriteFile(path, "current", 0600));
  ASSERT_FALSE(fs.WriteFile(dir / "outside", "kept", 0600));
  for (const char* name : {".token.tmp7", ".token.tmp1234567890"}) {
    ASSERT_FALSE(fs.WriteFile(dir / name, "killed write", 0600));
  }
  // Kept: other names, other files' temporaries, a link (and what it points to), a folder.
  for (const char* name : {".token.tmp", ".token.tmp12345678901", ".token.tmp12a", "token.tmp12",
                           ".token-rt.tmp12", ".tokens.tmp12", ".token.tmp-123456789"}) {
    ASSERT_FALSE(fs.WriteFile(dir / name, "kept", 0600));
  }
  ASSERT_EQ(::symlink((dir / "outside").c_str(), (dir / ".token.tmp55").c_str()), 0);
  ASSERT_FALSE(fs.Mkdir(dir / ".token.tmp66", 0700));
  RemoveStaleAtomicTemps(fs, path);
  EXPECT_EQ(Names(fs, dir.path()),
            (std::vector<std::string>{".token-rt.tmp12", ".token.tmp", ".token.tmp-123456789",
                                      ".token.tmp12345678901", ".token.tmp12a", ".token.tmp55",
                                      ".token.tmp66", ".tokens.tmp12", "outside", "token",
                                      "token.tmp12"}));
  EXPECT_EQ(*fs.ReadFile(dir / "outside"), "kept");
  RemoveStaleAtomicTemps(fs, dir / "missing/token");  // no folder: nothing to do
}

}  // namespace
}  // namespace tq::lib::fs
