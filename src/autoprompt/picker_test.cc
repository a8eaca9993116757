#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "autoprompt/config_file.h"
#include "autoprompt/model.h"
#include "autoprompt/term/style.h"
#include "autoprompt/test_tree.h"
#include "config/config_store.h"
#include "lib/fs/mem_file_system.h"
#include "lib/fs/real_file_system.h"
#include "lib/fs/test_dir.h"

namespace tq::autoprompt {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// A container over a fresh folder (the configuration lock is a real file); records the switch.
class FakeContainer final : public Container {
 public:
  FakeContainer() : fs_(std::make_shared<lib::fs::RealFileSystem>()) {}
  lib::fs::FileSystem* Fs() override { return fs_.get(); }
  std::string ConfigPath() override { return path_; }
  framework::Context Context() override { return framework::Context::Background(); }
  std::string ActiveProfileName() override { return name_; }
  std::optional<Scope> ActiveScope() override { return scope_; }
  std::string TokenStorePath() override { return ""; }
  std::optional<ConfigMapView> ConfigMap() override { return std::nullopt; }
  lib::errors::Result<std::shared_ptr<sdk::Sdk>> SDK() override {
    return lib::errors::New("no sdk");
  }
  lib::errors::Result<std::shared_ptr<sdk::Sdk>> RebuildSDK() override {
    ++rebuilds;
    return lib::errors::New("no sdk");
  }
  void SwitchProfile(const std::string& name, const Scope& scope) override {
    name_ = name;
    scope_ = scope;
  }

