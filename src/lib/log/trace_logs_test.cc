#include "lib/log/trace_logs.h"

#include <grpc/support/log.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <thread>

#include "lib/clock/fake_clock.h"
#include "lib/errors/os_errors.h"
#include "lib/fs/mem_file_system.h"
#include "lib/fs/path.h"
#include "lib/fs/real_file_system.h"
#include "lib/fs/test_dir.h"
#include "lib/gofmt/sprintf.h"
#include "lib/log/grpc_log.h"
#include "lib/log/test_writer.h"

namespace tq::lib::log {
namespace {

using namespace std::chrono_literals;
using std::chrono::sys_days;

// 2026-12-16 19:27:23.123 in the test zone (UTC+3).
const gofmt::WallTime kNow =
    sys_days{std::chrono::year{2026} / 12 / 16} + 16h + 27min + 23s + 123ms;
constexpr char kNewName[] = "2026-12-16T19-27-23.123-tq_compute_instance_list.txt";

std::vector<std::string> Names(fs::FileSystem& fs, const std::string& dir) {
  std::vector<std::string> names;
  auto entries = fs.ReadDir(dir);
  if (!entries.ok()) return names;
  for (const auto& e : *entries) names.push_back(e.name);
  return names;
}

class TraceLogsTest : public testing::Test {
 protected:
  void SetUp() override {
    UseTestZone();
    setenv("TMPDIR", "/tmp", 1);
    ASSERT_FALSE(mem_.MkdirAll("/tmp", 0777));
    ASSERT_FALSE(mem_.MkdirAll("/cfg", 0700));
    params_.config_dir = "/cfg";
    params_.args_file_name = {"compute", "instance", "list"};
    params_.stderr_stream = &warnings_;
    params_.clock = &clock_;
    params_.fs = &mem_;
    params_.keep_log_files = 30;
  }
  void TearDown() override { DiscardGRPCLog(); }

  void Touch(const std::string& path) {
    ASSERT_FALSE(mem_.MkdirAll(fs::Dir(path), 0700));
    ASSERT_FALSE(mem_.WriteFile(path, "old", 0600));
  }

