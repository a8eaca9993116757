#include "interactive/history_store.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "lib/clock/fake_clock.h"
#include "lib/fs/mem_file_system.h"
#include "lib/fs/real_file_system.h"
#include "lib/fs/test_dir.h"

namespace tq::interactive {
namespace {

using lib::clock::WallTime;
using std::chrono::nanoseconds;
using std::chrono::seconds;

constexpr char kHome[] = "/home/u";
constexpr char kConfig[] = ".config/tarvon-rozuz/config.yaml";
constexpr char kPath[] = "/home/u/.config/tarvon-rozuz/history.jsonl";

WallTime At(int64_t s, int64_t ns = 0) { return WallTime(seconds(s) + nanoseconds(ns)); }

TEST(HistoryEntryTest, LineFormat) {
  const struct {
    Entry entry;
    std::string want;
  } cases[] = {
      {{At(1700000000, 500000000), {"compute", "instance", "get", "--token", "***"}, 1},
       R"({"ts":"2023-11-14T22:13:20.5Z","argv":["compute","instance","get","--token","***"],"exit":1})"},
      {{At(1700000000), {"version"}, 0}, R"({"ts":"2023-11-14T22:13:20Z","argv":["version"]})"},
      {{At(1700000000, 123456789), {"a<b>&c", "q\"\\\n"}, -1},
       R"({"ts":"2023-11-14T22:13:20.123456789Z","argv":["a\u003cb\u003e\u0026c","q\"\\\n"],"exit":-1})"},
      {{At(1700000000, 1000), {}, 0}, R"({"ts":"2023-11-14T22:13:20.000001Z","argv":[]})"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeEntry(c.entry), c.want);
    auto back = ParseEntry(c.want);
    ASSERT_TRUE(back.has_value()) << c.want;
    EXPECT_EQ(back->timestamp, c.entry.timestamp);
    EXPECT_EQ(back->argv, c.entry.argv);
    EXPECT_EQ(back->exit, c.entry.exit);
  }
  for (const char* bad : {"garbage", "[]", R"({"ts":5})", R"({"argv":"x"})", R"({"argv":[1]})",
                          R"({"exit":"1"})", R"({"ts":"yesterday"})"}) {
    EXPECT_FALSE(ParseEntry(bad).has_value()) << bad;
  }
  auto extra = ParseEntry(R"({"argv":["a"],"other":{"x":1},"exit":3})");
  ASSERT_TRUE(extra.has_value());
  EXPECT_EQ(extra->argv, std::vector<std::string>{"a"});
  EXPECT_EQ(extra->exit, 3);
}

class HistoryStoreTest : public testing::Test {
 protected:
  Store MakeStore() {
    auto store = Store::New(fs_, clock_, kHome, kConfig);
    EXPECT_TRUE(store.has_value());
    return *store;
  }
  std::string Content() { return *fs_->ReadFile(kPath); }
  // Writes `n` entries "e<i>" directly, oldest first.
  void Seed(int n) {
    std::string data;
    for (int i = 0; i < n; ++i)
      data += EncodeEntry({At(1700000000 + i), {"e" + std::to_string(i)}, 0}) + "\n";
    ASSERT_FALSE(fs_->MkdirAll("/home/u/.config/tarvon-rozuz", 0700));
    ASSERT_FALSE(fs_->WriteFile(kPath, data, 0600));
  }

  std::shared_ptr<lib::fs::MemFileSystem> fs_ = std::make_shared<lib::fs::MemFileSystem>();
  std::shared_ptr<lib::clock::FakeClock> clock_ =
      std::make_shared<lib::clock::FakeClock>(At(1700000000, 500000000));
};

TEST_F(HistoryStoreTest, PathBesideTheDefaultConfigFile) {
  EXPECT_EQ(MakeStore().path(), kPath);
  EXPECT_FALSE(Store::New(fs_, clock_, kHome, "").has_value());
}

TEST_F(HistoryStoreTest, FirstAppendCreatesFolderAndFile) {
  Store store = MakeStore();
  ASSERT_FALSE(store.Append({"compute", "instance", "get", "--token", "t0k3n"}, 1));
  clock_->Advance(seconds(1));
  ASSERT_FALSE(store.Append({"version"}, 0));
  EXPECT_EQ(Content(),
            "{\"ts\":\"2023-11-14T22:13:20.5Z\",\"argv\":[\"compute\",\"instance\",\"get\","
            "\"--token\",\"***\"],\"exit\":1}\n"
            "{\"ts\":\"2023-11-14T22:13:21.5Z\",\"argv\":[\"version\"]}\n");
  EXPECT_EQ(fs_->Stat("/home/u/.config/tarvon-rozuz")->mode & lib::fs::kModePerm, 0700u);
  EXPECT_EQ(fs_->Stat(kPath)->mode & lib::fs::kModePerm, 0600u);

  auto read = store.Read(0);
  ASSERT_TRUE(read.ok());
  ASSERT_EQ(read->size(), 2u);
  EXPECT_EQ((*read)[0].argv, std::vector<std::string>{"version"});
  EXPECT_EQ((*read)[1].exit, 1);
}

