#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <sstream>
#include <thread>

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

TEST_P(FileSystemTest, ReadsAreBounded) {
  struct Case {
    size_t size;
    int64_t max;
    std::string want_error;  // empty: read whole
  };
  const Case cases[] = {
      {0, 0, ""},
      {100, 100, ""},
      {101, 100, "file is too large (over 100 bytes)"},
      {16 * 1024, 16 * 1024, ""},
      {16 * 1024 + 1, 16 * 1024, "file is too large (over 16 KiB)"},
      {(1 << 20) + 1, 1 << 20, "file is too large (over 1 MiB)"},
      {200 * 1024, 2 << 20, ""},
  };
  for (const Case& c : cases) {
    const std::string path = P("f");
    ASSERT_FALSE(fs_->WriteFile(path, std::string(c.size, 'z'), 0600));
    Result<std::string> got = fs_->ReadFile(path, c.max);
    auto file = fs_->Open(path);
    ASSERT_TRUE(file.ok());
    Result<std::string> all = ReadAll(**file, c.max);
    if (c.want_error.empty()) {
      ASSERT_TRUE(got.ok()) << got.error();
      EXPECT_EQ(got->size(), c.size);
      ASSERT_TRUE(all.ok()) << all.error();
      EXPECT_EQ(all->size(), c.size);
      continue;
    }
    for (const Result<std::string>* r : {&got, &all}) {
      ASSERT_FALSE(r->ok()) << c.size;
      EXPECT_EQ(r->error().Text(), "read " + path + ": " + c.want_error);
      EXPECT_TRUE(Is(r->error(), ErrFileTooLarge()));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(RealAndMemory, FileSystemTest, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& param) {
                           return param.param ? "Real" : "Memory";
                         });

// Devices and pipes have no size to check up front: the bound stops the read.
// A FIFO is read as a pipe is: its writer's data arrives whole, however late
// the writer opens it.
TEST(RealFileSystem, EndlessSourcesStopAtTheBoundAndPipesKeepTheirData) {
  RealFileSystem fs;
  TestDir dir;
  Result<std::string> zero = fs.ReadFile("/dev/zero");
  ASSERT_FALSE(zero.ok());
  EXPECT_EQ(zero.error().Text(), "read /dev/zero: file is too large (over 64 MiB)");

  ASSERT_EQ(::symlink("/dev/zero", (dir / "config.yaml").c_str()), 0);
  Result<std::string> link = fs.ReadFile(dir / "config.yaml", 1 << 20);
  ASSERT_FALSE(link.ok());
  EXPECT_EQ(link.error().Text(),
            "read " + (dir / "config.yaml") + ": file is too large (over 1 MiB)");

  const std::string fifo = dir / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::thread late_writer([&] {
    const int w = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    if (w < 0) return;
    const std::string data = "user-data\n";
    (void)!::write(w, data.data(), data.size());
    ::close(w);
  });
  Result<std::string> piped = fs.ReadFile(fifo);
  late_writer.join();
  ASSERT_TRUE(piped.ok()) << piped.error();
  EXPECT_EQ(*piped, "user-data\n");

  // A writer that never stops: held open here so the reader finds it.
  const int keep = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(keep, 0);
  std::atomic<bool> stop = false;
  std::thread writer([&] {
    const std::string chunk(4096, 'y');
    while (!stop) {
      if (::write(keep, chunk.data(), chunk.size()) < 0) std::this_thread::yield();
    }
  });
  Result<std::string> endless = fs.ReadFile(fifo, 1 << 20);
  stop = true;
  writer.join();
  ::close(keep);
  ASSERT_FALSE(endless.ok());
  EXPECT_TRUE(Is(endless.error(), ErrFileTooLarge()));
}

// Streams and descriptors read whole stop at their bound as files do.
TEST(ReadStreamAndFd, StopAtTheBound) {
  struct Case {
    size_t size;
    int64_t max;
    std::string want_error;  // empty: read whole
  };
  const Case cases[] = {
      {0, 0, ""},
      {100, 100, ""},
      {101, 100, "read standard input: input is too large (over 100 bytes)"},
      {200 * 1024, 1 << 20, ""},
      {(1 << 20) + 1, 1 << 20, "read standard input: input is too large (over 1 MiB)"},
  };
  RealFileSystem fs;
  TestDir dir;
  for (const Case& c : cases) {
    const std::string data(c.size, 'z');
    std::istringstream in(data);
    Result<std::string> from_stream = ReadStream(in, "standard input", c.max);
    ASSERT_FALSE(fs.WriteFile(dir / "f", data, 0600));
    const int fd = ::open((dir / "f").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    Result<std::string> from_fd = ReadFd(fd, "standard input", c.max);
    ::close(fd);
    for (const Result<std::string>* r : {&from_stream, &from_fd}) {
      if (c.want_error.empty()) {
        ASSERT_TRUE(r->ok()) << r->error();
        EXPECT_EQ(**r, data);
        continue;
      }
      ASSERT_FALSE(r->ok()) << c.size;
      EXPECT_EQ(r->error().Text(), c.want_error);
      EXPECT_TRUE(Is(r->error(), ErrFileTooLarge()));
    }
  }
  Result<std::string> closed = ReadFd(-1, "pipe");
  ASSERT_FALSE(closed.ok());
  EXPECT_EQ(closed.error().Text(), "read pipe: bad file descriptor");
}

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
