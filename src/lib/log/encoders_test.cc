#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

#include "lib/clock/fake_clock.h"
#include "lib/errors/sdk_errors.h"
#include "lib/errors/structured.h"
#include "lib/log/core.h"
#include "lib/log/encoder.h"
#include "lib/log/logger.h"
#include "lib/log/test_writer.h"

namespace tq::lib::log {
namespace {

using namespace std::chrono_literals;
using std::chrono::sys_days;

// 2026-12-16 19:27:23.048215 in the test zone (UTC+3).
const gofmt::WallTime kNow =
    sys_days{std::chrono::year{2026} / 12 / 16} + 16h + 27min + 23s + 48215us;

// The trace-log line settings.
EncoderConfig TraceConfig() {
  EncoderConfig c;
  c.message_key = "message";
  c.time_key = "time";
  c.name_key = "name";
  c.stacktrace_key = "args";
  c.time_form = LayoutTimeForm("15:04:05.000000");
  c.console_separator = "\t";
  return c;
}

class EncoderTest : public testing::Test {
 protected:
  void SetUp() override { UseTestZone(); }

  Logger ConsoleLogger(EncoderConfig config = TraceConfig()) {
    return Logger(NewCore(NewConsoleEncoder(std::move(config)), out_, Level::kDebug))
        .WithClock(&clock_);
  }
  Logger JsonLogger(EncoderConfig config = TraceConfig()) {
    return Logger(NewCore(NewJsonEncoder(std::move(config)), out_, Level::kDebug))
        .WithClock(&clock_);
  }