TEST_F(HistoryStoreTest, ReadLimitsAndSkipsBadLines) {
  Store store = MakeStore();
  auto missing = store.Read(10);
  ASSERT_TRUE(missing.ok());
  EXPECT_TRUE(missing->empty());

  Seed(6000);
  for (auto [limit, want] : {std::pair{0, 5000}, {500, 500}, {-3, 5000}, {7000, 6000}}) {
    auto got = store.Read(limit);
    ASSERT_TRUE(got.ok());
    ASSERT_EQ(got->size(), static_cast<size_t>(want)) << limit;
    EXPECT_EQ(got->front().argv[0], "e5999");
  }

  ASSERT_FALSE(fs_->WriteFile(kPath,
                              EncodeEntry({At(1), {"a"}, 0}) + "\n\nnot json\r\n" +
                                  EncodeEntry({At(2), {"b"}, 0}) + "\r\n" +
                                  EncodeEntry({At(3), {"c"}, 0}),
                              0600));
  auto got = store.Read(0);
  ASSERT_TRUE(got.ok());
  ASSERT_EQ(got->size(), 3u);
  EXPECT_EQ((*got)[0].argv[0], "c");
  EXPECT_EQ((*got)[2].argv[0], "a");
}

TEST_F(HistoryStoreTest, OverlongLineIsAnError) {
  Seed(1);
  ASSERT_FALSE(fs_->WriteFile(kPath, std::string(kHistoryMaxLineBytes + 10, 'x') + "\n", 0600));
  auto got = MakeStore().Read(0);
  ASSERT_FALSE(got.ok());
  EXPECT_EQ(got.error().Text(), "bufio.Scanner: token too long");
}

TEST_F(HistoryStoreTest, TrimKeepsNewest5000) {
  Seed(5000);
  Store store = MakeStore();
  ASSERT_FALSE(fs_->WriteFile(kPath, Content() + "garbage\n\n", 0600));
  ASSERT_FALSE(store.Append({"newest"}, 0));
  std::string content = Content();
  EXPECT_EQ(std::count(content.begin(), content.end(), '\n'), 5000);
  EXPECT_EQ(content.find("garbage"), std::string::npos);
  EXPECT_EQ(content.find("\"e0\""), std::string::npos);
  EXPECT_NE(content.find("\"e1\""), std::string::npos);
  auto got = store.Read(1);
  ASSERT_TRUE(got.ok());
  EXPECT_EQ((*got)[0].argv[0], "newest");
  EXPECT_FALSE(fs_->Stat(std::string(kPath) + ".rotlock").ok());
  EXPECT_FALSE(fs_->Stat(std::string(kPath) + ".rot").ok());
}

TEST_F(HistoryStoreTest, OversizedEntryIsNotWrittenAndTrimsGoOn) {
  Seed(5000);
  Store store = MakeStore();
  const size_t overhead = EncodeEntry({clock_->Now().Wall(), {""}, 0}).size();
  struct Case {
    size_t arg_bytes;
    bool written;
  };
  for (const Case& c :
       {Case{kHistoryMaxEntryBytes - overhead, true},
        Case{kHistoryMaxEntryBytes - overhead + 1, false}, Case{1200 * 1000, false}}) {
    const std::string before = Content();
    lib::errors::Error err = store.Append({std::string(c.arg_bytes, 'x')}, 0);
    if (c.written) {
      EXPECT_FALSE(err) << c.arg_bytes;
      auto newest = store.Read(1);
      ASSERT_TRUE(newest.ok());
      EXPECT_EQ((*newest)[0].argv[0].size(), c.arg_bytes);
    } else {
      ASSERT_TRUE(err) << c.arg_bytes;
      EXPECT_EQ(err.Text(),
                "history entry too long (" + std::to_string(c.arg_bytes + overhead) + " bytes)");
      EXPECT_EQ(Content(), before) << c.arg_bytes;
    }
  }
  ASSERT_FALSE(store.Append({"after"}, 0));
  auto got = store.Read(0);
  ASSERT_TRUE(got.ok()) << got.error();
  EXPECT_EQ(got->size(), 5000u);
  EXPECT_EQ((*got)[0].argv[0], "after");
  EXPECT_EQ((*got)[1].argv[0].size(), kHistoryMaxEntryBytes - overhead);
}

TEST_F(HistoryStoreTest, TrimDropsLinesTooLongToRead) {
  // A file written before appends were bounded: one line over 1 MiB.
  Seed(5000);
  ASSERT_FALSE(fs_->WriteFile(
      kPath, Content() + "{\"argv\":[\"" + std::string(kHistoryMaxLineBytes + 10, 'x') + "\"]}\n",
      0600));
  Store store = MakeStore();
  ASSERT_FALSE(store.Read(0).ok());
  ASSERT_FALSE(store.Append({"newest"}, 0));
  std::string content = Content();
  EXPECT_EQ(std::count(content.begin(), content.end(), '\n'), 5000);
  EXPECT_LT(content.size(), kHistoryMaxLineBytes);
  auto got = store.Read(0);
  ASSERT_TRUE(got.ok()) << got.error();
  EXPECT_EQ((*got)[0].argv[0], "newest");
  EXPECT_EQ((*got)[4999].argv[0], "e1");
}