  clock::FakeClock clock_{kNow};
  fs::MemFileSystem mem_;
  std::ostringstream warnings_;
  LoggerParams params_;
};

TEST_F(TraceLogsTest, FileNames) {
  EXPECT_EQ(TraceLogFileName(kNow, "tq", {"compute", "instance", "list"}), kNewName);
  const std::string bare = TraceLogFileName(kNow, "tq", {});
  EXPECT_EQ(bare, "2026-12-16T19-27-23.123-tq_.txt");
  EXPECT_TRUE(IsTraceLogFileName(bare));

  // 251 bytes before ".txt" stay; 252 become 185 bytes, "--" and the digest of the rest.
  const std::string at_limit = TraceLogFileName(kNow, "tq", {std::string(224, 'a')});
  EXPECT_EQ(at_limit, "2026-12-16T19-27-23.123-tq_" + std::string(224, 'a') + ".txt");
  const std::string cut = TraceLogFileName(kNow, "tq", {std::string(225, 'a')});
  EXPECT_EQ(cut, "2026-12-16T19-27-23.123-tq_" + std::string(158, 'a') +
                     "--6116c09f89718e829f69b7afb1d9d60c6973935d96b33213e4d28689fe108ee7.txt");
  EXPECT_EQ(cut.size(), 255u);
  EXPECT_TRUE(IsTraceLogFileName(cut));
  EXPECT_EQ(TraceLogFileName(kNow, "tq", std::vector<std::string>(100, "word")).size(), 255u);

  // Later runs of the same millisecond: a suffix after the words, inside the length limit.
  EXPECT_EQ(TraceLogFileName(kNow, "tq", {"compute", "instance", "list"}, 1), kNewName);
  EXPECT_EQ(TraceLogFileName(kNow, "tq", {"compute", "instance", "list"}, 2),
            "2026-12-16T19-27-23.123-tq_compute_instance_list-2.txt");
  EXPECT_EQ(TraceLogFileName(kNow, "tq", {}, 13), "2026-12-16T19-27-23.123-tq_-13.txt");
  const std::string cut_by_suffix = TraceLogFileName(kNow, "tq", {std::string(224, 'a')}, 2);
  EXPECT_EQ(cut_by_suffix.size(), 255u);
  EXPECT_NE(cut_by_suffix, TraceLogFileName(kNow, "tq", {std::string(224, 'a')}, 3));
  EXPECT_TRUE(IsTraceLogFileName(cut_by_suffix));

  struct {
    const char* name;
    bool want;
  } names[] = {
      {"2026-12-16T19-27-23.123-tq_x.txt", true},
      {"2000-01-01T00-00-00.000-a.txt", true},
      {"1999-12-31T23-59-59.999-tq_.txt", false},
      {"2026-12-16T19-27-23.123-.txt", false},
      {"2026-12-16T19-27-23.12-tq_.txt", false},
      {"2026-12-16T19-27-23.123-tq_.txt.bak", false},
      {"notes.txt", false},
      {"2026-12-16T19-27-23.123-a\nb.txt", false},
      {"2026-1X-16T19-27-23.123-tq_x.txt", false},
      {"2026-12-16 19-27-23.123-tq_x.txt", false},
  };
  for (const auto& c : names) EXPECT_EQ(IsTraceLogFileName(c.name), c.want) << c.name;
}

TEST_F(TraceLogsTest, RotationByCountLeavesRoomForTheNewFile) {
  ASSERT_FALSE(mem_.MkdirAll("/cfg/logs/2026-12-16T00-00-00.000-tq_dir.txt", 0700));
  Touch("/cfg/logs/notes.txt");
  for (int i = 0; i < 35; ++i) {
    Touch(gofmt::Sprintf("/cfg/logs/2026-12-16T10-%02d-00.000-tq_list.txt", i));
  }
  auto file = LogFile(&params_, "tq");
  ASSERT_TRUE(file.ok()) << file.error();
  EXPECT_EQ((*file)->Name(), std::string("/cfg/logs/") + kNewName);
  EXPECT_EQ(warnings_.str(), "");

  std::vector<std::string> names = Names(mem_, "/cfg/logs");
  std::vector<std::string> want = {"2026-12-16T00-00-00.000-tq_dir.txt"};
  for (int i = 6; i < 35; ++i) {
    want.push_back(gofmt::Sprintf("2026-12-16T10-%02d-00.000-tq_list.txt", i));
  }
  want.push_back(kNewName);
  want.push_back("notes.txt");
  EXPECT_EQ(names, want);  // 29 old trace files and the new one
}

TEST_F(TraceLogsTest, CountLimits) {
  struct {
    int keep;
    int written_back;
    size_t left;
  } cases[] = {{0, 100, 7}, {-3, 100, 7}, {5, 5, 4}, {1, 1, 0}};
  for (const auto& c : cases) {
    ASSERT_FALSE(mem_.RemoveAll("/cfg/logs"));
    for (int i = 0; i < 7; ++i)
      Touch(gofmt::Sprintf("/cfg/logs/2026-12-1%dT00-00-00.000-tq_.txt", i));
    params_.keep_log_files = c.keep;
    EXPECT_FALSE(RotateLogs(&params_, "/cfg/logs"));
    EXPECT_EQ(params_.keep_log_files, c.written_back);
    const auto left = Names(mem_, "/cfg/logs");
    EXPECT_EQ(left.size(), c.left) << c.keep;
    if (!left.empty()) {
      EXPECT_EQ(left.back(), "2026-12-16T00-00-00.000-tq_.txt");
    }
  }
  EXPECT_EQ(params_.keep_log_days, 30);
}

TEST(KeepLogFilesFromEnvTest, Values) {
  struct {
    const char* value;
    int want;
  } cases[] = {
      {nullptr, 30},
      {"", 30},
      {"abc", 30},
      {" 5", 30},
      {"5 ", 30},
      {"5", 5},
      {"+7", 7},
      {"0", 0},
      {"-3", -3},
      {"++1", 30},
      {"+-1", 30},
      {"1", 1},
      {"0x10", 30},
      {"99999999999", 2147483647},
      {"99999999999999999999", 30},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(KeepLogFilesFromEnv(c.value), c.want) << (c.value ? c.value : "unset");
  }
}

TEST_F(TraceLogsTest, RotationByAgeReadsTheStamp) {
  Touch("/cfg/logs/2026-11-15T19-27-23.122-tq_old.txt");    // 31 days and a moment
  Touch("/cfg/logs/2026-11-16T19-27-23.122-tq_older.txt");  // just past the cut-off
  Touch("/cfg/logs/2026-11-16T19-27-23.123-tq_edge.txt");   // exactly the cut-off stamp
  Touch("/cfg/logs/2026-11-20T00-00-00.000-tq_new.txt");
  Touch("/cfg/logs/2001-01-01-notes.txt");
  EXPECT_FALSE(RotateLogs(&params_, "/cfg/logs"));
  EXPECT_EQ(Names(mem_, "/cfg/logs"),
            (std::vector<std::string>{"2001-01-01-notes.txt", "2026-11-16T19-27-23.123-tq_edge.txt",
                                      "2026-11-20T00-00-00.000-tq_new.txt"}));

  params_.keep_log_days = 2;
  clock_.Advance(24h * 3);
  EXPECT_FALSE(RotateLogs(&params_, "/cfg/logs"));
  EXPECT_EQ(Names(mem_, "/cfg/logs"), (std::vector<std::string>{"2001-01-01-notes.txt"}));

  // A missing folder is an empty one.
  EXPECT_FALSE(RotateLogs(&params_, "/cfg/none"));
}

TEST_F(TraceLogsTest, RemovalFailuresAreWarningsOnly) {
  Touch("/cfg/logs/2026-01-01T00-00-00.000-tq_a.txt");
  Touch("/cfg/logs/2026-01-02T00-00-00.000-tq_b.txt");
  Touch("/cfg/logs/2026-01-03T00-00-00.000-tq_c.txt");
  mem_.SetFailure("remove", "/cfg/logs/2026-01-01T00-00-00.000-tq_a.txt", EACCES);
  // Removed by another run meanwhile: not an error.
  mem_.SetFailure("remove", "/cfg/logs/2026-01-02T00-00-00.000-tq_b.txt", ENOENT);
  auto file = LogFile(&params_, "tq");
  ASSERT_TRUE(file.ok());
  EXPECT_EQ(warnings_.str(),
            "WARN: unable to rotate logs: remove /cfg/logs/2026-01-01T00-00-00.000-tq_a.txt: "
            "permission denied");
  // Every marked file was tried.
  EXPECT_EQ(Names(mem_, "/cfg/logs"),
            (std::vector<std::string>{"2026-01-01T00-00-00.000-tq_a.txt",
                                      "2026-01-02T00-00-00.000-tq_b.txt", kNewName}));
}

TEST_F(TraceLogsTest, TracePathSkipsRotation) {
  Touch("/cfg/other/2020-01-01T00-00-00.000-tq_.txt");
  params_.trace_path = "/cfg/other/deep/my.log";
  auto file = LogFile(&params_, "tq");
  ASSERT_TRUE(file.ok());
  EXPECT_EQ((*file)->Name(), "/cfg/other/deep/my.log");
  EXPECT_EQ(Names(mem_, "/cfg/other"),
            (std::vector<std::string>{"2020-01-01T00-00-00.000-tq_.txt", "deep"}));

  // With LogDir the files go there instead of <config>/logs.
  params_.trace_path.clear();
  params_.log_dir = "/var/tq";
  file = LogFile(&params_, "tq");
  ASSERT_TRUE(file.ok());
  EXPECT_EQ((*file)->Name(), std::string("/var/tq/") + kNewName);
}

TEST_F(TraceLogsTest, FallbackToATemporaryFolder) {
  // The folder cannot be made: silent move to the temporary folder.
  mem_.SetFailure("mkdir", "/cfg/logs", EACCES);
  auto file = LogFile(&params_, "tq");
  ASSERT_TRUE(file.ok()) << file.error();
  const std::string dir = fs::Dir((*file)->Name());
  EXPECT_EQ(fs::Base((*file)->Name()), kNewName);
  EXPECT_EQ(fs::Dir(dir), "/tmp");
  EXPECT_TRUE(std::string_view(fs::Base(dir)).starts_with("tq_logs"));
  EXPECT_EQ(fs::Base(dir).size(), std::string("tq_logs").size() + 9);
  EXPECT_EQ(mem_.Stat(dir)->mode & fs::kModePerm, 0700u);
  EXPECT_EQ(warnings_.str(), "");

  // The file cannot be opened: a warning, then the temporary folder.
  mem_.SetFailure("mkdir", "/cfg/logs", 0);
  mem_.SetFailure("open", std::string("/cfg/logs/") + kNewName, EACCES);
  file = LogFile(&params_, "tq");
  ASSERT_TRUE(file.ok());
  EXPECT_EQ(warnings_.str(), std::string("WARN: unable to write trace log to file \"/cfg/logs/") +
                                 kNewName + "\": open /cfg/logs/" + kNewName +
                                 ": permission denied");
  EXPECT_EQ(fs::Dir(fs::Dir((*file)->Name())), "/tmp");

  // Not even the temporary folder works: the error is returned.
  mem_.SetFailure("mkdir", "/tmp/*", EROFS);
  file = LogFile(&params_, "tq");
  ASSERT_FALSE(file.ok());
  EXPECT_TRUE(std::string_view(file.error().Text()).starts_with("mkdir /tmp/tq_logs"))
      << file.error();
}

TEST_F(TraceLogsTest, ModesOnDisk) {
  fs::TestDir tmp;
  fs::RealFileSystem real;
  fs::Umask umask(022);
  params_.fs = &real;
  params_.config_dir = tmp.path();
  const std::string path = tmp.path() + "/logs/" + kNewName;
  auto file = LogFile(&params_, "tq");
  ASSERT_TRUE(file.ok()) << file.error();
  struct stat st;
  ASSERT_EQ(::stat((tmp.path() + "/logs").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Runs started in the same millisecond each keep a whole file of their own.
TEST_F(TraceLogsTest, RunsOfTheSameMillisecondNeverShareAFile) {
  fs::TestDir tmp;
  fs::RealFileSystem real;
  params_.fs = &real;
  params_.config_dir = tmp.path();
  params_.keep_log_files = 1000;
  const std::string logs = tmp.path() + "/logs";
  ASSERT_FALSE(real.MkdirAll(logs, 0700));
  // A file left by an earlier run of that millisecond is neither truncated nor reused.
  ASSERT_FALSE(real.WriteFile(logs + "/" + kNewName, "earlier run\n", 0600));

  constexpr int kRuns = 16;
  std::vector<std::string> names(kRuns);
  {
    std::vector<std::thread> runs;
    for (int i = 0; i < kRuns; ++i) {
      runs.emplace_back([&, i] {
        LoggerParams params = params_;
        params.stderr_stream = nullptr;
        auto file = LogFile(&params, "tq");
        ASSERT_TRUE(file.ok()) << file.error();
        names[i] = (*file)->Name();
        for (int line = 0; line < 50; ++line) {
          ASSERT_FALSE((*file)->Write(gofmt::Sprintf("run %d line %d\n", i, line)));
        }
        ASSERT_FALSE((*file)->Close());
      });
    }
    for (auto& run : runs) run.join();
  }
  EXPECT_EQ(*real.ReadFile(logs + "/" + kNewName), "earlier run\n");
  std::vector<std::string> want_names = {kNewName};
  for (int n = 2; n <= kRuns + 1; ++n) {
    want_names.push_back(gofmt::Sprintf("2026-12-16T19-27-23.123-tq_compute_instance_list-%d.txt", n));
  }
  std::sort(want_names.begin(), want_names.end());
  EXPECT_EQ(Names(real, logs), want_names);
  for (int i = 0; i < kRuns; ++i) {
    std::string want;
    for (int line = 0; line < 50; ++line) want += gofmt::Sprintf("run %d line %d\n", i, line);
    EXPECT_EQ(*real.ReadFile(names[i]), want) << names[i];
    EXPECT_TRUE(IsTraceLogFileName(fs::Base(names[i]))) << names[i];
  }

  // A link planted under the next free name is not followed: that name is skipped.
  const std::string outside = tmp.path() + "/outside";
  ASSERT_FALSE(real.WriteFile(outside, "keep", 0600));
  const std::string next =
      logs + "/" + TraceLogFileName(kNow, "tq", params_.args_file_name, kRuns + 2);
  ASSERT_EQ(::symlink(outside.c_str(), next.c_str()), 0);
  auto file = LogFile(&params_, "tq");
  ASSERT_TRUE(file.ok()) << file.error();
  EXPECT_EQ((*file)->Name(),
            logs + "/" + TraceLogFileName(kNow, "tq", params_.args_file_name, kRuns + 3));
  EXPECT_EQ(*real.ReadFile(outside), "keep");
}

// The file a trace path names is that file: a second run starts it afresh.
TEST_F(TraceLogsTest, TracePathIsTruncated) {
  ASSERT_FALSE(mem_.MkdirAll("/cfg/other", 0700));
  ASSERT_FALSE(mem_.WriteFile("/cfg/other/my.log", "previous run", 0600));
  params_.trace_path = "/cfg/other/my.log";
  auto file = LogFile(&params_, "tq");
  ASSERT_TRUE(file.ok()) << file.error();
  EXPECT_EQ((*file)->Name(), "/cfg/other/my.log");
  EXPECT_EQ(*mem_.ReadFile("/cfg/other/my.log"), "");
}

TEST_F(TraceLogsTest, LoggersOverTheFileAndTheConsole) {
  auto file = LogFile(&params_, "tq");
  ASSERT_TRUE(file.ok());
  const std::string path = (*file)->Name();
  auto console = std::make_shared<StringWriter>();

  // Without debugging only the file gets entries, and gRPC's log goes there too.
  Logger log = NewLogger(params_, console, *file);
  log.Debug("Loading config file", {String("path", "/cfg/config.yaml")});
  log.Named("x").Warn("second", {Int("n", 1), Duration("d", 3ms)});
  gpr_log(GPR_INFO, "grpc says %d", 1);
  EXPECT_EQ(*mem_.ReadFile(path),
            "19:27:23.123000\tLoading config file\t{\"path\": \"/cfg/config.yaml\"}\n"
            "19:27:23.123000\tx\tsecond\t{\"n\": 1, \"d\": 3000000}\n"
            "19:27:23.123000\tgrpc\tgrpc says 1\n");
  EXPECT_EQ(console->Text(), "");

  // Closing the file first points gRPC's log away from it.
  EXPECT_FALSE(CloseLogFile(*file));
  gpr_log(GPR_ERROR, "after close");
  EXPECT_FALSE(GRPCLogVerbose(0));
  log.Debug("after close");  // the write fails quietly
  EXPECT_EQ(console->Text(), "");
}

TEST_F(TraceLogsTest, DebugSwitches) {
  struct {
    bool debug;
    bool debug_grpc;
    const char* file_gets;
    const char* console_gets;
  } cases[] = {
      {false, false, "19:27:23.123000\tentry\n19:27:23.123000\tgrpc\tg\n", ""},
      {true, false, "19:27:23.123000\tgrpc\tg\n", "19:27:23.123000\tentry\n"},
      {true, true, "", "19:27:23.123000\tentry\n19:27:23.123000\tgrpc\tg\n"},
  };
  for (const auto& c : cases) {
    params_.debug = c.debug;
    params_.debug_grpc = c.debug_grpc;
    auto file = LogFile(&params_, "tq");
    ASSERT_TRUE(file.ok());
    auto console = std::make_shared<StringWriter>();
    Logger log = NewLogger(params_, console, *file);
    log.Debug("entry");
    gpr_log(GPR_INFO, "g");
    EXPECT_EQ(*mem_.ReadFile((*file)->Name()), c.file_gets) << c.debug << c.debug_grpc;
    EXPECT_EQ(console->Text(), c.console_gets) << c.debug << c.debug_grpc;
    EXPECT_FALSE(CloseLogFile(*file));
  }
}

TEST_F(TraceLogsTest, StructuredOutputAndTimeLayout) {
  auto target = std::make_shared<StringWriter>();
  params_.enable_structured_log_output = true;
  CreateLogger(params_, target).Named("grpc").Debug("m", {Bool("ok", true)});
  params_.enable_structured_log_output = false;
  params_.trace_log_time_layout = "2006-01-02 15:04:05";
  CreateLogger(params_, target).Debug("m", {Time("at", kNow)});
  EXPECT_EQ(target->Text(),
            "{\"time\":\"19:27:23.123000\",\"name\":\"grpc\",\"message\":\"m\",\"ok\":true}\n"
            "2026-12-16 19:27:23\tm\t{\"at\": \"2026-12-16 19:27:23\"}\n");
}

}  // namespace
}  // namespace tq::lib::log
