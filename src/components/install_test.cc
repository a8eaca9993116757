#include "components/install.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>

#include "components/cred_helper.h"
#include "components/faulty_renames.h"
#include "fakes/release/fake_release.h"
#include "lib/fs/real_file_system.h"
#include "lib/fs/test_dir.h"

namespace tq::components {
namespace {

using lib::errors::Error;

std::string Script(const std::string& version_line, int code = 0) {
  return "#!/bin/sh\necho \"" + version_line + "\"\nexit " + std::to_string(code) + "\n";
}

class InstallTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.Start());
    install_ = dir_ / "tq-install";
    exec_ = install_ + "/bin/tq";
    ASSERT_FALSE(fs_.MkdirAll(install_ + "/bin", 0755));
    ASSERT_FALSE(fs_.MkdirAll(install_ + "/.install", 0755));
    ASSERT_FALSE(fs_.MkdirAll(install_ + "/logs", 0755));
    ASSERT_FALSE(fs_.WriteFile(install_ + "/logs/old.log", "log", 0600));
    ASSERT_FALSE(fs_.WriteFile(install_ + "/path.bash.inc", "PATH=x", 0644));
    ASSERT_FALSE(fs_.WriteFile(install_ + "/completion.bash.inc", "old completion", 0644));
    ASSERT_FALSE(fs_.WriteFile(exec_, Script("old"), 0755));
    Publish("1.53.0", Script("new"));
  }

  void Publish(const std::string& version, const std::string& body) {
    server_.SetExecutable(fakes::FakeReleaseServer::ReleasePath(version, "linux", "amd64", "tq"),
                          body);
  }

  Error Update(const std::string& version = "1.53.0", lib::fs::FileSystem* fs = nullptr) {
    UpdateParams p;
    p.exec_path = exec_;
    p.fs = fs != nullptr ? fs : &fs_;
    p.fetch = DownloadFetcher(ctx_, ForPlatform("tq", server_.URL(), version, "linux", "amd64"),
                              err_, false);
    return PerformUpdate(ctx_, p);
  }

  std::string Read(const std::string& path) { return fs_.ReadFile(path).value_or("<missing>"); }
  bool Exists(const std::string& path) { return fs_.Lstat(path).ok(); }

  fakes::FakeReleaseServer server_;
  lib::fs::TestDir dir_;
  lib::fs::RealFileSystem fs_;
  std::string install_;
  std::string exec_;
  std::ostringstream err_;
  framework::Context ctx_ = framework::Context::Background();
};

TEST_F(InstallTest, Layout) {
  EXPECT_EQ(InstallDir(exec_), install_);
  EXPECT_EQ(StagingDir(install_), dir_ / "tq-install-staging");
  EXPECT_EQ(LockPath(install_), dir_ / "tq-install-staging.lock");
  EXPECT_TRUE(Possible(fs_, exec_));
  ASSERT_FALSE(fs_.RemoveAll(install_ + "/.install"));
  ASSERT_FALSE(fs_.WriteFile(install_ + "/.install", "", 0644));  // a file is no marker
  EXPECT_FALSE(Possible(fs_, exec_));
  EXPECT_FALSE(Possible(fs_, dir_ / "tq"));
}

TEST_F(InstallTest, UpdateReplacesTheInstallationAndKeepsTheOldOneAsBackup) {
  ASSERT_TRUE(WriteCredHelper(install_ + "/bin").ok());
  ASSERT_FALSE(Update());
  EXPECT_FALSE(Exists(install_ + "/bin/docker-credential-tq"));  // written again by its set-up
  EXPECT_EQ(Read(exec_), Script("new"));
  EXPECT_EQ(fs_.Stat(exec_)->mode & 0777, 0755u);
  EXPECT_EQ(Read(install_ + "/.install/.backup/bin/tq"), Script("old"));
  EXPECT_EQ(Read(install_ + "/path.bash.inc"), "PATH=x");
  EXPECT_EQ(Read(install_ + "/completion.bash.inc"), "old completion");
  EXPECT_EQ(Read(install_ + "/logs/old.log"), "log");
  EXPECT_FALSE(Exists(install_ + "/completion.zsh.inc"));  // missing ones stay missing
  EXPECT_FALSE(Exists(StagingDir(install_)));
  EXPECT_TRUE(Exists(LockPath(install_)));
  EXPECT_EQ(err_.str(), "Downloading update…\n");

  // A second update keeps one generation of backup.
  Publish("1.54.0", Script("newer"));
  ASSERT_FALSE(Update("1.54.0"));
  EXPECT_EQ(Read(exec_), Script("newer"));
  EXPECT_EQ(Read(install_ + "/.install/.backup/bin/tq"), Script("new"));
  EXPECT_FALSE(Exists(install_ + "/.install/.backup/.install/.backup"));
}

