#include "commands/compute/ssh/ssh_runner.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "lib/fs/mem_file_system.h"
#include "lib/fs/real_file_system.h"
#include "lib/fs/test_dir.h"

namespace tq::commands::compute::ssh {
namespace {

using Args = std::vector<std::string>;

const char kKeyTypes[] = "PubkeyAcceptedKeyTypes=+ssh-rsa-cert-v01@openssh.com";

TEST(SshRunner, ArgumentLists) {
  struct Case {
    std::string name;
    std::string username;
    std::string home;
    bool home_is_file;  // ".ssh" cannot be created
    Args extra;
    Args want;
  };
  const Case cases[] = {
      {"user and home",
       "ops",
       "/home/a",
       false,
       {"uptime", "-a b"},
       {"-o", "UserKnownHostsFile=/home/a/.ssh/tq_known_hosts", "-o", "HostKeyAlias=compute.inst1",
        "-o", "StrictHostKeyChecking=accept-new", "-o", "IdentitiesOnly=yes", "-o", kKeyTypes, "-i",
        "/tmp/k", "--", "ops@10.0.0.5", "uptime", "-a b"}},
      {"no user",
       "",
       "/home/a",
       false,
       {},
       {"-o", "UserKnownHostsFile=/home/a/.ssh/tq_known_hosts", "-o", "HostKeyAlias=compute.inst1",
        "-o", "StrictHostKeyChecking=accept-new", "-o", "IdentitiesOnly=yes", "-o", kKeyTypes, "-i",
        "/tmp/k", "--", "10.0.0.5"}},
      {"no home",
       "ops",
       "",
       false,
       {},
       {"-o", "HostKeyAlias=compute.inst1", "-o", "StrictHostKeyChecking=accept-new", "-o",
        "IdentitiesOnly=yes", "-o", kKeyTypes, "-i", "/tmp/k", "--", "ops@10.0.0.5"}},
      {".ssh cannot be created",
       "ops",
       "/home/a",
       true,
       {},
       {"-o", "HostKeyAlias=compute.inst1", "-o", "StrictHostKeyChecking=accept-new", "-o",
        "IdentitiesOnly=yes", "-o", kKeyTypes, "-i", "/tmp/k", "--", "ops@10.0.0.5"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lib::fs::MemFileSystem fs;
    if (c.home_is_file) {
      ASSERT_FALSE(fs.MkdirAll("/home", 0755));
      ASSERT_FALSE(fs.WriteFile("/home/a", "", 0644));
    }
    SshRunner runner{"inst1", "/tmp/k", c.username, "10.0.0.5"};
    EXPECT_EQ(runner.GenSSHArgs(c.extra, fs, c.home), c.want) << c.name;
    if (!c.home.empty() && !c.home_is_file) {
      lib::errors::Result<lib::fs::FileInfo> info = fs.Stat("/home/a/.ssh");
      ASSERT_TRUE(info.ok()) << c.name;
      EXPECT_EQ(info->mode & 0777, 0700u) << c.name;
    }
  }
}

// A user name from the platform that looks like an option stays the destination.
TEST(SshRunner, HostileUserNameIsNoOption) {
  lib::fs::MemFileSystem fs;
  SshRunner runner{"inst1", "/tmp/k", "-oProxyCommand=touch /tmp/x", "10.0.0.5"};
  Args args = runner.GenSSHArgs({"uptime"}, fs, "");
  ASSERT_GE(args.size(), 3u);
  EXPECT_EQ(args[args.size() - 3], "--");
  EXPECT_EQ(args[args.size() - 2], "-oProxyCommand=touch /tmp/x@10.0.0.5");
}

// ssh -G prints the configuration the arguments make, without connecting.
TEST(SshRunner, SshAcceptsTheList) {
  if (::access("/usr/bin/ssh", X_OK) != 0) GTEST_SKIP() << "ssh is not installed";
  lib::fs::TestDir home;
  lib::fs::RealFileSystem fs;
  ASSERT_FALSE(fs.WriteFile(home / "my key", "", 0600));  // ssh drops a missing identity
  SshRunner runner{"in71abc", home / "my key", "ops", "127.0.0.1"};
  Args args = {"/usr/bin/ssh", "-F", "/dev/null", "-G"};
  for (const std::string& a : runner.GenSSHArgs({"echo", "hi"}, fs, home.path())) {
    args.push_back(a);
  }
  const std::string out_path = home.path() + "/out";
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  char* envp[] = {nullptr};
  ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp), 0);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::ifstream in(out_path);
  std::ostringstream text;
  text << in.rdbuf();
  const std::string config = text.str();
  for (const std::string& line : std::vector<std::string>{
           "user ops\n", "hostname 127.0.0.1\n", "hostkeyalias compute.in71abc\n",
           "stricthostkeychecking accept-new\n", "identitiesonly yes\n",
           "identityfile " + home.path() + "/my key\n",
           "userknownhostsfile " + home.path() + "/.ssh/tq_known_hosts\n"}) {
    EXPECT_NE(config.find(line), std::string::npos) << line << "\n" << config;
  }
  EXPECT_NE(config.find("ssh-rsa-cert-v01@openssh.com"), std::string::npos);
}

}  // namespace
}  // namespace tq::commands::compute::ssh
