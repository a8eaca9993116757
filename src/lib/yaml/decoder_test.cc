#include "lib/yaml/decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tq::lib::yaml {
namespace {

// The messages of reading `text` as a map of anything.
std::vector<std::string> MapMessages(const std::string& text) {
  auto doc = ParseYAML(text);
  EXPECT_TRUE(doc.ok()) << doc.error().Text();
  if (!doc.ok()) return {};
  Decoder d;
  d.Map(*doc, "map[string]interface {}", [](const std::string&, const DocNode&) {});
  lib::errors::Error err = d.Finish();
  if (!err) return {};
  auto type_error = std::dynamic_pointer_cast<const YAMLTypeError>(err.shared_node());
  EXPECT_NE(type_error, nullptr) << err.Text();
  return type_error ? type_error->messages() : std::vector<std::string>{};
}

TEST(DecoderMapTest, RepeatedKeysArePairedByTheEarlierKey) {
  struct Case {
    const char* name;
    std::string yaml;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"none", "a: 1\nb: 2\n", {}},
      {"one pair", "a: 1\na: 2\n", {"line 2: mapping key \"a\" already defined at line 1"}},
      {"interleaved, every pair",
       "a: 1\nb: 2\na: 3\nb: 4\na: 5\n",
       {"line 3: mapping key \"a\" already defined at line 1",
        "line 5: mapping key \"a\" already defined at line 1",
        "line 4: mapping key \"b\" already defined at line 2",
        "line 5: mapping key \"a\" already defined at line 3"}},
      {"quoted and plain text are one key",
       "1: x\n\"1\": y\n",
       {"line 2: mapping key \"1\" already defined at line 1"}},
      {"a scalar and a list are not one key",
       "[]: x\n\"\": y\n",
       {"line 1: cannot unmarshal !!seq into string"}},
  };
  for (const Case& c : cases) EXPECT_EQ(MapMessages(c.yaml), c.want) << c.name;
}

TEST(DecoderMapTest, RepeatedKeyMessagesAreBounded) {
  // 1,000 equal keys make ~500,000 pairs; only the first ones are kept.
  std::string text;
  for (int i = 0; i < 1000; ++i) text += "p: {}\n";
  std::vector<std::string> messages = MapMessages(text);
  ASSERT_EQ(messages.size(), Decoder::kMaxRepeatedKeyMessages);
  EXPECT_EQ(messages.front(), "line 2: mapping key \"p\" already defined at line 1");
  EXPECT_EQ(messages.back(), "line 101: mapping key \"p\" already defined at line 1");

  // The bound is for the whole pass, however many mappings repeat keys.
  Decoder d;
  auto small = ParseYAML("{k: 1, k: 2}");
  ASSERT_TRUE(small.ok());
  for (size_t i = 0; i < 2 * Decoder::kMaxRepeatedKeyMessages; ++i) {
    d.Map(*small, "map[string]int", [](const std::string&, const DocNode&) {});
  }
  auto type_error = std::dynamic_pointer_cast<const YAMLTypeError>(d.Finish().shared_node());
  ASSERT_NE(type_error, nullptr);
  EXPECT_EQ(type_error->messages().size(), Decoder::kMaxRepeatedKeyMessages);
}

TEST(DecoderMapTest, EveryEntryIsStillVisited) {
  auto doc = ParseYAML("a: 1\nb: 2\na: 3\n");
  ASSERT_TRUE(doc.ok());
  Decoder d;
  std::vector<std::string> seen;
  d.Map(*doc, "map[string]int", [&](const std::string& key, const DocNode& value) {
    seen.push_back(key + "=" + value.value);
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"a=1", "b=2", "a=3"}));
}

}  // namespace
}  // namespace tq::lib::yaml
