#include "reqbuild/diagnostics/diagnostics.h"

#include <gtest/gtest.h>

#include "reqbuild/requestfile/test_util.h"
#include "schema/pool.h"

namespace tq::reqbuild::diagnostics {
namespace {

using requestfile::TestViews;

std::vector<Diagnostic> Check(std::string_view data) {
  return Validate(data, TestViews().Of(schema::FindMessage(requestfile::kThing)), TestViews());
}

TEST(ValidateTest, KindsOfValues) {
  struct Case {
    std::string data;
    std::string path;  // "" with no message: no issue
    std::string message;
    Position at;
  };
  const std::vector<Case> cases = {
      {"spec:\n  size: \"42\"\n", "spec.size", "expected int, got string", {2, 9, 2}},
      {"name: 42\n", "name", "expected string, got int", {1, 7, 2}},
      {"spec: {size: 1.5}\n", "spec.size", "expected int, got float", {1, 14, 3}},
      {"tags:\n  a: b\n", "tags", "expected array, got object", {2, 3, 1}},
      {"name: [a]\n", "name", "expected string, got array", {1, 7, 1}},
      {"tags: [a, 1]\n", "tags.1", "expected string, got int", {1, 11, 1}},
      {"labels: {a: 1}\n", "labels.a", "expected string, got int", {1, 13, 1}},
      {"spec: {by_number: {1: {address: 7}}}\n",
       "spec.by_number.1.address",
       "expected string, got int",
       {1, 33, 1}},
      {"quota: abc\n", "quota", "expected int string (e.g. \"42\"), got \"abc\"", {1, 8, 3}},
      {"public_address: {address: 5}\n",
       "public_address.address",
       "expected string, got int",
       {1, 27, 1}},
      // Not reported here: unknown keys, nulls, the group's own object, value types.
      {"nope: 1\nname: ~\nnetwork: {subnet_id: 5}\ncolor: 7\ntimeout: 5\nquota: \"12\"\n",
       "",
       "",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    std::vector<Diagnostic> got = Check(c.data);
    if (c.message.empty()) {
      EXPECT_TRUE(got.empty()) << got[0].path << ": " << got[0].message;
      continue;
    }
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].path, c.path);
    EXPECT_EQ(got[0].message, c.message);
    EXPECT_EQ(got[0].position.line, c.at.line);
    EXPECT_EQ(got[0].position.column, c.at.column);
    EXPECT_EQ(got[0].position.length, c.at.length);
  }
  EXPECT_TRUE(Check("a: [").empty());
  EXPECT_TRUE(Check("").empty());
}

// Nested aliases under the recursive `root` node: each level repeats the one below ten times.
std::string NestedAliases(int levels) {
  std::string data = "l0: &l0 {label: 1}\n";
  for (int i = 1; i <= levels; ++i) {
    const std::string below = "*l" + std::to_string(i - 1);
    data += "l" + std::to_string(i) + ": &l" + std::to_string(i) + " {children: [";
    for (int k = 0; k < 10; ++k) data += (k ? ", " : "") + below;
    data += "]}\n";
  }
  return data + "root: *l" + std::to_string(levels) + "\n";
}

TEST(ValidateTest, AliasExpansion) {
  // A few reuses of an anchor are checked at each use.
  std::vector<Diagnostic> got = Check(NestedAliases(1));
  ASSERT_EQ(got.size(), 10u);
  EXPECT_EQ(got[9].path, "root.children.9.label");
  EXPECT_EQ(got[9].message, "expected string, got int");
  // Data the document reader refuses for its aliasing is not walked alias by alias (one
  // snippet per expanded leaf here, a hundred thousand of them).
  EXPECT_TRUE(Check(NestedAliases(5)).empty());
  EXPECT_EQ(Index::Build(NestedAliases(5)), nullptr);
}

TEST(IndexTest, Locate) {
  auto index = Index::Build("a:\n  b:\n    - x\n    - {c: hello}\n");
  ASSERT_NE(index, nullptr);
  Position p;
  ASSERT_TRUE(index->Locate("a.b[1].c", &p));
  EXPECT_EQ(p.line, 4);
  EXPECT_EQ(p.column, 11);
  EXPECT_EQ(p.length, 5);
  ASSERT_TRUE(index->Locate("a.b.1.c", &p));
  EXPECT_EQ(p.line, 4);
  ASSERT_TRUE(index->Locate("a.b", &p));  // a collection: one caret
  EXPECT_EQ(p.length, 1);
  EXPECT_FALSE(index->Locate("a.b.2", &p));
  EXPECT_FALSE(index->Locate("a.x", &p));
  EXPECT_FALSE(index->Locate("a.b.0.c", &p));
  // Locating leaves the tree as it was.
  ASSERT_TRUE(index->Locate("a.b.0", &p));
  EXPECT_EQ(p.line, 3);
  EXPECT_EQ(Index::Build(""), nullptr);
  EXPECT_EQ(Index::Build("a: ["), nullptr);
}

TEST(RenderTest, Snippets) {
  std::string data;
  for (int i = 1; i <= 12; ++i) data += "line" + std::to_string(i) + "\n";
  EXPECT_EQ(Render(data, "f.yaml", 9, 3, 2, "bad", 2, false),
            " --> f.yaml:9:3\n"
            "    |\n"
            "  7 | line7\n"
            "  8 | line8\n"
            "  9 | line9\n"
            "    |   ^^ bad\n"
            " 10 | line10\n"
            " 11 | line11");
  EXPECT_EQ(Render("a: \n", "<stdin>", 1, 1, 0, "", 0, false),
            " --> <stdin>:1:1\n"
            "   |\n"
            " 1 | a: \n"
            "   | ^\n"
            " 2 | ");
  EXPECT_EQ(Render("x\n", "f", 1, 1, 1, "m", 2, true),
            "\x1b[1m --> f:1:1\n\x1b[22m"
            "\x1b[2m   |\n\x1b[22m"
            "\x1b[2m 1 | \x1b[22mx\n"
            "\x1b[2m   | \x1b[22m\x1b[31;1m^\x1b[0;22m \x1b[31;1mm\x1b[0;22m\n"
            "\x1b[2m 2 | \x1b[22m");
}

TEST(RenderTest, Multiple) {
  const std::string data = "a\n";
  std::vector<Diagnostic> issues;
  EXPECT_EQ(RenderMultiple(data, "f", issues, 2, false), "");
  issues.push_back({"", {1, 1, 1}, "one"});
  EXPECT_EQ(RenderMultiple(data, "f", issues, 2, false),
            Render(data, "f", 1, 1, 1, "one", 2, false));
  for (int i = 0; i < 11; ++i) issues.push_back({"", {1, 1, 1}, "more"});
  const std::string text = RenderMultiple(data, "f", issues, 2, false);
  EXPECT_EQ(text.rfind("found 12 issues in 'f':\n\n", 0), 0u);
  EXPECT_NE(text.find("\n\n... and 2 more issue(s)"), std::string::npos);
  size_t snippets = 0;
  for (size_t at = text.find(" --> "); at != std::string::npos; at = text.find(" --> ", at + 1)) {
    ++snippets;
  }
  EXPECT_EQ(snippets, 10u);
  EXPECT_NE(text.back(), '\n');
}

}  // namespace
}  // namespace tq::reqbuild::diagnostics
