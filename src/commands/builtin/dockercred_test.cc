#include "commands/builtin/dockercred.h"

#include <gtest/gtest.h>

#include <sstream>

#include "commands/builtin/raw_json.h"

namespace tq::commands::builtin {
namespace {

TEST(DockerCred, IsRegistry) {
  const std::vector<std::string> extra = {"registry.example.com"};
  struct Case {
    std::string address;
    bool want;
  };
  const Case cases[] = {
      {"eu1.cr.rozuz.tarvon.example", true},
      {"eu1.cr.rozuz.tarvon.example/rg61/image:tag", true},
      {"https://eu1.cr.rozuz.tarvon.example", true},
      {"https://EU1.CR.ROZUZ.TARVON.EXAMPLE/v2/", true},
      {"EU1.CR.ROZUZ.TARVON.EXAMPLE/img", true},
      {"x.cr.rozuz-preprod.tarvon.example/img", true},
      {"a.cr.rozuz-internal.tarvon.example", true},
      {"cr.rozuz.tarvon.example", false},                  // the suffix begins with a dot
      {"https://eu1.cr.rozuz.tarvon.example:443", false},  // the port stays part of the host
      {"registry.example.com/img", true},
      {"https://registry.example.com", true},
      {"sub.registry.example.com", false},  // extra hosts match exactly
      {"docker.io/library/busybox", false},
      {"evilcr.rozuz.tarvon.example", false},
      {"https://eu1.cr.rozuz.tarvon.example.attacker.io", false},
      {"1.2.3.4:5000/x", false},  // does not parse
      {"eu1.cr.rozuz.tarvon.example\n", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsRegistry(c.address, extra), c.want) << c.address;
}

TEST(DockerCred, ReadAndAnswer) {
  std::istringstream in("  https://cr.rozuz.tarvon.example \n");
  EXPECT_EQ(*ReadTargetRegistry(in), "https://cr.rozuz.tarvon.example");
  std::istringstream flood(std::string((1 << 20) + 1, 'x'));
  auto endless = ReadTargetRegistry(flood);
  ASSERT_FALSE(endless.ok());
  EXPECT_EQ(endless.error().Text(), "read registry address: input is too large (over 1 MiB)");

  struct Case {
    std::string url, user, secret, want;
  };
  const Case cases[] = {
      {"", "iam", "q5.abc", "{\"Username\":\"iam\",\"Secret\":\"q5.abc\"}"},
      {"https://cr.x", "iam", "s<&>\"\\\n",
       "{\"URL\":\"https://cr.x\",\"Username\":\"iam\",\"Secret\":"
       "\"s\\u003c\\u0026\\u003e\\\"\\\\\\n\"}"},
  };
  for (const Case& c : cases) {
    std::ostringstream out;
    ASSERT_FALSE(PrintRegistryCredentials(out, c.url, c.user, c.secret));
    EXPECT_EQ(out.str(), c.want);
  }
  EXPECT_EQ(lib::errors::Make<UnsupportedRegistryError>("docker.io").Text(),
            "only Container Registry images are supported, 'docker.io' given");
}

TEST(RawJson, SyntaxErrors) {
  const std::pair<std::string, std::string> cases[] = {
      {"{", "unexpected end of JSON input"},
      {"{\"a\" 1}", "invalid character '1' after object key"},
      {"{\"a\": 1 \"b\"}", "invalid character '\"' after object key:value pair"},
      {"[1,]", "invalid character ']' looking for beginning of value"},
      {"[1 2]", "invalid character '2' after array element"},
      {"01", "invalid character '1' after top-level value"},
      {"-x", "invalid character 'x' in numeric literal"},
      {"1.e5", "invalid character 'e' after decimal point in numeric literal"},
      {"1e+", "unexpected end of JSON input"},
      {"1ex", "invalid character 'x' in exponent of numeric literal"},
      {"tru", "unexpected end of JSON input"},
      {"trux", "invalid character 'x' in literal true (expecting 'e')"},
      {"\"a\nb\"", "invalid character '\\n' in string literal"},
      {"\"\\u12g4\"", "invalid character 'g' in \\u hexadecimal character escape"},
      {"'a'", "invalid character '\\'' looking for beginning of value"},
  };
  for (const auto& [text, want] : cases) {
    lib::errors::Result<rawjson::Value> got = rawjson::Parse(text);
    ASSERT_FALSE(got.ok()) << text;
    EXPECT_EQ(got.error().Text(), want) << text;
  }
}

TEST(RawJson, StringsBothWays) {
  const std::pair<std::string, std::string> unquote[] = {
      {"\"a\\u0041\\n\\/\"", "aA\n/"},
      {"\"\\ud83d\\ude00\"", "\xf0\x9f\x98\x80"},
      {"\"\\ud83d\"", "\xef\xbf\xbd"},  // a lone surrogate
      {"\"\xff\"", "\xef\xbf\xbd"},
  };
  for (const auto& [literal, want] : unquote) EXPECT_EQ(rawjson::Unquote(literal), want);
  const std::pair<std::string, std::string> quote[] = {
      {"plain é", "\"plain é\""},
      {"<a&b>", "\"\\u003ca\\u0026b\\u003e\""},
      {"\x01\t\"\\", "\"\\u0001\\t\\\"\\\\\""},
      {"\xe2\x80\xa8", "\"\\u2028\""},
      {"a\xff", "\"a\\ufffd\""},
  };
  for (const auto& [text, want] : quote) EXPECT_EQ(rawjson::Quote(text), want);
}

}  // namespace
}  // namespace tq::commands::builtin