TEST_F(HistoryStoreTest, NoTrimAtOrBelow5000Entries) {
  Seed(4999);
  Store store = MakeStore();
  ASSERT_FALSE(store.Append({"last"}, 0));
  std::string content = Content();
  EXPECT_EQ(std::count(content.begin(), content.end(), '\n'), 5000);
  EXPECT_NE(content.find("\"e0\""), std::string::npos);
}

TEST_F(HistoryStoreTest, LockFileBlocksTrimUntilStale) {
  const std::string lock = std::string(kPath) + ".rotlock";
  for (auto [age, removed] : {std::pair{299, false}, {301, true}}) {
    Seed(5001);
    ASSERT_FALSE(fs_->WriteFile(lock, "", 0600));  // stamped with the real time
    clock_ = std::make_shared<lib::clock::FakeClock>(fs_->Stat(lock)->mod_time + seconds(age));
    Store store = MakeStore();
    ASSERT_FALSE(store.Append({"x"}, 0));
    std::string content = Content();
    EXPECT_EQ(std::count(content.begin(), content.end(), '\n'), 5002) << age;
    EXPECT_EQ(fs_->Stat(lock).ok(), !removed) << age;
    if (removed) {
      ASSERT_FALSE(store.Append({"y"}, 0));
      content = Content();
      EXPECT_EQ(std::count(content.begin(), content.end(), '\n'), 5000);
    }
    (void)fs_->Remove(lock);
  }
}

TEST_F(HistoryStoreTest, FailedTrimLeavesFileAndRemovesLock) {
  Seed(5001);
  std::string before = Content();
  const std::string tmp = std::string(kPath) + ".rot";
  fs_->SetFailure("write", tmp, ENOSPC);
  Store store = MakeStore();
  ASSERT_FALSE(store.Append({"x"}, 0));  // the trim's failure is not the append's
  EXPECT_EQ(Content().substr(0, before.size()), before);
  EXPECT_FALSE(fs_->Stat(tmp).ok());
  EXPECT_FALSE(fs_->Stat(std::string(kPath) + ".rotlock").ok());
}

TEST_F(HistoryStoreTest, AppendFailuresAreReturned) {
  fs_->SetFailure("mkdir", "/home/u/.config", EACCES);
  Store store = MakeStore();
  EXPECT_TRUE(store.Append({"x"}, 0));
  fs_->SetFailure("mkdir", "/home/u/.config", 0);
  Seed(0);
  fs_->SetFailure("write", kPath, EIO);
  EXPECT_TRUE(store.Append({"x"}, 0));
}

// Several processes append while others trim: every line survives whole, and
// no appended line is lost to a trim that read the file before it.
TEST(HistoryStoreProcessTest, ConcurrentAppendsLoseNothing) {
  lib::fs::TestDir dir;
  auto fs = std::make_shared<lib::fs::RealFileSystem>();
  auto clock = std::make_shared<lib::clock::FakeClock>(At(1700000000));
  auto store = Store::New(fs, clock, dir.path(), "cfg/config.yaml");
  ASSERT_TRUE(store.has_value());
  std::string seed;
  for (int i = 0; i < 4990; ++i) seed += EncodeEntry({At(1), {"seed"}, 0}) + "\n";
  ASSERT_FALSE(fs->MkdirAll(dir / "cfg", 0700));
  ASSERT_FALSE(fs->WriteFile(store->path(), seed, 0600));

  constexpr int kProcs = 6;
  constexpr int kEach = 60;
  std::vector<pid_t> children;
  for (int p = 0; p < kProcs; ++p) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int failures = 0;
      for (int i = 0; i < kEach; ++i) {
        if (store->Append({"p" + std::to_string(p), std::to_string(i)}, 0)) ++failures;
      }
      _exit(failures == 0 ? 0 : 1);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }

  std::string content = *fs->ReadFile(store->path());
  std::set<std::string> seen;
  size_t start = 0;
  int lines = 0;
  for (size_t nl; (nl = content.find('\n', start)) != std::string::npos; start = nl + 1) {
    auto entry = ParseEntry(std::string_view(content).substr(start, nl - start));
    ASSERT_TRUE(entry.has_value()) << content.substr(start, nl - start);
    ++lines;
    if (entry->argv[0] != "seed")
      EXPECT_TRUE(seen.insert(entry->argv[0] + "/" + entry->argv[1]).second);
  }
  EXPECT_EQ(start, content.size());
  EXPECT_EQ(seen.size(), static_cast<size_t>(kProcs * kEach));
  EXPECT_GE(lines, 5000);
  EXPECT_EQ(fs->Stat(store->path())->mode & lib::fs::kModePerm, 0600u);
}

}  // namespace
}  // namespace tq::interactive
