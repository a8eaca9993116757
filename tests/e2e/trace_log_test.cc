// The built tq against the fakes: the run's trace log (private files in a private folder, no
// credential in the clear) and the instance-metadata look-up of the folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e_util.h"
#include "fake_imds.h"

namespace {

using tq::e2e::FakeImds;

namespace fs = std::filesystem;
using tq::e2e::Outcome;
using tq::e2e::ReadFile;
using tq::e2e::TempDir;

// An IAM token of the platform's shape.
constexpr char kToken[] = "q5.4qTnWm8Kx.AbCdEfGhIjKlMnOpQrStUvWxYz0123456789_-AbCdEfGhIjKl";

Outcome RunTq(const std::vector<std::string>& args,
              const std::map<std::string, std::string>& vars) {
  std::vector<std::string> env = {"PATH=/usr/bin:/bin"};
  for (const auto& [k, v] : vars) env.push_back(k + "=" + v);
  std::vector<std::string> argv = {TQ_BIN};
  argv.insert(argv.end(), args.begin(), args.end());
  return tq::e2e::Spawn(argv, env);
}

unsigned Mode(const fs::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

TEST(TraceLogE2E, FilesArePrivateAndHoldNoToken) {
  TempDir home;
  const std::map<std::string, std::string> vars = {
      {"HOME", home.path()}, {"TQ_IAM_TOKEN", kToken}, {"TQ_METADATA_ADDR", "127.0.0.1:1"}};
  // A plain run, a --debug run, and a failing one.
  Outcome a = RunTq({"version"}, vars);
  EXPECT_EQ(a.code, 0) << a.err;
  Outcome b = RunTq({"--debug", "version"}, vars);
  EXPECT_EQ(b.code, 0) << b.err;
  EXPECT_NE(b.err.find("Active profile resolved"), std::string::npos) << b.err;
  Outcome c = RunTq({"compute", "foo"}, vars);
  EXPECT_EQ(c.code, 1);
  EXPECT_EQ(c.err.find(kToken), std::string::npos);

  const fs::path logs = fs::path(home.path()) / ".config/tarvon-rozuz/logs";
  EXPECT_EQ(Mode(logs), 0700u);
  int files = 0;
  for (const auto& entry : fs::directory_iterator(logs)) {
    ++files;
    SCOPED_TRACE(entry.path().string());
    EXPECT_EQ(Mode(entry.path()), 0600u);
    const std::string text = ReadFile(entry.path());
    EXPECT_EQ(text.find(kToken), std::string::npos) << text;
    EXPECT_EQ(text.find(std::string(kToken).substr(20)), std::string::npos) << text;
  }
  EXPECT_EQ(files, 3);
}

TEST(TraceLogE2E, MirroredLinesAndExplicitPath) {
  TempDir home;
  const std::string trace = home.path() + "/trace.txt";
  Outcome got = RunTq({"--trace-log", trace, "version"},
                      {{"HOME", home.path()}, {"TQ_METADATA_ADDR", "127.0.0.1:1"}});
  ASSERT_EQ(got.code, 0) << got.err;
  EXPECT_EQ(Mode(trace), 0600u);
  const std::string text = ReadFile(trace);
  EXPECT_NE(text.find("out> " + got.out), std::string::npos) << text;
  // Nothing was rotated or written to the default folder.
  EXPECT_FALSE(fs::exists(fs::path(home.path()) / ".config/tarvon-rozuz/logs"));
}

// The folder look-up itself is covered at container level; commands that never read the
// folder id must not reach the metadata service at all.
TEST(TraceLogE2E, VersionNeverAsksTheMetadataService) {
  FakeImds imds(std::map<std::string, std::string>{{"folder-id", "tf1metafolder\n"}});
  TempDir home;
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--debug", "version"}, {"completion", "bash"}}) {
    Outcome got = RunTq(args, {{"HOME", home.path()}, {"TQ_METADATA_ADDR", imds.address()}});
    ASSERT_EQ(got.code, 0) << got.err;
    EXPECT_EQ(got.err.find("metadata service"), std::string::npos) << got.err;
  }
  EXPECT_EQ(imds.hits(), 0);
}

}  // namespace
