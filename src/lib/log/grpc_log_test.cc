#include "lib/log/grpc_log.h"

#include <google/protobuf/stubs/logging.h>
#include <grpc/support/log.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "lib/clock/fake_clock.h"
#include "lib/log/core.h"
#include "lib/log/encoder.h"
#include "lib/log/test_writer.h"

namespace tq::lib::log {
namespace {

using namespace std::chrono_literals;

const gofmt::WallTime kNow =
    std::chrono::sys_days{std::chrono::year{2026} / 12 / 16} + 16h + 27min + 23s + 48215us;

class GrpcLogTest : public testing::Test {
 protected:
  void SetUp() override { UseTestZone(); }
  void TearDown() override { DiscardGRPCLog(); }

  Logger At(Level level) {
    EncoderConfig c;
    c.message_key = "message";
    c.time_key = "time";
    c.name_key = "name";
    c.level_key = "level";
    c.level_form = CapitalLevelForm;
    c.time_form = LayoutTimeForm("15:04:05.000000");
    c.console_separator = "\t";
    return Logger(NewCore(NewConsoleEncoder(c), out_, level)).WithClock(&clock_);
  }

  clock::FakeClock clock_{kNow};
  std::shared_ptr<StringWriter> out_ = std::make_shared<StringWriter>();
};

TEST_F(GrpcLogTest, SilentLoggerKeepsTheLibrariesQuiet) {
  ReplaceGlobals(Logger());
  testing::internal::CaptureStderr();
  gpr_log(GPR_ERROR, "an error %d", 1);
  gpr_log(GPR_INFO, "info");
  GOOGLE_LOG(WARNING) << "protobuf warning";
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_FALSE(GRPCLogVerbose(0));
  EXPECT_FALSE(Global().Enabled(Level::kFatal));
}

TEST_F(GrpcLogTest, DebugLoggerGetsEverything) {
  RedirectGRPCLog(At(Level::kDebug));
  EXPECT_TRUE(GRPCLogVerbose(0));
  EXPECT_TRUE(GRPCLogVerbose(99));
  gpr_log(GPR_INFO, "connecting to %s:%d", "127.0.0.1", 443);
  gpr_log(GPR_DEBUG, "debug");
  gpr_log(GPR_ERROR, "failed");
  GOOGLE_LOG(WARNING) << "protobuf says";
  EXPECT_EQ(out_->Text(),
            "19:27:23.048215\tDEBUG\tgrpc\tconnecting to 127.0.0.1:443\n"
            "19:27:23.048215\tDEBUG\tgrpc\tdebug\n"
            "19:27:23.048215\tERROR\tgrpc\tfailed\n"
            "19:27:23.048215\tWARN\tprotobuf\tprotobuf says\n");
}

TEST_F(GrpcLogTest, WarningLoggerDropsInfo) {
  RedirectGRPCLog(At(Level::kWarn).Named("tq"));
  EXPECT_FALSE(GRPCLogVerbose(0));
  gpr_log(GPR_INFO, "dropped");
  gpr_log(GPR_ERROR, "kept");
  EXPECT_EQ(out_->Text(), "19:27:23.048215\tERROR\ttq.grpc\tkept\n");
}

TEST_F(GrpcLogTest, ReleaseSwitchesToDiscardOnlyForItsOwner) {
  int owner = 0;
  int other = 0;
  RedirectGRPCLog(At(Level::kDebug), &owner);
  ReleaseGRPCLog(&other);  // an older run closing its file: no effect
  gpr_log(GPR_ERROR, "still routed");
  ReleaseGRPCLog(&owner);
  gpr_log(GPR_ERROR, "after close");
  EXPECT_FALSE(GRPCLogVerbose(0));
  EXPECT_EQ(out_->Text(), "19:27:23.048215\tERROR\tgrpc\tstill routed\n");
}

TEST_F(GrpcLogTest, RedirectWhileLibraryThreadsLog) {
  std::atomic<bool> stop{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      while (!stop) gpr_log(GPR_ERROR, "tick");
    });
  }
  for (int i = 0; i < 50; ++i) {
    RedirectGRPCLog(i % 2 == 0 ? At(Level::kDebug) : Logger());
  }
  DiscardGRPCLog();
  const std::string before = out_->Text();
  gpr_log(GPR_ERROR, "tick");
  stop = true;
  for (auto& th : threads) th.join();
  // Whole lines only, and nothing once the switch to discard has returned.
  EXPECT_EQ(out_->Text().size() % std::string("19:27:23.048215\tERROR\tgrpc\ttick\n").size(), 0u);
  EXPECT_EQ(out_->Text(), before);
}

}  // namespace
}  // namespace tq::lib::log
