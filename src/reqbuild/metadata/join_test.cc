#include "reqbuild/metadata/join.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "lib/errors/client_error.h"
#include "lib/fs/mem_file_system.h"

namespace tq::reqbuild::metadata {
namespace {

LookupEnv Env() {
  return [](std::string_view name) -> std::optional<std::string> {
    if (name == "USER") return std::string("alice");
    if (name == "EMPTY") return std::string();
    if (name == "1X") return std::string("digit");
    return std::nullopt;
  };
}

TEST(ExpandEnvTest, Table) {
  struct Case {
    const char* text;
    const char* want;
  } cases[] = {
      {"hi $USER!", "hi alice!"},
      {"${USER}s", "alices"},
      {"[$UNSET]", "[]"},
      {"$1X", "digit"},
      {"$$USER", "$USER"},
      {"cost: $5 $ %", "cost:  $ %"},
      {"a$-b$", "a$-b$"},
      {"${UNSET-def} ${EMPTY-def} ${USER-def}", "def  alice"},
      {"${UNSET=def} ${EMPTY=def}", "def "},
      {"${UNSET:-def} ${EMPTY:-def} ${USER:-def}", "def def alice"},
      {"${UNSET:=def} ${EMPTY:=def}", "def def"},
      {"${UNSET+alt} ${EMPTY+alt} ${USER+alt}", " alt alt"},
      {"${UNSET:+alt} ${EMPTY:+alt} ${USER:+alt}", "  alt"},
      {"${UNSET:-${USER}}", "alice"},
      {"$(whoami) `id`", "$(whoami) `id`"},
  };
  for (const Case& c : cases) {
    auto got = ExpandEnv(c.text, Env());
    ASSERT_TRUE(got.ok()) << c.text << ": " << got.error();
    EXPECT_EQ(*got, c.want) << c.text;
  }
  for (const char* text : {"x ${USER", "${UNSET:-${USER}", "${"}) {
    auto open = ExpandEnv(text, Env());
    ASSERT_FALSE(open.ok()) << text;
    EXPECT_NE(open.error().Text().find("closing brace expected"), std::string::npos) << text;
  }
  // Nothing is assigned to the environment.
  EXPECT_EQ(*ExpandEnv("${UNSET=def}${UNSET}", Env()), "def");
}

TEST(JoinMetadataTest, FilesBeatValues) {
  lib::fs::MemFileSystem fs;
  ASSERT_FALSE(fs.MkdirAll("/data", 0755));
  ASSERT_FALSE(fs.WriteFile("/data/user-data", "#cloud-config\nuser: ${USER}\n", 0644));
  Map values = {{"user-data", "inline"}, {"ssh-keys", "k"}};
  auto joined = JoinMetadata(values, {{"user-data", "/data/user-data"}}, fs, Env());
  ASSERT_TRUE(joined.ok()) << joined.error();
  EXPECT_EQ(*joined, (Map{{"ssh-keys", "k"}, {"user-data", "#cloud-config\nuser: alice\n"}}));
  EXPECT_EQ(*JoinMetadata(values, {}, fs, Env()), values);
  EXPECT_TRUE(JoinMetadata({}, {}, fs, Env())->empty());
}

TEST(JoinMetadataTest, FailuresNameTheFile) {
  lib::fs::MemFileSystem fs;
  ASSERT_FALSE(fs.WriteFile("/bad", "${OPEN", 0644));
  for (const char* path : {"/missing", "/bad"}) {
    auto joined = JoinMetadata({{"a", "b"}}, {{"k", path}}, fs, Env());
    ASSERT_FALSE(joined.ok());
    auto ce = lib::errors::As<lib::errors::ClientError>(joined.error());
    ASSERT_NE(ce, nullptr);
    ASSERT_EQ(ce->messages().size(), 2u);
    EXPECT_EQ(ce->messages()[0], std::string("unable to read file '") + path + "'");
  }
}

}  // namespace
}  // namespace tq::reqbuild::metadata