TEST_F(InstallTest, FailuresBeforeTheSwapLeaveTheInstallationAlone) {
  struct Case {
    const char* name;
    std::string checksum;  // served at <exe>.sha256; empty: the right one
    std::string body;
    const char* error_prefix;
  };
  const std::string path = fakes::FakeReleaseServer::ReleasePath("1.53.0", "linux", "amd64", "tq");
  const Case cases[] = {
      {"checksum mismatch", fakes::FakeReleaseServer::SHA256Hex("something else") + "  tq\n",
       Script("new"), "checksum mismatch for "},
      {"malformed checksum", "not-a-digest\n", Script("new"), "malformed checksum file "},
      {"probe fails", "", Script("broken build", 3),
       "error updating staging area downloaded binary failed to run 'version': exit status 3 "
       "(output: broken build\n)"},
  };
  for (const Case& c : cases) {
    server_.SetExecutable(path, c.body);
    if (!c.checksum.empty()) server_.SetFile(path + ".sha256", c.checksum);
    Error err = Update();
    ASSERT_TRUE(err) << c.name;
    EXPECT_EQ(err.Text().rfind(c.error_prefix, 0), 0u) << c.name << ": " << err;
    EXPECT_EQ(Read(exec_), Script("old")) << c.name;
    EXPECT_FALSE(Exists(install_ + "/.install/.backup")) << c.name;
    EXPECT_FALSE(Exists(StagingDir(install_))) << c.name;
  }
  // A missing checksum stops the update before the executable is fetched.
  server_.SetFile(path + ".sha256", "", 404);
  Error err = Update();
  ASSERT_TRUE(err);
  EXPECT_EQ(err.Text(),
            "failed to fetch checksum: " + server_.URL() + path + ".sha256 returned 404 Not Found");
}

TEST_F(InstallTest, FailedSwapRollsBack) {
  test_support::FaultyRenames faulty(fs_);
  faulty.failing = {{StagingDir(install_), install_}};
  Error err = Update("1.53.0", &faulty);
  ASSERT_TRUE(err);
  EXPECT_EQ(err.Text(), "error updating installation from staging rename refused by the test");
  EXPECT_EQ(Read(exec_), Script("old"));
  EXPECT_FALSE(Exists(install_ + "/.install/.backup"));
  EXPECT_FALSE(Exists(StagingDir(install_)));
}

TEST_F(InstallTest, FailedRollbackKeepsTheOldInstallationAndBlocksTheNextUpdate) {
  const std::string staging = StagingDir(install_);
  const std::string backup = staging + "/.install/.backup";
  test_support::FaultyRenames faulty(fs_);
  faulty.failing = {{staging, install_}, {backup, install_}};
  Error err = Update("1.53.0", &faulty);
  ASSERT_TRUE(err);
  EXPECT_EQ(err.Text(),
            "error updating installation from staging; automatic rollback also failed (rename "
            "refused by the test). Your previous installation is preserved at " +
                backup + ", restore it with: mv \"" + backup + "\" \"" + install_ +
                "\" rename refused by the test");
  EXPECT_EQ(Read(backup + "/bin/tq"), Script("old"));

  // The preserved installation is never cleared with the staging folder.
  ASSERT_FALSE(fs_.MkdirAll(install_ + "/bin", 0755));
  ASSERT_FALSE(fs_.MkdirAll(install_ + "/.install", 0755));
  ASSERT_FALSE(fs_.WriteFile(exec_, Script("old"), 0755));
  err = Update();
  ASSERT_TRUE(err);
  EXPECT_EQ(err.Text().rfind("error creating staging area staging folder " + staging +
                                 " holds a previous installation at " + backup,
                             0),
            0u)
      << err;
  EXPECT_EQ(Read(backup + "/bin/tq"), Script("old"));
}

