#include "config/config_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "config/paths.h"
#include "config/write_atomic.h"
#include "lib/fs/mem_file_system.h"
#include "lib/fs/real_file_system.h"
#include "lib/fs/test_dir.h"

namespace tq::config {
namespace {

TEST(WriteAtomicTest, ReplacesWithMode0600) {
  lib::fs::TestDir dir;
  lib::fs::RealFileSystem fs;
  std::string path = dir / "config.yaml";
  ASSERT_FALSE(fs.WriteFile(path, "old", 0644));
  ::chmod(path.c_str(), 0644);
  ASSERT_FALSE(WriteAtomic(fs, path, "new", "->"));
  EXPECT_EQ(fs.ReadFile(path).value_or(""), "new");
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(fs.ReadDir(dir.path())->size(), 1u);  // no temporary left

  auto err = WriteAtomic(fs, dir / "missing/config.yaml", "x", "->");
  ASSERT_TRUE(err);
  EXPECT_EQ(err.Text().rfind("write " + dir / "missing/config.yaml.tmp: ", 0), 0u) << err;
}

TEST(WriteAtomicTest, FailuresLeaveTheOldFileAndNoTemporary) {
  struct Case {
    const char* op;
    const char* prefix;
  };
  for (const Case& c : std::vector<Case>{{"write", "write /d/c.yaml.tmp-"},
                                         {"close", "close /d/c.yaml.tmp-"},
                                         {"rename", "rename /d/c.yaml.tmp-"}}) {
    lib::fs::MemFileSystem fs;
    ASSERT_FALSE(fs.MkdirAll("/d", 0755));
    ASSERT_FALSE(fs.WriteFile("/d/c.yaml", "old", 0600));
    fs.SetFailure(c.op, "/d/*", EIO);
    auto err = WriteAtomic(fs, "/d/c.yaml", "new", "→");
    fs.SetFailure(c.op, "/d/*", 0);
    ASSERT_TRUE(err) << c.op;
    EXPECT_EQ(err.Text().rfind(c.prefix, 0), 0u) << err;
    if (std::string(c.op) == "rename") {
      EXPECT_NE(err.Text().find(" → /d/c.yaml: "), std::string::npos) << err;
    }
    EXPECT_EQ(fs.ReadFile("/d/c.yaml").value_or(""), "old");
    EXPECT_EQ(fs.ReadDir("/d")->size(), 1u) << c.op;
  }
}

TEST(ConfigStoreTest, ReadAndSave) {
  lib::fs::MemFileSystem fs;
  auto missing = ReadPublicProfiles(fs, "/home/.config/c.yaml");
  ASSERT_TRUE(missing.ok());
  EXPECT_TRUE(missing->all.empty());

  ASSERT_FALSE(fs.MkdirAll("/home", 0755));
  ASSERT_FALSE(fs.WriteFile("/home/bad.yaml", "profiles:\n  a:\n    colour: x\n", 0600));
  auto bad = ReadPublicProfiles(fs, "/home/bad.yaml");
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().Text(),
            "config file '/home/bad.yaml' parse failed\nyaml: unmarshal errors:\n"
            "  line 3: field colour not found in type config.Config");

  PublicProfiles p;
  p.Create("a").folder_id = "f";
  ASSERT_FALSE(SavePublicProfiles("/home/.config/c.yaml", p, AtomicConfigWriter(fs)));
  auto back = ReadPublicProfiles(fs, "/home/.config/c.yaml");
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(*back, p);

