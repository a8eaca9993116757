#include "lib/log/logger.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "lib/errors/structured.h"
#include "lib/log/build_logger.h"
#include "lib/log/stack.h"
#include "lib/log/test_writer.h"

namespace tq::lib::log {
namespace {

EncoderConfig MessageOnly() {
  EncoderConfig c;
  c.message_key = "m";
  return c;
}

// Counts writes that overlap another write.
class OverlapWriter final : public WriteSyncer {
 public:
  errors::Error Write(std::string_view data) override {
    if (busy_.exchange(true)) overlaps_++;
    for (char c : data) {
      if (c == '\n') lines_++;
    }
    std::this_thread::yield();
    busy_ = false;
    return {};
  }
  int overlaps() const { return overlaps_; }
  int lines() const { return lines_; }

 private:
  std::atomic<bool> busy_{false};
  std::atomic<int> overlaps_{0};
  std::atomic<int> lines_{0};
};

TEST(LoggerTest, ConcurrentEntriesAreWrittenOneAtATime) {
  auto out = std::make_shared<OverlapWriter>();
  errors::Result<Logger> built =
      BuildLogger({WithLevel(Level::kDebug), WithWriterSink("overlap", out)});
  ASSERT_TRUE(built.ok());
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      Logger log = built->With({Int("thread", t)});
      for (int i = 0; i < 200; ++i) log.Debug("entry", {Int("i", i)});
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(out->overlaps(), 0);
  EXPECT_EQ(out->lines(), 8 * 200);
}

TEST(LoggerTest, StackSkipStartsAtTheCaller) {
  errors::Field here = StackSkip(0);
  EXPECT_EQ(here.key, "stacktrace");
  const std::string& text = std::get<std::string>(here.value);
  // The first frame is this test's body: function line, then a tab line.
  const size_t first_end = text.find('\n');
  ASSERT_NE(first_end, std::string::npos) << text;
  EXPECT_NE(text.substr(0, first_end).find("StackSkipStartsAtTheCaller"), std::string::npos)
      << text;
  EXPECT_EQ(text[first_end + 1], '\t');

  // One more frame skipped drops exactly the first two lines.
  const std::string fewer = std::get<std::string>(StackSkip(1).value);
  const size_t second_frame = text.find('\n', first_end + 1) + 1;
  EXPECT_EQ(fewer.substr(0, fewer.find('\n')),
            text.substr(second_frame, text.find('\n', second_frame) - second_frame));

  // As an error field it travels with the error and lands in the entry.
  auto out = std::make_shared<StringWriter>();
  Logger log = Logger(NewCore(NewJsonEncoder(MessageOnly()), out, Level::kDebug));
  log.Debug("x", {ErrorField(errors::NewStructured("invalid getter", {StackSkip(0)}))});
  EXPECT_EQ(out->Text().rfind(R"({"m":"x","error":"invalid getter","stacktrace":")", 0), 0u)
      << out->Text();
}

}  // namespace
}  // namespace tq::lib::log