  lib::fs::TestDir dir_;
  const std::string path_ = dir_ / "config.yaml";
  std::shared_ptr<lib::fs::RealFileSystem> fs_;
  std::string name_ = "default";
  std::optional<Scope> scope_ = Scope{"c0", "f0", ""};
  int rebuilds = 0;
};

constexpr char kPublicFile[] =
    "current: default\n"
    "profiles:\n"
    "  default:\n"
    "    token: secret-token\n"
    "    folder-id: f0\n"
    "  work:\n"
    "    rozuz-id: c1\n"
    "    folder-id: f1\n"
    "    format: json\n";

std::vector<std::string> Displays(const std::vector<Suggestion>& rows) {
  std::vector<std::string> out;
  for (const auto& r : rows) out.push_back(r.display);
  return out;
}

TEST(ContextPickerTest, SwitchChangesOnlyTheCurrentProfile) {
  testing::TestTree t = testing::MakeTestTree();
  FakeContainer deps;
  ASSERT_FALSE(deps.fs_->WriteFile(deps.path_, kPublicFile, 0600));
  config::GlobalParams gp;
  gp.folder_id = "from-flag";
  Model m(t.root.get(), nullptr, &gp, &deps, {});
  m.Update(term::Key{"", "ctrl+t", false});
  ASSERT_EQ(m.state, ViewState::kContextPicker);
  EXPECT_FALSE(m.picker_err) << m.picker_err;
  EXPECT_THAT(Displays(m.picker_items), ElementsAre("default", "work"));
  EXPECT_EQ(m.picker_items[0].description, "(current) · folder=f0");
  EXPECT_EQ(m.picker_items[1].description, "rozuz=c1 · folder=f1");
  std::string frame = term::StripEscapes(m.View());
  EXPECT_THAT(frame, HasSubstr("Context picker — step 1/3: Profile\n"
                               "current: profile=default · cloud=c0 · folder=f0 · org=<unset>\n"));

  auto before = config::DecodePublicProfiles(kPublicFile);
  m.Update(term::Key{"", "down", false});
  m.Update(term::Key{"", "enter", false});
  EXPECT_EQ(m.picker_step, PickerStep::kRozuz);
  EXPECT_EQ(m.picker_err.Text(),
            "context picker not available (no picker.resourcemanager.rozuz — tqp-only feature)");
  EXPECT_TRUE(m.profile_switched);
  EXPECT_EQ(gp.profile, "work");
  EXPECT_EQ(gp.rozuz_id, "c1");
  EXPECT_EQ(gp.folder_id, "f1");
  EXPECT_EQ(deps.name_, "work");
  EXPECT_EQ(deps.rebuilds, 1);

  auto text = deps.fs_->ReadFile(deps.path_);
  ASSERT_TRUE(text.ok());
  auto after = config::DecodePublicProfiles(*text);
  ASSERT_TRUE(after.ok()) << after.error();
  EXPECT_EQ(after->current, "work");
  after->current = before->current;
  EXPECT_EQ(*after, *before);  // nothing else changed, nothing added

  // Tab to the folder step (titled with the new cloud), Tab again closes.
  m.Update(term::Key{"", "tab", false});
  EXPECT_EQ(m.picker_step, PickerStep::kFolder);
  EXPECT_THAT(term::StripEscapes(m.View()), HasSubstr("step 3/3: Folder in c1"));
  EXPECT_EQ(m.picker_err.Text(),
            "fetch folders: kind \"picker.resourcemanager.folder\" is not registered");
  m.Update(term::Key{"", "tab", false});
  EXPECT_EQ(m.state, ViewState::kCompose);
}

TEST(ContextPickerTest, FilterAndLayouts) {
  testing::TestTree t = testing::MakeTestTree();
  FakeContainer deps;
  Model m(t.root.get(), nullptr, nullptr, &deps, {});
  // No file: an empty list, no error.
  m.EnterContextPicker();
  EXPECT_FALSE(m.picker_err);
  EXPECT_THAT(term::StripEscapes(m.View()), HasSubstr("(empty list — check scope)"));

  ASSERT_FALSE(deps.fs_->WriteFile(deps.path_, kPublicFile, 0600));
  m.EnterContextPicker();
  for (char c : std::string("f1")) m.Update(term::Key{std::string(1, c), std::string(1, c), false});
  EXPECT_THAT(Displays(m.picker_items), ElementsAre("work"));
  EXPECT_THAT(term::StripEscapes(m.View()), HasSubstr("  [1/1 · matched 1 of 2]"));
  m.Update(term::Key{"z", "z", false});
  EXPECT_THAT(term::StripEscapes(m.View()), HasSubstr("(no matches — 2 items total)"));
  m.Update(term::Key{"", "esc", false});
  EXPECT_EQ(m.state, ViewState::kCompose);

  ASSERT_FALSE(deps.fs_->WriteFile(deps.path_, "version: 3\n", 0600));
  m.EnterContextPicker();
  EXPECT_EQ(m.picker_err.Text(),
            std::string("load profiles: ") + deps.path_ + ": unsupported version 3");

  // A profile removed after the list was shown: nothing is written.
  ASSERT_FALSE(deps.fs_->WriteFile(deps.path_, kPublicFile, 0600));
  m.EnterContextPicker();
  ASSERT_FALSE(
      deps.fs_->WriteFile(deps.path_, "current: default\nprofiles:\n  default: {}\n", 0600));
  m.picker_selected = 1;
  m.ApplyPickerProfile();
  EXPECT_EQ(m.picker_err.Text(), "profile \"work\" not in config file");
  EXPECT_EQ(*deps.fs_->ReadFile(deps.path_), "current: default\nprofiles:\n  default: {}\n");
  EXPECT_FALSE(m.profile_switched);

  // Ctrl+C inside the picker aborts.
  EXPECT_TRUE(m.Update(term::Key{"", "ctrl+c", false}).quit);
  EXPECT_TRUE(m.aborted);
}

// The real file system, checking at each rename onto `watched` whether another open of
// "<watched>.lock" could take the configuration lock then.
class LockProbeFs final : public lib::fs::FileSystem {
 public:
  explicit LockProbeFs(std::string watched) : watched_(std::move(watched)) {}
  lib::errors::Result<std::unique_ptr<lib::fs::File>> OpenFile(const std::string& path, int flags,
                                                               lib::fs::FileMode perm) override {
    return real_.OpenFile(path, flags, perm);
  }
  lib::errors::Result<lib::fs::FileInfo> Stat(const std::string& path) override {
    return real_.Stat(path);
  }
  lib::errors::Result<lib::fs::FileInfo> Lstat(const std::string& path) override {
    return real_.Lstat(path);
  }
  lib::errors::Result<std::vector<lib::fs::DirEntry>> ReadDir(const std::string& path) override {
    return real_.ReadDir(path);
  }
  lib::errors::Error Mkdir(const std::string& path, lib::fs::FileMode perm) override {
    return real_.Mkdir(path, perm);
  }
  lib::errors::Error Remove(const std::string& path) override { return real_.Remove(path); }
  lib::errors::Error RemoveAll(const std::string& path) override { return real_.RemoveAll(path); }
  lib::errors::Error Chmod(const std::string& path, lib::fs::FileMode perm) override {
    return real_.Chmod(path, perm);
  }
  lib::errors::Error Rename(const std::string& from, const std::string& to) override {
    if (to == watched_) {
      ++saves;
      const int fd = ::open((watched_ + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
      if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) ++locked_saves;
      if (fd >= 0) ::close(fd);  // releases the probe's lock when it got one
    }
    return real_.Rename(from, to);
  }

  int saves = 0;
  int locked_saves = 0;

 private:
  lib::fs::RealFileSystem real_;
  std::string watched_;
};

TEST(ConfigFileTest, VersionedLayoutsKeepTheirLayout) {
  lib::fs::TestDir dir;
  lib::fs::RealFileSystem fs;
  const std::string path = dir / "v2.yaml";
  ASSERT_FALSE(fs.WriteFile(
      path, "version: 2\ncurrent-profile: a\nprofiles:\n  a: {}\n  b:\n    folder-id: fb\n",
      0600));
  ASSERT_FALSE(SaveCurrentProfile(fs, path, "b"));
  auto loaded = LoadConfig(fs, path);
  ASSERT_TRUE(loaded.ok()) << loaded.error();
  EXPECT_EQ(loaded->kind, OnDiskKind::kV2);
  EXPECT_EQ(loaded->Current(), "b");
  EXPECT_EQ(loaded->ScopeOf("b").folder_id, "fb");
}

// Every layout is saved under the configuration lock, which also clears what killed saves left.
TEST(ConfigFileTest, SavesHoldTheConfigLock) {
  const std::vector<std::pair<OnDiskKind, std::string>> files = {
      {OnDiskKind::kPublic, kPublicFile},
      {OnDiskKind::kV1, "version: 1\ncurrent-profile: default\nprofiles:\n  default: {}\n"
                        "  work:\n    folder-id: f1\n"},
      {OnDiskKind::kV2, "version: 2\ncurrent-profile: default\nprofiles:\n  default: {}\n"
                        "  work:\n    folder-id: f1\n"},
  };
  for (const auto& [kind, text] : files) {
    SCOPED_TRACE(text);
    lib::fs::TestDir dir;
    const std::string path = dir / "config.yaml";
    LockProbeFs fs(path);
    ASSERT_FALSE(fs.WriteFile(path, text, 0600));
    ASSERT_FALSE(fs.WriteFile(path + ".tmp-123456789", "killed save", 0600));
    ASSERT_FALSE(SaveCurrentProfile(fs, path, "work"));
    EXPECT_EQ(fs.saves, 1);
    EXPECT_EQ(fs.locked_saves, 1);
    EXPECT_FALSE(fs.Lstat(path + ".tmp-123456789").ok());
    auto loaded = LoadConfig(fs, path);
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    EXPECT_EQ(loaded->kind, kind);
    EXPECT_EQ(loaded->Current(), "work");
  }
}

TEST(ConfigFileTest, VersionPeek) {
  auto fs = std::make_shared<lib::fs::MemFileSystem>();
  ASSERT_FALSE(fs->MkdirAll("/c", 0700));
  ASSERT_FALSE(fs->WriteFile("/c/v3.yaml", "profiles: {}\nversion: 0x3\n", 0600));
  auto v3 = LoadConfig(*fs, "/c/v3.yaml");
  ASSERT_FALSE(v3.ok());
  EXPECT_EQ(v3.error().Text(), "/c/v3.yaml: unsupported version 3");
  // Nested aliases are refused as the file is read, before anything walks them.
  std::string laughs = "version: 2\na0: &a0 [x, x, x, x, x, x, x, x, x, x]\n";
  for (int i = 1; i <= 6; ++i) {
    const std::string below = "*a" + std::to_string(i - 1);
    laughs += "a" + std::to_string(i) + ": &a" + std::to_string(i) + " [" + below;
    for (int k = 1; k < 10; ++k) laughs += ", " + below;
    laughs += "]\n";
  }
  ASSERT_FALSE(fs->WriteFile("/c/laughs.yaml", laughs, 0600));
  auto refused = LoadConfig(*fs, "/c/laughs.yaml");
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.error().Text().find("excessive aliasing"), std::string::npos)
      << refused.error();
}

}  // namespace
}  // namespace tq::autoprompt
