// Runs the built tq with a temporary HOME and compares its standard output, standard error
// and exit code. Golden files live in testdata/; TQ_UPDATE_GOLDEN=1 rewrites them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_util.h"

namespace {

namespace fs = std::filesystem;
using tq::e2e::Outcome;
using tq::e2e::ReadFile;
using TempHome = tq::e2e::TempDir;

// Runs `argv` with exactly the variables in `vars` (a variable mapped to nullopt is left out).
Outcome Spawn(const std::vector<std::string>& argv,
              const std::map<std::string, std::optional<std::string>>& vars) {
  std::vector<std::string> env;
  for (const auto& [name, value] : vars) {
    if (value) env.push_back(name + "=" + *value);
  }
  return tq::e2e::Spawn(argv, env);
}

// tq with a fresh HOME and no other variables but PATH, and the instance-metadata service at a
// closed loopback port so that no test reaches past this host.
Outcome RunTq(const std::vector<std::string>& args, const std::string& home) {
  std::vector<std::string> argv = {TQ_BIN};
  argv.insert(argv.end(), args.begin(), args.end());
  return Spawn(argv,
               {{"HOME", home}, {"PATH", "/usr/bin:/bin"}, {"TQ_METADATA_ADDR", "127.0.0.1:1"}});
}

// The golden text, or the new text written when TQ_UPDATE_GOLDEN is set.
std::string Golden(const std::string& name, const std::string& got) {
  const fs::path path = fs::path(TQ_E2E_TESTDATA) / name;
  if (const char* update = std::getenv("TQ_UPDATE_GOLDEN"); update != nullptr && *update) {
    std::ofstream(path, std::ios::binary) << got;
  }
  return ReadFile(path);
}

constexpr char kVersionLine[] = "Tarvon Rozuz CLI 1.52.0 linux/amd64\n";

TEST(E2ETest, Commands) {
  struct Case {
    std::string name;
    std::vector<std::string> args;
    int code;
    std::string out;  // "@file" names a golden file
    std::string err;
  };
  const Case cases[] = {
      {"version", {"version"}, 0, kVersionLine, ""},
      {"--version", {"--version"}, 0, kVersionLine, ""},
      {"version --semantic", {"version", "--semantic"}, 0, "1.52.0\n", ""},
      {"syntax 1",
       {"--syntax", "1", "compute", "instance", "list"},
       1,
       "",
       "ERROR: this binary only supports CLI syntax 2. For legacy syntax use the main tq CLI.\n"},
      {"syntax 3", {"--syntax", "3", "compute"}, 1, "", "ERROR: --syntax must be 1 or 2\n"},
      {"unknown command",
       {"vpc", "foo"},
       1,
       "",
       "ERROR: execute command: Unknown command 'foo'\nSee 'tq vpc -h' for help and "
       "examples.\n"},
      {"routing failure",
       {"compute", "--config"},
       1,
       "",
       "ERROR: initialize failed: parse global flags: flag needs an argument: --config\n\n"},
      {"--help", {"--help"}, 0, "@help.golden", ""},
      {"compute --help", {"compute", "--help"}, 0, "@compute_help.golden", ""},
      // The help command adds the global flags that the help flag leaves out.
      {"help compute", {"help", "compute"}, 0, "@help_compute.golden", ""},
  };
  for (const Case& c : cases) {
    TempHome home;
    Outcome got = RunTq(c.args, home.path());
    EXPECT_EQ(got.code, c.code) << c.name << "\n" << got.err;
    const std::string want_out = c.out.starts_with("@") ? Golden(c.out.substr(1), got.out) : c.out;
    EXPECT_EQ(got.out, want_out) << c.name;
    EXPECT_EQ(got.err, c.err) << c.name;
  }
}

TEST(E2ETest, ConfiguredCommandTreeVersion) {
  TempHome home;
  fs::create_directories(fs::path(home.path()) / ".config/tarvon-rozuz");
  std::ofstream(fs::path(home.path()) / ".config/tarvon-rozuz/config.yaml")
      << "services:\n  compute:\n    version: v1\n";
  // The version word goes in after the service word; this build has no v1 tree of compute, so
  // the words reach the compute root, which asks for a command.
  Outcome got = RunTq({"compute", "instance", "list"}, home.path());
  EXPECT_EQ(got.code, 1);
  EXPECT_EQ(got.out, "");
  EXPECT_EQ(got.err,
            "ERROR: execute command: run command: command name argument expected\nUsage:\n  tq "
            "compute <group|command> [optional flags]\n\nFor detailed information on this "
            "command and its flags, run:\n  tq compute --help\n");
}

TEST(E2ETest, EmptyHomeFallsBackToTheAccount) {
  if (::getpwuid(::getuid()) == nullptr) GTEST_SKIP() << "the account has no home folder";
  Outcome got = RunTq({"version"}, "");
  EXPECT_EQ(got.code, 0) << got.err;
  EXPECT_EQ(got.out, kVersionLine);
}

// A user id without an account record, so that no home folder can be found.
std::optional<uid_t> UnknownUid() {
  for (uid_t uid = 54321; uid < 54400; ++uid) {
    if (::getpwuid(uid) == nullptr) return uid;
  }
  return std::nullopt;
}

TEST(E2ETest, NoHomeFolder) {
  std::vector<std::string> prefix;
  uid_t uid = ::getuid();
  if (::getpwuid(uid) != nullptr) {
    std::optional<uid_t> unknown = UnknownUid();
    if (::geteuid() != 0 || !unknown || !fs::exists("/usr/bin/setpriv")) {
      GTEST_SKIP() << "needs root and setpriv to run without an account record";
    }
    uid = *unknown;
    prefix = {"/usr/bin/setpriv", "--reuid=" + std::to_string(uid),
              "--regid=" + std::to_string(uid), "--clear-groups"};
  }
  const std::string cause =
      "create public environment: user home dir: $HOME is not defined; "
      "user: unknown userid " +
      std::to_string(uid);
  struct Case {
    std::vector<std::string> args;
    std::optional<std::string> home;
    std::string out;
  };
  const Case cases[] = {
      {{"version"}, "", "ERROR: initialize failed: " + cause + "\n"},
      {{"version"}, std::nullopt, "ERROR: initialize failed: " + cause + "\n"},
      // "--agent" only counts as the first argument.
      {{"version", "--agent"}, "", "ERROR: initialize failed: " + cause + "\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv = prefix;
    argv.push_back(TQ_BIN);
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    Outcome got = Spawn(argv, {{"HOME", c.home}, {"PATH", "/usr/bin:/bin"}});
    EXPECT_EQ(got.code, 1);
    EXPECT_EQ(got.out, c.out);
    EXPECT_EQ(got.err, "");
  }
}

}  // namespace