  auto failed = SavePublicProfiles("/x.yaml", p, [](const std::string&, std::string_view) {
    return lib::errors::New("disk full");
  });
  EXPECT_EQ(failed.Text(), "could not load config from '/x.yaml'\ndisk full");
}

TEST(ConfigStoreTest, SetPropertyWritesOnlyWhatChanged) {
  lib::fs::TestDir dir;
  lib::fs::RealFileSystem fs;
  std::string path = dir / "c.yaml";
  ASSERT_FALSE(fs.WriteFile(path, "profiles:\n  p:\n    region: default\n    token: t\n", 0600));
  ASSERT_FALSE(SetProfilePropertyInFile(fs, path, "p", "username", "u"));
  EXPECT_EQ(fs.ReadFile(path).value_or(""),
            "profiles:\n  p:\n    username: u\n    region: default\n");
  auto err = SetProfilePropertyInFile(fs, path, "p", "no-browser", "maybe");
  ASSERT_TRUE(err);
  EXPECT_EQ(fs.ReadFile(path).value_or(""),
            "profiles:\n  p:\n    username: u\n    region: default\n");
  // The value that loading derives for "default" is still written when asked for.
  ASSERT_FALSE(SetProfilePropertyInFile(fs, path, "p", "region", "ru"));
  ASSERT_FALSE(SetProfilePropertyInFile(fs, path, "new", "format", "json"));
  EXPECT_EQ(fs.ReadFile(path).value_or(""),
            "profiles:\n  new:\n    format: json\n  p:\n    username: u\n    region: ru\n");
}

// Runs `body` in a child process; returns the child's id.
pid_t Spawn(const std::function<int()>& body) {
  pid_t pid = fork();
  if (pid == 0) _exit(body());
  return pid;
}

TEST(ConfigStoreTest, ConcurrentProcessesLoseNoUpdate) {
  lib::fs::TestDir dir;
  std::string path = dir / "config.yaml";
  constexpr int kWriters = 20;
  std::vector<pid_t> children;
  for (int i = 0; i < kWriters; ++i) {
    children.push_back(Spawn([&, i] {
      lib::fs::RealFileSystem fs;
      // Each writer sets its own property: a profile of its own plus a field of a shared one.
      std::string own = "p" + std::to_string(i);
      if (SetProfilePropertyInFile(fs, path, own, "folder-id", "f" + std::to_string(i))) return 1;
      const char* shared_fields[] = {"rozuz-id", "region", "organization-id",
                                     "compute-default-zone", "storage-endpoint"};
      if (SetProfilePropertyInFile(fs, path, "shared", shared_fields[i % 5],
                                   "v" + std::to_string(i % 5))) {
        return 2;
      }
      return 0;
    }));
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  lib::fs::RealFileSystem fs;
  auto stored = ReadPublicProfiles(fs, path);
  ASSERT_TRUE(stored.ok()) << stored.error();
  for (int i = 0; i < kWriters; ++i) {
    const PublicConfig* p = stored->Conf("p" + std::to_string(i));
    ASSERT_NE(p, nullptr) << i;
    EXPECT_EQ(p->folder_id, "f" + std::to_string(i));
  }
  const PublicConfig* shared = stored->Conf("shared");
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(shared->rozuz_id, "v0");
  EXPECT_EQ(shared->region, "v1");
  EXPECT_EQ(shared->organization_id, "v2");
  EXPECT_EQ(shared->compute_default_zone, "v3");
  EXPECT_EQ(shared->storage_endpoint, "v4");
}

TEST(ConfigStoreTest, KilledWriterLeavesOldOrNewFile) {
  lib::fs::TestDir dir;
  std::string path = dir / "config.yaml";
  lib::fs::RealFileSystem fs;
  // Large documents so that a kill often lands in the middle of a write.
  auto document = [](char fill) {
    PublicProfiles p;
    for (int i = 0; i < 2000; ++i) {
      p.Create("profile-" + std::to_string(i)).folder_id = std::string(40, fill);
    }
    return *EncodePublicProfiles(p);
  };
  const std::string old_doc = document('a');
  const std::string new_doc = document('b');
  ASSERT_FALSE(WriteAtomic(fs, path, old_doc, "->"));

  for (int round = 0; round < 20; ++round) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t pid = Spawn([&] {
      lib::fs::RealFileSystem child_fs;
      close(ready[0]);
      char c = 1;
      if (write(ready[1], &c, 1) != 1) return 3;
      for (;;) {
        if (WriteAtomic(child_fs, path, new_doc, "->")) return 1;
        if (WriteAtomic(child_fs, path, old_doc, "->")) return 2;
      }
    });
    close(ready[1]);
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    // Let the writer run for a varying number of writes before it is killed.
    for (int spin = 0; spin < round * 3; ++spin) {
      auto seen = fs.ReadFile(path);
      ASSERT_TRUE(seen.ok());
      ASSERT_TRUE(*seen == old_doc || *seen == new_doc) << "torn read in round " << round;
    }
    ASSERT_EQ(kill(pid, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "writer ended by itself: " << status;
    auto content = fs.ReadFile(path);
    ASSERT_TRUE(content.ok());
    ASSERT_TRUE(*content == old_doc || *content == new_doc) << "torn file in round " << round;
    auto decoded = DecodePublicProfiles(*content);
    ASSERT_TRUE(decoded.ok()) << decoded.error();
    EXPECT_EQ(decoded->all.size(), 2000u);
  }

  // The next save under the lock takes away the temporaries the kills left.
  ASSERT_FALSE(SetProfilePropertyInFile(fs, path, "profile-0", "folder-id", "f1"));
  std::vector<std::string> names;
  for (const auto& e : *fs.ReadDir(dir.path())) names.push_back(e.name);
  EXPECT_EQ(names, (std::vector<std::string>{"config.yaml", "config.yaml.lock"}));
}

// Only regular files of the file's own temporary names go; links are not followed.
TEST(ConfigStoreTest, SaveRemovesOnlyTheFilesOwnStaleTemporaries) {
  lib::fs::TestDir dir;
  lib::fs::RealFileSystem fs;
  const std::string path = dir / "config.yaml";
  ASSERT_FALSE(WriteAtomic(fs, path, "profiles:\n  a:\n    region: default\n", "->"));
  const std::string outside = dir / "outside.key";
  ASSERT_FALSE(fs.WriteFile(outside, "key", 0600));
  struct Entry {
    std::string name;
    enum { kFile, kLink, kFolder } kind;
    bool removed;
  };
  const std::vector<Entry> entries = {
      {"config.yaml.tmp-123456789", Entry::kFile, true},
      {"config.yaml.tmp-000000001", Entry::kFile, true},
      {"config.yaml.tmp-12345678", Entry::kFile, false},
      {"config.yaml.tmp-1234567890", Entry::kFile, false},
      {"config.yaml.tmp-12345678x", Entry::kFile, false},
      {"other.yaml.tmp-123456789", Entry::kFile, false},
      {".config.yaml.tmp123456789", Entry::kFile, false},
      {"config.yaml.tmp-222222222", Entry::kLink, false},
      {"config.yaml.tmp-333333333", Entry::kFolder, false},
  };
  for (const Entry& e : entries) {
    const std::string full = dir / e.name;
    switch (e.kind) {
      case Entry::kFile:
        ASSERT_FALSE(fs.WriteFile(full, "private_key: secret", 0600));
        break;
      case Entry::kLink:
        ASSERT_EQ(::symlink(outside.c_str(), full.c_str()), 0);
        break;
      case Entry::kFolder:
        ASSERT_FALSE(fs.Mkdir(full, 0700));
        ASSERT_FALSE(fs.WriteFile(full + "/inner", "x", 0600));
        break;
    }
  }
  ASSERT_FALSE(SetProfilePropertyInFile(fs, path, "a", "folder-id", "f1"));
  for (const Entry& e : entries) {
    EXPECT_EQ(!fs.Lstat(dir / e.name).ok(), e.removed) << e.name;
  }
  EXPECT_EQ(fs.ReadFile(outside).value_or(""), "key");
  EXPECT_EQ(fs.ReadFile(dir / "config.yaml.tmp-333333333/inner").value_or(""), "x");
  auto saved = ReadPublicProfiles(fs, path);
  ASSERT_TRUE(saved.ok()) << saved.error();
  EXPECT_EQ(saved->Conf("a")->folder_id, "f1");
}

}  // namespace
}  // namespace tq::config

namespace tq::config {
namespace {

TEST(PathsTest, HomeFolder) {
  const char* saved = std::getenv("HOME");
  std::string old = saved ? saved : "";
  setenv("HOME", "/home/someone", 1);
  EXPECT_EQ(DefaultConfigPath().value_or(""), "/home/someone/.config/tarvon-rozuz/config.yaml");
  unsetenv("HOME");
  auto fallback = UserHomeDir();  // the account record answers
  EXPECT_TRUE(fallback.ok());
  if (saved) setenv("HOME", old.c_str(), 1);
}

}  // namespace
}  // namespace tq::config
