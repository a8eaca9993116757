#include "deps/trace_log.h"

#include <gtest/gtest.h>

#include <sstream>

namespace tq::deps {
namespace {

// A file that keeps what it is given and can be told to refuse writes.
class FakeFile final : public lib::fs::File {
 public:
  const std::string& Name() const override { return name_; }
  lib::errors::Result<size_t> Read(std::span<char>) override { return size_t{0}; }
  lib::errors::Error Write(std::string_view data) override {
    if (refuse) return lib::errors::New("disk full");
    text += data;
    return {};
  }
  lib::errors::Error Sync() override { return {}; }
  lib::errors::Result<lib::fs::FileInfo> Stat() override { return lib::errors::New("no stat"); }
  lib::errors::Error Close() override { return {}; }

  std::string text;
  bool refuse = false;

 private:
  std::string name_ = "fake.txt";
};

TEST(PrefixWriterTest, MarksEachLineOnce) {
  auto file = std::make_shared<FakeFile>();
  PrefixWriter w("out> ", file);
  ASSERT_FALSE(w.Write("one\ntw"));
  ASSERT_FALSE(w.Write("o\n\nthree"));
  EXPECT_EQ(file->text, "out> one\nout> two\nout> \n");
  ASSERT_FALSE(w.Flush());
  EXPECT_EQ(file->text, "out> one\nout> two\nout> \nout> three");
}

TEST(PrefixWriterTest, RedactsCredentialsSplitOverWrites) {
  auto file = std::make_shared<FakeFile>();
  PrefixWriter w("err> ", file);
  const std::string token = "q5.4qTnWm8Kx.AbCdEfGhIjKlMnOpQrStUvWxYz0123456789_-AbCdEfGhIjKl";
  ASSERT_FALSE(w.Write("token " + token.substr(0, 20)));
  ASSERT_FALSE(w.Write(token.substr(20) + "\n"));
  EXPECT_EQ(file->text.find(token.substr(20)), std::string::npos) << file->text;
  EXPECT_EQ(file->text.rfind("err> token q5.", 0), 0u) << file->text;
}

TEST(MirrorStreamTest, FileFirstThenTerminal) {
  auto file = std::make_shared<FakeFile>();
  std::ostringstream terminal;
  MirrorStream s(std::make_shared<PrefixWriter>("out> ", file), &terminal);
  s << "a\n";
  EXPECT_EQ(terminal.str(), "a\n");
  // A write the file refuses does not reach the terminal and fails the stream.
  file->refuse = true;
  s << "b\n";
  EXPECT_TRUE(s.bad());
  EXPECT_EQ(terminal.str(), "a\n");
  // What was refused goes out with the next write that succeeds.
  file->refuse = false;
  s.clear();
  s << "c\n";
  EXPECT_EQ(file->text, "out> a\nout> b\nout> c\n");
  EXPECT_EQ(terminal.str(), "a\nc\n");
}

}  // namespace
}  // namespace tq::deps
