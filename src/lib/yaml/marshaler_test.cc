#include "lib/yaml/marshaler.h"

#include <gtest/gtest.h>
#include <yaml-cpp/yaml.h>

#include <cstdio>
#include <iterator>
#include <string>

#include "lib/yaml/resolve.h"

namespace tq::lib::yaml {
namespace {

std::string Convert(const Marshaler& m, std::string_view json) {
  errors::Result<std::string> yaml = m.JSONToYAML(json);
  EXPECT_TRUE(yaml.ok()) << yaml.error();
  return yaml.value_or("");
}

TEST(JSONToYAML, Objects) {
  const std::string json =
      R"({"id":"123","name":"abc","flag":"yes","empty":"","size":5,"ratio":1000000,)"
      R"("at":"2024-01-02T03:04:05Z","description":"a\nb","labels":{"2":"x","10":"y"},)"
      R"("list":[],"map":{},"items":[{"@type":"t.B","v":[1,"2"]}],"nothing":null,"ok":true})";
  EXPECT_EQ(Convert(NewMarshaler({Indent(2)}), json),
            "id: \"123\"\n"
            "name: abc\n"
            "flag: yes\n"
            "empty: \"\"\n"
            "size: 5\n"
            "ratio: 1000000\n"
            "at: \"2024-01-02T03:04:05Z\"\n"
            "description: |-\n"
            "  a\n"
            "  b\n"
            "labels:\n"
            "  \"2\": x\n"
            "  \"10\": y\n"
            "list: []\n"
            "map: {}\n"
            "items:\n"
            "  - '@type': t.B\n"
            "    v:\n"
            "      - 1\n"
            "      - \"2\"\n"
            "nothing: null\n"
            "ok: true\n");
  EXPECT_EQ(Convert(NewMarshaler(), R"({"a":{"b":[{"c":"123","d":"x\ny"}]}})"),
            "a:\n"
            "    b:\n"
            "        - c: \"123\"\n"
            "          d: |-\n"
            "            x\n"
            "            y\n");
}

TEST(JSONToYAML, PackageLevelUsesIndentFour) {
  errors::Result<std::string> yaml =
      JSONToYAML(R"([{"@type":"type.example/E","violations":[{"field":"a"}]}])");
  ASSERT_TRUE(yaml.ok()) << yaml.error();
  EXPECT_EQ(*yaml,
            "- '@type': type.example/E\n"
            "  violations:\n"
            "    - field: a\n");
}

TEST(JSONToYAML, TopLevelScalarsAndEmptyInput) {
  Marshaler m = NewMarshaler();
  EXPECT_EQ(Convert(m, "\"123\""), "\"123\"\n");
  EXPECT_EQ(Convert(m, "123"), "123\n");
  EXPECT_EQ(Convert(m, "\"abc\""), "abc\n");
  EXPECT_EQ(Convert(m, "null"), "null\n");
  EXPECT_EQ(Convert(m, ""), "null\n");
  EXPECT_EQ(Convert(m, "[]"), "[]\n");
  EXPECT_EQ(Convert(m, " {} "), "{}\n");
}

TEST(JSONToYAML, ReusedMarshalerWritesEachDocumentAlone) {
  Marshaler m = NewMarshaler({Indent(2)});
  EXPECT_EQ(Convert(m, R"({"a":1})"), "a: 1\n");
  EXPECT_EQ(Convert(m, R"({"b":2})"), "b: 2\n");
}

TEST(JSONToYAML, ReaderErrorReturnedAsIs) {
  errors::Result<std::string> yaml = NewMarshaler().JSONToYAML(R"({"a":)");
  ASSERT_FALSE(yaml.ok());
  EXPECT_EQ(yaml.error().Text(), "yaml: line 1: did not find expected node content");
  EXPECT_EQ(errors::Unwrap(yaml.error()), errors::Error());
}

TEST(JSONToYAML, Indents) {
  const std::string json = R"({"a":{"b":1}})";
  EXPECT_EQ(Convert(NewMarshaler(), json), "a:\n    b: 1\n");
  EXPECT_EQ(Convert(NewMarshaler({Indent(0)}), json), "a:\n    b: 1\n");
  EXPECT_EQ(Convert(NewMarshaler({Indent(1)}), json), "a:\n  b: 1\n");
  EXPECT_EQ(Convert(NewMarshaler({Indent(3)}), json), "a:\n   b: 1\n");
  EXPECT_EQ(Convert(NewMarshaler({Indent(10)}), json), "a:\n  b: 1\n");
  EXPECT_EQ(Convert(NewMarshaler({Indent(3), Indent(2)}), json), "a:\n  b: 1\n");
  EXPECT_EQ(NewMarshaler({Indent(2)}).indent(), 2);
}

TEST(JSONToYAML, DeepestNesting) {
  std::string json = std::string(10000, '[') + std::string(10000, ']');
  std::string yaml = Convert(NewMarshaler({Indent(2)}), json);
  std::string expected;
  for (int i = 0; i < 9999; ++i) expected += "- ";
  EXPECT_EQ(yaml, expected + "[]\n");
}

TEST(JSONToYAML, NegativeIndentStopsTheProcess) {
  EXPECT_EXIT(NewMarshaler({Indent(-1)}), testing::ExitedWithCode(2),
              "^panic: yaml: cannot indent to a negative number of spaces\n$");
}

std::string JsonQuote(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// Whatever the text, another YAML reader gets the same text back from every position, and a
// text that would read as another type is quoted.
TEST(JSONToYAML, TextsReadBackUnchanged) {
  const std::string texts[] = {
      "123",         "true",     "yes",          "null",     "",
      "~",           "1e3",      "0.5",          "-",        "a: b",
      "#x",          "@x",       " lead",        "trail ",   "2001-12-14",
      "multi\nline", "tab\tin",  "é日本",        "😀",        "\x01\x7f",
      "a\n",         "a\n\n",    "\n",           "\na",      " a\nb",
      "  a\n b\n",   "a \nb",    "a\n\n\nb\n\n", "'quoted'", "\"dq\"",
      "back\\slash", "- item",   "? k",          "[a]",      "{a}",
      "a # b",       "---",      "...",          "<<",       "a\tb\nc",
      "\u00a0x",     "x\u2029y", "a\rb",         "a\r\nb",   std::string(130, 'k'),
      "k\nk",
  };
  for (int indent : {2, 4}) {
    for (const std::string& t : texts) {
      std::string q = JsonQuote(t);
      std::string json =
          "{\"k\":" + q + ",\"l\":[" + q + ",{\"m\":" + q + ",\"n\":[[" + q + "]]}]," + q + ":1}";
      std::string yaml = Convert(NewMarshaler({Indent(indent)}), json);
      YAML::Node doc;
      try {
        doc = YAML::Load(yaml);
      } catch (const YAML::Exception& e) {
        ADD_FAILURE() << "indent " << indent << " text " << q << ": " << e.what() << "\n" << yaml;
        continue;
      }
      const YAML::Node values[] = {doc["k"], doc["l"][0], doc["l"][1]["m"], doc["l"][1]["n"][0][0]};
      for (const YAML::Node& v : values) {
        ASSERT_TRUE(v.IsScalar()) << q << "\n" << yaml;
        EXPECT_EQ(v.Scalar(), t) << "indent " << indent << " text " << q << "\n" << yaml;
        if (Resolve(t) != ResolvedType::kString) {
          EXPECT_EQ(v.Tag(), "!") << "not quoted: " << q << "\n" << yaml;
        }
      }
      ASSERT_EQ(doc.size(), 3u) << yaml;
      auto it = doc.begin();
      std::advance(it, 2);
      EXPECT_EQ(it->first.Scalar(), t) << "key " << q << "\n" << yaml;
    }
  }
}

}  // namespace
}  // namespace tq::lib::yaml
