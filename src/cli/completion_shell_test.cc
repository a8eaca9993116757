// Runs the fish script in a real fish shell against the probe program; skipped without fish.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace tq::cli {
namespace {

std::string Shell(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0) out.append(buf.data(), n);
  pclose(pipe);
  return out;
}

class FishShell : public testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v fish >/dev/null 2>&1") != 0) GTEST_SKIP() << "fish not installed";
    char tmpl[] = "/tmp/cli_fish_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    std::filesystem::copy_file(CLI_COMPLETION_PROBE, dir_ + "/cliprobe");
    ASSERT_EQ(std::system((dir_ + "/cliprobe fish > " + dir_ + "/cliprobe.fish").c_str()), 0);
  }
  void TearDown() override {
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }
  std::string Complete(const std::string& line) {
    return Shell("PATH=" + dir_ + ":$PATH fish --no-config -c 'source " + dir_ +
                 "/cliprobe.fish; complete -C \"" + line + "\"' 2>/dev/null");
  }
  std::string dir_;
};

TEST_F(FishShell, AsksTheProgram) {
  EXPECT_EQ(Complete("cliprobe co"), "compute\tManage compute\nconfig\tManage configuration\n");
  EXPECT_EQ(Complete("cliprobe compute --zone "), "zone-a\tFirst\nzone-b\tSecond\n");
  EXPECT_EQ(Complete("cliprobe compute --z"), "--zone\tZone name.\n");
}

}  // namespace
}  // namespace tq::cli
