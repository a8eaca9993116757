#include "lib/log/build_logger.h"

#include <gtest/gtest.h>

#include <chrono>

#include "lib/clock/fake_clock.h"
#include "lib/log/test_writer.h"

namespace tq::lib::log {
namespace {

EncoderConfig MessageOnly() {
  EncoderConfig c;
  c.message_key = "m";
  return c;
}

using namespace std::chrono_literals;

const gofmt::WallTime kNow =
    std::chrono::sys_days{std::chrono::year{2026} / 12 / 16} + 16h + 27min + 23s + 48215us;

class FailingSink final : public Sink {
 public:
  errors::Result<Opened> Build() override { return errors::New("permission denied"); }
  std::string Path() const override { return "/var/log/x"; }
};

class ClosingSink final : public Sink {
 public:
  explicit ClosingSink(std::vector<std::string>* closed) : closed_(closed) {}
  errors::Result<Opened> Build() override {
    closed_->push_back("open");
    return Opened{Discard(), [this] { closed_->push_back("close"); }};
  }
  std::string Path() const override { return "closing"; }

 private:
  std::vector<std::string>* closed_;  // what happened, in order
};

class BuildLoggerTest : public testing::Test {
 protected:
  void SetUp() override { UseTestZone(); }
  clock::FakeClock clock_{kNow};
  std::shared_ptr<StringWriter> out_ = std::make_shared<StringWriter>();
};

TEST_F(BuildLoggerTest, DefaultsAreConsoleAtWarningWithDefaultKeys) {
  errors::Result<Logger> built = BuildLogger({WithWriterSink("mem", out_), WithClock(&clock_)});
  ASSERT_TRUE(built.ok()) << built.error();
  built->Info("dropped");
  const int line = __LINE__ + 1;
  built->Named("sub").Warn("careful", {Duration("took", 1500us)});
  EXPECT_EQ(out_->Text(), "2026-12-16T19:27:23.048215+0300\tWARN\tsub\tlog/build_logger_test.cc:" +
                              std::to_string(line) + "\tcareful\t{\"took\": 1.5}\n");
}

TEST_F(BuildLoggerTest, WithoutSinksWritesToStandardError) {
  errors::Result<Logger> built = BuildLogger({WithClock(&clock_), WithoutCaller()});
  ASSERT_TRUE(built.ok());
  testing::internal::CaptureStderr();
  built->Info("dropped");
  built->Error("shown", {String("k", "v")});
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "2026-12-16T19:27:23.048215+0300\tERROR\tshown\t{\"k\": \"v\"}\n");
}

TEST_F(BuildLoggerTest, OptionsInOrder) {
  EncoderConfig config;
  config.message_key = "msg";
  config.console_separator = " | ";
  errors::Result<Logger> built =
      BuildLogger({WithEncoderConfig(config), WithLevel(Level::kDebug), WithoutCaller(),
                   WithWriterSink("mem", out_), WithClock(&clock_)});
  ASSERT_TRUE(built.ok());
  built->Debug("a", {Int("n", 1)});
  EXPECT_EQ(out_->Text(), "a | {\"n\": 1}\n");

  out_->Clear();
  built = BuildLogger({WithFormat("json"), WithUnixtime(), WithoutCaller(),
                       WithWriterSink("mem", out_), WithClock(&clock_)});
  ASSERT_TRUE(built.ok());
  built->Error("e");
  EXPECT_EQ(out_->Text(),
            "{\"level\":\"ERROR\",\"timestamp\":\"2026-12-16T19:27:23.048215+0300\","
            "\"log_message\":\"e\",\"unixtime\":1797438443}\n");

  // A ready encoder wins over the format; several sinks each get the line.
  auto second = std::make_shared<StringWriter>();
  out_->Clear();
  built = BuildLogger({WithFormat("nonsense"), WithEncoder(NewJsonEncoder(MessageOnly())),
                       WithLevel(Level::kInfo), WithWriterSink("a", out_),
                       WithWriterSink("b", second)});
  ASSERT_TRUE(built.ok()) << built.error();
  built->Debug("dropped");
  built->Info("x");
  EXPECT_EQ(out_->Text(), "{\"m\":\"x\"}\n");
  EXPECT_EQ(second->Text(), "{\"m\":\"x\"}\n");
}

TEST_F(BuildLoggerTest, Failures) {
  errors::Result<Logger> built = BuildLogger({WithFormat("text"), WithWriterSink("mem", out_)});
  ASSERT_FALSE(built.ok());
  EXPECT_EQ(built.error().Text(), "unknown log format \"text\"");

  std::vector<std::string> closed;
  built = BuildLogger({WithSink(std::make_shared<ClosingSink>(&closed)),
                       WithSink(std::make_shared<ClosingSink>(&closed)),
                       WithSink(std::make_shared<FailingSink>())});
  ASSERT_FALSE(built.ok());
  EXPECT_EQ(built.error().Text(), "failed to open log sink \"/var/log/x\": permission denied");
  EXPECT_EQ(closed, (std::vector<std::string>{"open", "open", "close", "close"}));

  // An unknown format opens nothing.
  closed.clear();
  built = BuildLogger({WithFormat("text"), WithSink(std::make_shared<ClosingSink>(&closed))});
  EXPECT_FALSE(built.ok());
  EXPECT_TRUE(closed.empty());
}

}  // namespace
}  // namespace tq::lib::log
