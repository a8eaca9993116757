#include "commands/builtin/components_command.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>

#include "commands/builtin/shell_init.h"
#include "components/faulty_renames.h"
#include "components/install.h"
#include "components/update_check.h"
#include "fakes/release/fake_release.h"
#include "framework/basic_dependencies.h"
#include "lib/clock/fake_clock.h"
#include "lib/fs/real_file_system.h"
#include "lib/fs/test_dir.h"

namespace tq::commands::builtin {
namespace {

using lib::errors::Error;

constexpr char kOld[] = "#!/bin/sh\necho old\n";

// A release whose `version` prints `name` and whose `components post-update` writes a note on
// standard error and exits with `post_update_code`.
std::string Release(const std::string& name, int post_update_code = 0) {
  return "#!/bin/sh\n"
         "if [ \"$1\" = components ]; then echo \"post-update of " +
         name + " ran\" >&2; exit " + std::to_string(post_update_code) +
         "; fi\n"
         "echo " +
         name + "\n";
}

class ComponentsTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.Start());
    Arrange();
  }

  // A fresh sandbox installation of the old release and the new release on the server.
  void Arrange() {
    install_ = dir_ / "tq";
    exec_ = install_ + "/bin/tq";
    ASSERT_FALSE(fs_.MkdirAll(install_ + "/bin", 0755));
    ASSERT_FALSE(fs_.MkdirAll(install_ + "/.install", 0755));
    ASSERT_FALSE(fs_.WriteFile(exec_, kOld, 0755));
    ASSERT_FALSE(fs_.MkdirAll(dir_ / "config", 0700));
    deps_.config_dir = dir_ / "config";
    server_.SetStable("1.53.0\n");
    Publish(Release("new"));

    params_.info.version = *lib::semver::Parse("1.52.0");
    params_.update_source = [this](framework::Dependencies*) { return server_.URL(); };
    params_.os = "linux";
    params_.arch = "amd64";
    params_.exec_path = [this]() -> lib::errors::Result<std::string> { return exec_; };
    params_.now = [] { return lib::clock::WallTime(std::chrono::seconds(1'700'000'000)); };
    params_.progress = [] { return false; };
  }

  void Publish(const std::string& body, const std::string& version = "1.53.0") {
    server_.SetExecutable(fakes::FakeReleaseServer::ReleasePath(version, "linux", "amd64", "tq"),
                          body);
  }

  Error Run(std::vector<std::string> args) {
    root_ = std::make_shared<framework::Command>();
    root_->use = "tq";
    root_->deps = &deps_;
    root_->sub_commands = {ComponentsCMD(root_.get(), params_)};
    return root_->ExecuteC(framework::Context::Background(), args).second;
  }

  std::string Read(const std::string& path) { return fs_.ReadFile(path).value_or("<missing>"); }

  fakes::FakeReleaseServer server_;
  lib::fs::TestDir dir_;
  lib::fs::RealFileSystem fs_;
  lib::clock::FakeClock clock_;
  std::ostringstream out_;
  std::ostringstream err_;
  framework::BasicDependencies deps_{out_, err_, fs_, clock_};
  ComponentsParams params_;
  framework::CommandPtr root_;
  std::string install_;
  std::string exec_;
};

TEST_F(ComponentsTest, UpdateInstallsTheLatestRelease) {
  ASSERT_FALSE(Run({"components", "update"}));
  EXPECT_EQ(err_.str(),
            "Downloading update…\n"
            "post-update of new ran\n"
            "Update is complete!\n"
            "Please reload your shell for changes to take place.\n");
  EXPECT_EQ(out_.str(), "");
  EXPECT_EQ(Read(exec_), Release("new"));
  EXPECT_EQ(Read(install_ + "/.install/.backup/bin/tq"), kOld);
  EXPECT_EQ(Read(dir_ / "config/.last_update_check.json"),
            R"({"check-timestamp":"2023-11-14T22:13:20Z"})");

  err_.str("");
  ASSERT_FALSE(Run({"components", "restore"}));
  EXPECT_EQ(err_.str(), "Restoring backup...\nRestoration done!\n");
  EXPECT_EQ(Read(exec_), kOld);

  err_.str("");
  Error err = Run({"components", "restore"});
  ASSERT_TRUE(err);
  EXPECT_EQ(err.Text(),
            "execute command: run command: restore components: there is nothing to restore to. "
            "Has something been changed?");
  EXPECT_EQ(err_.str(), "Restoring backup...\n");
}

TEST_F(ComponentsTest, ChosenVersion) {
  Publish(Release("flag"), "1.40.0");
  Publish(Release("positional"), "1.41.0");
  // The flag wins over the positional argument; an older version is installed too.
  ASSERT_FALSE(Run({"components", "update", "1.41.0", "--version", "1.40.0"}));
  EXPECT_EQ(Read(exec_), Release("flag"));
  EXPECT_EQ(server_.Requests("/release/stable"), 0);

  Error err = Run({"components", "update", "1.0.0", "2.0.0"});
  ASSERT_TRUE(err);
  EXPECT_EQ(err.Text().rfind("execute command: accepts at most 1 arg(s), received 2\n", 0), 0u)
      << err;
}

TEST_F(ComponentsTest, UpToDate) {
  server_.SetStable("1.52.0\n");
  ASSERT_FALSE(Run({"components", "update"}));
  EXPECT_EQ(err_.str(), "Current version is the latest, no need to update.\n");
  EXPECT_EQ(Read(exec_), kOld);
  EXPECT_EQ(Read(dir_ / "config/.last_update_check.json"),
            R"({"check-timestamp":"2023-11-14T22:13:20Z"})");
}

TEST_F(ComponentsTest, UpdateFailures) {
  const std::string path = fakes::FakeReleaseServer::ReleasePath("1.53.0", "linux", "amd64", "tq");
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::string error_prefix;
    bool replaced;  // the new release stays installed
  };
  const Case cases[] = {
      {"checksum mismatch",
       [&] { server_.SetFile(path + ".sha256", fakes::FakeReleaseServer::SHA256Hex("other")); },
       "update components: checksum mismatch for " + server_.URL() + path, false},
      {"plain http source",
       [&] {
         params_.update_source = [](framework::Dependencies*) {
           return std::string("http://release.example");
         };
       },
       "check for updates: refusing update source \"http://release.example\"", false},
      {"failing post-update keeps the new installation", [&] { Publish(Release("new", 4)); },
       "run post-update command: exit status 4", true},
      {"standalone binary",
       [&] {
         params_.exec_path = [this]() -> lib::errors::Result<std::string> { return dir_ / "tq"; };
       },
       "But tq seems to be installed as a standalone binary, thus self-update is not "
       "available.\nPlease reinstall tq following the instructions on the page https://",
       false},
  };
  for (const Case& c : cases) {
    ASSERT_FALSE(fs_.RemoveAll(install_));
    Arrange();
    c.arrange();
    Error err = Run({"components", "update"});
    ASSERT_TRUE(err) << c.name;
    EXPECT_EQ(err.Text().rfind("execute command: run command: " + c.error_prefix, 0), 0u)
        << c.name << ": " << err;
    EXPECT_EQ(Read(exec_), c.replaced ? Release("new", 4) : kOld) << c.name;
    EXPECT_EQ(err_.str().find("Update is complete!"), std::string::npos) << c.name;
  }
}

TEST_F(ComponentsTest, FailedSwapRollsBackAndKeepsTheOldRelease) {
  components::test_support::FaultyRenames faulty(fs_);
  faulty.failing = {{components::StagingDir(install_), install_}};
  params_.install_fs = &faulty;
  Error err = Run({"components", "update"});
  ASSERT_TRUE(err);
  EXPECT_EQ(err.Text(),
            "execute command: run command: update components: error updating installation from "
            "staging rename refused by the test");
  EXPECT_EQ(Read(exec_), kOld);
  EXPECT_FALSE(fs_.Lstat(install_ + "/.install/.backup").ok());
  EXPECT_FALSE(fs_.Lstat(components::StagingDir(install_)).ok());
  EXPECT_EQ(err_.str(), "Downloading update…\n");  // no post-update, no success lines
}

TEST_F(ComponentsTest, SecondProcessHoldingTheLock) {
  const std::string lock = dir_ / "tq-staging.lock";
  int ready[2], release[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(release), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(release[1]);
    int fd = ::open(lock.c_str(), O_RDWR | O_CREAT, 0600);
    char c = (fd >= 0 && ::flock(fd, LOCK_EX) == 0) ? 'y' : 'n';
    (void)!::write(ready[1], &c, 1);
    (void)!::read(release[0], &c, 1);
    ::_exit(0);
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  Error err = Run({"components", "update"});
  ::close(release[1]);
  ::waitpid(child, nullptr, 0);
  for (int fd : {ready[0], ready[1], release[0]}) ::close(fd);
  ASSERT_EQ(c, 'y');
  ASSERT_TRUE(err);
  EXPECT_EQ(err.Text(),
            "execute command: run command: update components: another tqp update is already "
            "running (lock file: " +
                lock + ")");
  EXPECT_EQ(Read(exec_), kOld);
}

TEST_F(ComponentsTest, PostUpdateRewritesOnlyExistingFiles) {
  ASSERT_FALSE(fs_.WriteFile(install_ + "/completion.bash.inc", "stale", 0600));
  ASSERT_FALSE(fs_.WriteFile(install_ + "/shell-init.zsh.inc", "stale", 0600));
  ASSERT_FALSE(Run({"components", "post-update"}));
  const std::string bash = Read(install_ + "/completion.bash.inc");
  EXPECT_NE(bash, "stale");
  EXPECT_NE(bash.find("components"), std::string::npos);
  struct stat st {};
  ASSERT_EQ(::stat((install_ + "/completion.bash.inc").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  EXPECT_EQ(Read(install_ + "/shell-init.zsh.inc"), *Render("zsh", "tq"));
  for (const char* missing : {"completion.zsh.inc", "shell-init.bash.inc"}) {
    EXPECT_FALSE(fs_.Lstat(install_ + "/" + missing).ok()) << missing;
  }
  // No temporary file is left behind.
  EXPECT_EQ(fs_.ReadDir(install_)->size(), 4u);  // bin, .install and the two files
}

}  // namespace
}  // namespace tq::commands::builtin
