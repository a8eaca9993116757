#include "lib/yaml/document.h"

#include <gtest/gtest.h>

#include <string>

namespace tq::lib::yaml {
namespace {

// Nested aliases: each level holds `width` aliases of the level below, so the last level stands
// for width^levels leaves while the text stays a few hundred bytes.
std::string Laughs(int levels, int width) {
  std::string text = "l0: &l0 [\"lol\"]\n";
  for (int level = 1; level <= levels; ++level) {
    std::string name = "l" + std::to_string(level);
    text += name + ": &" + name + " [";
    for (int i = 0; i < width; ++i) text += (i ? ", *l" : "*l") + std::to_string(level - 1);
    text += "]\n";
  }
  return text;
}

size_t CountNodes(const DocNode& node) {
  size_t n = 1;
  for (const DocNode& child : node.content) n += CountNodes(child);
  return n;
}

TEST(ParseYAMLTest, NestedAliasesAreRefusedBeforeTheyGrow) {
  struct Case {
    const char* name;
    int levels, width;
  };
  // The first would be over a million nodes; the second is the classic 9x9 (1.2 KB of text,
  // hundreds of millions of nodes).
  for (const Case& c : {Case{"six levels of ten", 6, 10}, Case{"nine levels of nine", 9, 9}}) {
    std::string text = Laughs(c.levels, c.width);
    auto doc = ParseYAML(text);
    ASSERT_FALSE(doc.ok()) << c.name;
    EXPECT_EQ(doc.error().Text(), "yaml: document contains excessive aliasing") << c.name;
    // Also when the aliases sit under a key nobody reads.
    doc = ParseYAML("current: a\nunused:\n" + [&] {
      std::string indented;
      for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        indented += "  " + text.substr(at, end - at + 1);
        at = end + 1;
      }
      return indented;
    }());
    ASSERT_FALSE(doc.ok()) << c.name;
    EXPECT_EQ(doc.error().Text(), "yaml: document contains excessive aliasing") << c.name;
  }
}

TEST(ParseYAMLTest, OrdinaryAliasesAreExpanded) {
  // A small anchor merged into many entries, and nested aliases that stay small.
  std::string many = "base: &b {a: 1, b: [x, y, z]}\nuses:\n";
  for (int i = 0; i < 200; ++i) many += "  - {<<: *b, name: n" + std::to_string(i) + "}\n";
  auto doc = ParseYAML(many);
  ASSERT_TRUE(doc.ok()) << doc.error().Text();
  const DocNode& uses = doc->Value(1);
  ASSERT_EQ(uses.content.size(), 200u);
  for (const DocNode& use : uses.content) {
    ASSERT_EQ(use.MapSize(), 2u);
    const DocNode& merged = use.Value(0);
    ASSERT_EQ(merged.kind, DocNode::Kind::kMapping);
    EXPECT_EQ(merged.Key(0).value, "a");
    EXPECT_EQ(merged.Value(1).content.size(), 3u);
  }
  EXPECT_EQ(uses.content[0].Value(0).line, 3);  // the alias's line, not the anchor's
  EXPECT_EQ(uses.content[0].Value(0).Key(0).line, 1);

  auto nested = ParseYAML(Laughs(3, 4));  // 4^3 leaves
  ASSERT_TRUE(nested.ok()) << nested.error().Text();
  EXPECT_EQ(CountNodes(nested->Value(3)), 1u + 4 + 16 + 64 * 2);
}

}  // namespace
}  // namespace tq::lib::yaml
