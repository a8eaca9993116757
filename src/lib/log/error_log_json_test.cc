#include "lib/log/error_log_json.h"

#include <gtest/gtest.h>

#include <chrono>

#include "lib/clock/fake_clock.h"
#include "lib/log/build_logger.h"
#include "lib/log/test_writer.h"

namespace tq::lib::log {
namespace {

using namespace std::chrono_literals;

const gofmt::WallTime kNow =
    std::chrono::sys_days{std::chrono::year{2026} / 12 / 16} + 16h + 27min + 23s + 48215us;

class ErrorLogJsonTest : public testing::Test {
 protected:
  void SetUp() override { UseTestZone(); }

  Logger Build(std::vector<Option> extra = {}) {
    std::vector<Option> options = {WithFormat("error_log_json"), WithLevel(Level::kDebug),
                                   WithWriterSink("mem", out_), WithClock(&clock_)};
    options.insert(options.end(), extra.begin(), extra.end());
    errors::Result<Logger> built = BuildLogger(options);
    EXPECT_TRUE(built.ok());
    return *built;
  }

  clock::FakeClock clock_{kNow};
  std::shared_ptr<StringWriter> out_ = std::make_shared<StringWriter>();
};

constexpr char kHead[] = R"({"level":"INFO","timestamp":"2026-12-16T19:27:23.048215+0300",)";

TEST_F(ErrorLogJsonTest, EntryWithoutFields) {
  Build({WithoutCaller()}).Info("hello");
  EXPECT_EQ(out_->Text(), std::string(kHead) + R"("message":"hello","fields":{}})"
                                               "\n");

  out_->Clear();
  const int line = __LINE__ + 1;
  Build().Named("svc").Info("hi");
  EXPECT_EQ(out_->Text(), std::string(kHead) +
                              R"("name":"svc","caller":"log/error_log_json_test.cc:)" +
                              std::to_string(line) +
                              R"(","message":"hi","fields":{}})"
                              "\n");
}

TEST_F(ErrorLogJsonTest, UnixtimeStandsAtTheTopLevel) {
  Build({WithoutCaller(), WithUnixtime()}).Info("m", {Int("n", 1)});
  EXPECT_EQ(out_->Text(), std::string(kHead) +
                              R"("message":"m","unixtime":1797438443,"fields":{"n":1}})"
                              "\n");

  // A caller's own unixtime field is lifted too; of two only the last stays.
  out_->Clear();
  Build({WithoutCaller()}).Info("m", {Int("unixtime", 1), String("a", "b"), Int("unixtime", 2)});
  EXPECT_EQ(out_->Text(), std::string(kHead) + R"("message":"m","unixtime":2,"fields":{"a":"b"}})"
                                               "\n");
}

TEST_F(ErrorLogJsonTest, AttachedFieldsFirstAndStackInsideFields) {
  Logger log = Build({WithoutCaller(), WithStackLevel(Level::kError)})
                   .With({String("attached", "x")})
                   .With({Duration("took", 2500us)});
  log.Info("m", {Bool("own", true)});
  EXPECT_EQ(out_->Text(), std::string(kHead) +
                              R"("message":"m","fields":{"attached":"x","took":2.5,"own":true}})"
                              "\n");

  out_->Clear();
  log.Error("e");
  const std::string text = out_->Text();
  EXPECT_EQ(text.rfind(R"({"level":"ERROR","timestamp":"2026-12-16T19:27:23.048215+0300",)"
                       R"("message":"e","fields":{"attached":"x","took":2.5,"stacktrace":")",
                       0),
            0u)
      << text;
  EXPECT_EQ(text.substr(text.size() - 4), "\"}}\n");
}

}  // namespace
}  // namespace tq::lib::log
