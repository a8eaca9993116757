#include "autoprompt/term/keys.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "autoprompt/term/text_input.h"
#include "lib/fs/real_file_system.h"
#include "lib/fs/test_dir.h"

namespace tq::autoprompt::term {
namespace {

std::vector<std::string> Names(const std::vector<Key>& keys) {
  std::vector<std::string> out;
  for (const auto& k : keys) out.push_back(k.name);
  return out;
}

TEST(KeyDecoderTest, DecodesSequences) {
  struct Case {
    std::string bytes;
    std::vector<std::string> names;
  };
  for (const Case& tc : std::vector<Case>{
           {"ab", {"a", "b"}},
           {" ", {"space"}},
           {"\r", {"enter"}},
           {"\t", {"tab"}},
           {"\x7f", {"backspace"}},
           {"\x03\x04\x12\x14", {"ctrl+c", "ctrl+d", "ctrl+r", "ctrl+t"}},
           {"\x1b", {"esc"}},
           {"\x1b[A\x1b[B\x1b[C\x1b[D", {"up", "down", "right", "left"}},
           {"\x1b[1;5C\x1b[1;3D", {"ctrl+right", "alt+left"}},
           {"\x1bOQ\x1bOR\x1bOS", {"f2", "f3", "f4"}},
           {"\x1b[12~\x1b[3~\x1b[3;3~", {"f2", "delete", "alt+delete"}},
           {"\x1b\x7f\x1b"
            "d\x1b"
            "f\x1b"
            "b",
            {"alt+backspace", "alt+d", "alt+f", "alt+b"}},
           {"\x1b[H\x1b[F\x1b[1~\x1b[4~", {"home", "end", "home", "end"}},
           {"é日", {"é", "日"}},
       }) {
    KeyDecoder d;
    EXPECT_THAT(Names(d.Feed(tc.bytes)), ::testing::ElementsAreArray(tc.names)) << tc.bytes;
  }
}

TEST(KeyDecoderTest, PastesAndSplitChunks) {
  KeyDecoder d;
  auto keys = d.Feed("\x1b[200~a\tb\n");
  EXPECT_TRUE(keys.empty());
  keys = d.Feed("c\x1b[201~x");
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_TRUE(keys[0].paste);
  EXPECT_EQ(keys[0].text, "a\tb\nc");
  EXPECT_EQ(keys[1].name, "x");
  // A character cut by the end of a chunk waits for the rest.
  EXPECT_TRUE(d.Feed("\xc3").empty());
  EXPECT_EQ(d.Feed("\xa9")[0].text, "é");
  EXPECT_TRUE(d.Feed("\x1b[1;").empty());
  EXPECT_EQ(d.Feed("5D")[0].name, "ctrl+left");
}

// The clipboard is asked through the first tool on PATH that answers.
TEST(TextInputTest, ClipboardPasteIsBounded) {
  struct Case {
    std::string name, script, want;
  } cases[] = {
      {"answers", "printf 'ab c'", "ab c"},
      {"never stops", "exec yes clip", ""},
  };
  const char* old = std::getenv("PATH");
  const std::string saved = old != nullptr ? old : "";
  for (const Case& c : cases) {
    lib::fs::TestDir dir;
    lib::fs::RealFileSystem fs;
    ASSERT_FALSE(fs.WriteFile(dir / "wl-paste", "#!/bin/sh\n" + c.script + "\n", 0755));
    ASSERT_FALSE(fs.Chmod(dir / "wl-paste", 0755));
    ::setenv("PATH", (dir.path() + ":" + saved).c_str(), 1);
    const std::string got = ReadClipboard();
    ::setenv("PATH", saved.c_str(), 1);
    EXPECT_EQ(got, c.want) << c.name;
  }
}

TEST(TextInputTest, EditingKeys) {
  TextInput in;
  in.SetValue("compute instance list");
  auto key = [&in](const std::string& name) { in.HandleKey(Key{"", name, false}); };
  key("alt+backspace");
  EXPECT_EQ(in.Value(), "compute instance ");
  key("ctrl+w");
  EXPECT_EQ(in.Value(), "compute ");
  key("home");
  key("alt+d");
  EXPECT_EQ(in.Value(), " ");
  in.SetValue("abc");
  key("left");
  key("ctrl+k");
  EXPECT_EQ(in.Value(), "ab");
  key("ctrl+a");
  key("delete");
  EXPECT_EQ(in.Value(), "b");
  key("end");
  in.HandleKey(Key{"x\ty\nz", "", true});
  EXPECT_EQ(in.Value(), "bx y z");
  // A line break written "\r\n" is one break: one blank.
  in.HandleKey(Key{" a\r\nb\rc", "", true});
  EXPECT_EQ(in.Value(), "bx y z a b c");
  key("ctrl+u");
  EXPECT_EQ(in.Value(), "");
  in.SetValue("日本");
  EXPECT_EQ(in.BytePosition(), 6u);
  EXPECT_EQ(in.Position(), 2);
}

}  // namespace
}  // namespace tq::autoprompt::term