TEST_F(InstallTest, LeftoverStagingIsCleared) {
  const std::string staging = StagingDir(install_);
  ASSERT_FALSE(fs_.MkdirAll(staging + "/bin", 0755));
  ASSERT_FALSE(fs_.WriteFile(staging + "/stale.txt", "stale", 0644));
  ASSERT_FALSE(fs_.WriteFile(staging + "/bin/helper", "stale", 0755));
  ASSERT_FALSE(Update());
  EXPECT_FALSE(Exists(install_ + "/stale.txt"));
  EXPECT_FALSE(Exists(install_ + "/bin/helper"));
  EXPECT_EQ(Read(exec_), Script("new"));
}

TEST_F(InstallTest, SecondProcessHoldingTheLockStopsTheUpdate) {
  ASSERT_FALSE(fs_.MkdirAll(install_ + "/.install/.trash", 0755));
  int ready[2], release[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(release), 0);
  const std::string lock = LockPath(install_);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(release[1]);
    int fd = ::open(lock.c_str(), O_RDWR | O_CREAT, 0600);
    char c = (fd >= 0 && ::flock(fd, LOCK_EX) == 0) ? 'y' : 'n';
    (void)!::write(ready[1], &c, 1);
    (void)!::read(release[0], &c, 1);  // holds the lock until the parent lets go
    ::_exit(0);
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');

  Error err = Update();
  ::close(release[1]);
  int status = 0;
  ::waitpid(child, &status, 0);
  for (int fd : {ready[0], ready[1], release[0]}) ::close(fd);

  ASSERT_TRUE(err);
  EXPECT_EQ(err.Text(), "another tqp update is already running (lock file: " + lock + ")");
  EXPECT_EQ(Read(exec_), Script("old"));
  EXPECT_TRUE(Exists(install_ + "/.install/.trash"));  // not even the trash is touched
  EXPECT_EQ(server_.Requests("/release/1.53.0/linux/amd64/tq"), 0);
}

TEST_F(InstallTest, RestorePutsTheBackupBack) {
  Error err = Restore(fs_, exec_);
  ASSERT_TRUE(err);
  EXPECT_EQ(err.Text(), "there is nothing to restore to. Has something been changed?");

  ASSERT_FALSE(Update());
  ASSERT_FALSE(Restore(fs_, exec_));
  EXPECT_EQ(Read(exec_), Script("old"));
  EXPECT_EQ(Read(install_ + "/.install/.trash/bin/tq"), Script("new"));
  EXPECT_FALSE(Exists(StagingDir(install_)));

  err = Restore(fs_, exec_);
  ASSERT_TRUE(err);
  EXPECT_EQ(err.Text(), "there is nothing to restore to. Has something been changed?");

  // The next update empties the trash.
  ASSERT_FALSE(Update());
  EXPECT_FALSE(Exists(install_ + "/.install/.trash"));
}

TEST_F(InstallTest, MalformedBackupIsNotRestored) {
  ASSERT_FALSE(fs_.MkdirAll(install_ + "/.install/.backup/bin", 0755));  // no marker inside
  Error err = Restore(fs_, exec_);
  ASSERT_TRUE(err);
  EXPECT_EQ(err.Text(), "backup dir is malformed");
  EXPECT_EQ(Read(exec_), Script("old"));
}

TEST_F(InstallTest, CredentialHelperScript) {
  auto path = WriteCredHelper(install_ + "/bin");
  ASSERT_TRUE(path.ok()) << path.error();
  EXPECT_EQ(*path, install_ + "/bin/docker-credential-tq");
  struct stat st {};
  ASSERT_EQ(::stat(path->c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0755u);
  EXPECT_EQ(Read(*path), CredHelperScript());

  // It runs the tq beside it with the container subcommand and its own arguments.
  ASSERT_FALSE(fs_.WriteFile(exec_, "#!/bin/sh\necho \"$@\"\n", 0755));
  const std::string out = dir_ / "out.txt";
  const std::string cmd = "env -u TQ " + *path + " get > " + out;
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  EXPECT_EQ(Read(out), "--no-user-output container docker-credential get\n");
}

}  // namespace
}  // namespace tq::components