  clock::FakeClock clock_{kNow};
  std::shared_ptr<StringWriter> out_ = std::make_shared<StringWriter>();
};

TEST_F(EncoderTest, ConsoleLineLayout) {
  Logger log = ConsoleLogger();
  log.Debug("Loading config file");
  log.Named("grpc").Info("Request InstanceService/Get",
                         {String("request_id", "a1"), Json("request", R"({"method":"/x"})")});
  log.Error("no fields, empty error", {NamedError("error", nullptr)});
  EXPECT_EQ(out_->Text(),
            "19:27:23.048215\tLoading config file\n"
            "19:27:23.048215\tgrpc\tRequest InstanceService/Get\t"
            "{\"request_id\": \"a1\", \"request\": {\"method\":\"/x\"}}\n"
            "19:27:23.048215\tno fields, empty error\n");
}

TEST_F(EncoderTest, TimeOfDayAlwaysHasSixFractionDigits) {
  clock::FakeClock whole(sys_days{std::chrono::year{2026} / 12 / 16} + 21h + 5min);
  ConsoleLogger().WithClock(&whole).Debug("m");
  EXPECT_EQ(out_->Text(), "00:05:00.000000\tm\n");
}

TEST_F(EncoderTest, FieldsOfEachType) {
  const gofmt::WallTime t = sys_days{std::chrono::year{2026} / 1 / 2} + 3h + 4min + 5s + 6us;
  struct Case {
    Field field;
    std::string want;
  } cases[] = {
      {String("s", "q\"\\\n\t\x01 ü \xff"), R"("s": "q\"\\\n\t\u0001 ü \ufffd")"},
      {Int("i", -42), R"("i": -42)"},
      {Uint("u", std::numeric_limits<uint64_t>::max()), R"("u": 18446744073709551615)"},
      {Float("f", 1.5), R"("f": 1.5)"},
      {Float("big", 1e21), R"("big": 1000000000000000000000)"},
      {Float("nan", std::nan("")), R"("nan": "NaN")"},
      {Float("inf", -std::numeric_limits<double>::infinity()), R"("inf": "-Inf")"},
      {Bool("b", true), R"("b": true)"},
      {Duration("elapsed", 1500us), R"("elapsed": 1500000)"},
      {Time("at", t), R"("at": "06:04:05.000006")"},
      {ErrorField(errors::New("boom")), R"("error": "boom")"},
      {NamedError("cause", errors::Append(errors::New("a"), errors::New("b"))),
       R"("cause": "a\nb", "causeCauses": [{"error": "a"}, {"error": "b"}])"},
      {Json("payload", R"({"a":[1,2]})"), R"("payload": {"a":[1,2]})"},
      {errors::Field::Uint("from_error", 7), R"("from_error": 7)"},
  };
  Logger log = ConsoleLogger();
  for (const Case& c : cases) {
    out_->Clear();
    log.Debug("m", {c.field});
    EXPECT_EQ(out_->Text(), "19:27:23.048215\tm\t{" + c.want + "}\n") << c.field.key;
  }
  out_->Clear();
  log.Debug("m", {Skip(), ErrorField(nullptr), NamedError("x", nullptr)});
  EXPECT_EQ(out_->Text(), "19:27:23.048215\tm\n");
}

TEST_F(EncoderTest, DerivedLoggers) {
  Logger root = ConsoleLogger();
  Logger a = root.Named("a").With({String("k1", "v1")});
  Logger ab = a.Named("b").With({Int("k2", 2)});
  ab.Debug("deep", {Bool("own", false)});
  a.Debug("middle");
  root.Debug("root");
  EXPECT_EQ(out_->Text(),
            "19:27:23.048215\ta.b\tdeep\t{\"k1\": \"v1\", \"k2\": 2, \"own\": false}\n"
            "19:27:23.048215\ta\tmiddle\t{\"k1\": \"v1\"}\n"
            "19:27:23.048215\troot\n");
}

TEST_F(EncoderTest, LevelFilterAndDiscardLogger) {
  Logger warn =
      Logger(NewCore(NewConsoleEncoder(TraceConfig()), out_, Level::kWarn)).WithClock(&clock_);
  warn.Debug("dropped");
  warn.Info("dropped");
  warn.Warn("kept");
  EXPECT_FALSE(warn.Enabled(Level::kInfo));
  EXPECT_TRUE(warn.Enabled(Level::kError));
  EXPECT_EQ(out_->Text(), "19:27:23.048215\tkept\n");

  Logger nop;
  EXPECT_FALSE(nop.Enabled(Level::kFatal));
  nop.Error("nothing", {String("k", "v")});
  EXPECT_FALSE(nop.Named("x").With({Int("a", 1)}).Enabled(Level::kError));
  EXPECT_FALSE(nop.Sync());
}

TEST_F(EncoderTest, ErrorFieldsAreFlattened) {
  using errors::Field;
  // get folder: not found, with folder_id.
  Logger log = ConsoleLogger();
  log.Error("failed", {ErrorField(errors::WithMessageFields(errors::New("not found"), "get folder",
                                                            {Field::String("folder_id", "f1")}))});
  EXPECT_EQ(
      out_->Text(),
      "19:27:23.048215\tfailed\t{\"error\": \"get folder: not found\", \"folder_id\": \"f1\"}\n");

  // Three levels: messages outermost first, fields innermost level first; a
  // level without a message adds no prefix.
  out_->Clear();
  errors::Error inner =
      errors::WithMessageFields(errors::New("denied"), "opening", {Field::Int("inner", 1)});
  errors::Error middle = errors::WrapFields(inner, {Field::Int("middle", 2)});
  errors::Error outer = errors::WithMessageFields(middle, "writing file", {Field::Int("outer", 3)});
  log.Debug("m", {NamedError("cause", outer), String("after", "x")});
  EXPECT_EQ(out_->Text(),
            "19:27:23.048215\tm\t{\"cause\": \"writing file: opening: denied\", \"inner\": 1, "
            "\"middle\": 2, \"outer\": 3, \"after\": \"x\"}\n");

  // Fields extracted from an error are flattened in turn, and attached
  // fields are flattened too.
  out_->Clear();
  errors::Error nested = errors::NewStructured(
      "outer", {Field::NamedError("why", errors::WithMessageFields(errors::New("io"), "read",
                                                                   {Field::Bool("retry", true)}))});
  log.With({ErrorField(nested)}).Debug("m");
  EXPECT_EQ(out_->Text(),
            "19:27:23.048215\tm\t{\"error\": \"outer\", \"why\": \"read: io\", \"retry\": true}\n");

  // Errors wrapped by other means are left alone: their text is written as is.
  out_->Clear();
  log.Debug(
      "m",
      {ErrorField(errors::Errorf("run: %w", errors::NewStructured("x", {Field::Int("n", 1)})))});
  EXPECT_EQ(out_->Text(), "19:27:23.048215\tm\t{\"error\": \"run: x\\t{\\\"n\\\": 1}\"}\n");
}

TEST_F(EncoderTest, JsonLines) {
  Logger log = JsonLogger();
  log.Named("grpc").Debug("Request x", {String("request_id", "r"), Duration("d", 2ns)});
  log.With({Int("a", 1)}).Debug("m\"q");
  EXPECT_EQ(out_->Text(),
            "{\"time\":\"19:27:23.048215\",\"name\":\"grpc\",\"message\":\"Request x\","
            "\"request_id\":\"r\",\"d\":2}\n"
            "{\"time\":\"19:27:23.048215\",\"message\":\"m\\\"q\",\"a\":1}\n");
}

TEST_F(EncoderTest, StackTraceFollowsTheLine) {
  Logger log = ConsoleLogger().WithStackLevel(Level::kError);
  log.Warn("no stack");
  log.Error("with stack");
  const std::string text = out_->Text();
  EXPECT_EQ(text.substr(0, 42), "19:27:23.048215\tno stack\n19:27:23.048215\tw");
  const std::string second = text.substr(text.find('\n') + 1);
  EXPECT_EQ(second.rfind("19:27:23.048215\twith stack\n", 0), 0u) << second;
  EXPECT_NE(second.find("TestBody"), std::string::npos) << second;
  EXPECT_EQ(second.back(), '\n');

  out_->Clear();
  JsonLogger().WithStackLevel(Level::kError).Error("j");
  EXPECT_NE(out_->Text().find(",\"args\":\""), std::string::npos) << out_->Text();
}

TEST_F(EncoderTest, WriteFailuresGoToTheErrorOutput) {
  auto errors_out = std::make_shared<StringWriter>();
  Logger log = ConsoleLogger().WithErrorOutput(errors_out);
  out_->SetFail(true);
  log.Debug("lost");
  EXPECT_EQ(errors_out->Text(), "2026-12-16 19:27:23.048215 +0300 MSK write error: disk full\n");
}

TEST_F(EncoderTest, ValueForms) {
  struct {
    gofmt::WallTime t;
    std::string want;
  } times[] = {
      {kNow, "2026-12-16T19:27:23.048215+0300"},
      {sys_days{std::chrono::year{2026} / 12 / 16} + 21h, "2026-12-17T00:00:00+0300"},
      {sys_days{std::chrono::year{2026} / 12 / 16} + 500ms, "2026-12-16T03:00:00.5+0300"},
  };
  for (const auto& c : times) {
    std::string out;
    Iso8610WithMicroTimeForm(c.t, &out);
    EXPECT_EQ(out, c.want);
  }
  setenv("TZ", "UTC0", 1);
  tzset();
  std::string utc;
  Iso8610WithMicroTimeForm(kNow, &utc);
  EXPECT_EQ(utc, "2026-12-16T16:27:23.048215Z");

  std::string ms;
  MillisecondsDurationForm(1500us, &ms);
  EXPECT_EQ(ms, "1.5");
  std::string caller;
  ShortCallerForm(Caller{true, "/src/lib/log/logger.cc", 42, ""}, &caller);
  EXPECT_EQ(caller, "log/logger.cc:42");
  caller.clear();
  ShortCallerForm(Caller{true, "logger.cc", 7, ""}, &caller);
  EXPECT_EQ(caller, "logger.cc:7");
}

}  // namespace
}  // namespace tq::lib::log
