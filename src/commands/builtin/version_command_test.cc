#include "commands/builtin/version_command.h"

#include <gtest/gtest.h>

#include <sstream>

#include "framework/basic_dependencies.h"
#include "lib/clock/fake_clock.h"
#include "lib/fs/mem_file_system.h"

namespace tq::commands::builtin {
namespace {

struct Fixture {
  std::ostringstream out, err;
  lib::fs::MemFileSystem fs;
  lib::clock::FakeClock clock;
  framework::BasicDependencies deps{out, err, fs, clock};
};

BinaryInfo Info(ExtraBuildInfo extra = {}) {
  BinaryInfo info;
  info.version = *lib::semver::Parse("1.52.0");
  info.extra = std::move(extra);
  return info;
}

std::string RunVersion(Version& runner, Fixture& f) {
  auto result = runner.Run(framework::Context::Background(), &f.deps, {});
  EXPECT_TRUE(result.ok());
  return f.out.str();
}

TEST(VersionCommandTest, Lines) {
  struct Case {
    std::string name;
    std::string bin;
    bool semantic;
    ExtraBuildInfo extra;
    std::string want;
  };
  const Case cases[] = {
      {"product line", "tq", false, {}, "Tarvon Rozuz CLI 1.52.0 linux/amd64\n"},
      {"semantic only", "tq", true, {"main", "abc", "today"}, "1.52.0\n"},
      {"private build", "tqp", false, {}, "Tarvon.Rozuz Private CLI 1.52.0 linux/amd64\n"},
      {"only the build date",
       "tq",
       false,
       {"", "", "2026-12-17"},
       "Tarvon Rozuz CLI 1.52.0 linux/amd64\nBuild Date: \"2026-12-17\"\n"},
      {"all three",
       "tq",
       false,
       {"main", "0123abc", "yes"},
       "Tarvon Rozuz CLI 1.52.0 linux/amd64\nGit Branch: main\nGit Revision: 0123abc\n"
       "Build Date: \"yes\"\n"},
  };
  for (const Case& c : cases) {
    Fixture f;
    Version runner(Info(c.extra), c.bin, "linux", "amd64");
    runner.semantic = c.semantic;
    EXPECT_EQ(RunVersion(runner, f), c.want) << c.name;
  }
}

TEST(VersionCommandTest, SemanticFlag) {
  Fixture f;
  Version runner(Info(), "tq", "linux", "amd64");
  cli::FlagSet flags("version");
  ASSERT_TRUE(runner.BindFlags(flags, &f.deps).ok());
  cli::Flag* flag = flags.Lookup("semantic");
  ASSERT_NE(flag, nullptr);
  EXPECT_EQ(flag->usage, "Print semantic version only");
  ASSERT_TRUE(flags.Parse({"--semantic"}).ok());
  EXPECT_EQ(RunVersion(runner, f), "1.52.0\n");
}

}  // namespace
}  // namespace tq::commands::builtin
