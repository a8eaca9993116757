#include "output/summary.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "output/encode.h"
#include "output/test_messages.h"

namespace tq::output {
namespace {

TEST(Summary, ColumnsAndFailures) {
  auto zoo = Result::Message(Zoo("id: \"z\""));
  // The default columns come first, then the paths.
  auto out = EncodeResult(zoo, "summary[i32]", "",
                          {std::make_shared<const Column>(Column{"X", "{{ .Id }}"})});
  EXPECT_EQ(*out, "+---+-----+\n| X | I32 |\n+---+-----+\n| z |   0 |\n+---+-----+\n");

  // A missing field fails strict columns with the row and column.
  auto missing = Encode("summary", zoo, {WithSummaryColumns({NewColumnFromPath("nope")})});
  ASSERT_FALSE(missing.ok());
  EXPECT_THAT(missing.error().Text(),
              testing::StartsWith("encoding summary: row 1 column \"nope\": template: :1:3: "
                                  "executing \"\" at <.Nope>: can't evaluate field Nope"));

  auto parse =
      Encode("summary", zoo,
             {WithSummaryColumns({std::make_shared<const Column>(Column{"A", "{{ .Id "})})});
  ASSERT_FALSE(parse.ok());
  EXPECT_THAT(parse.error().Text(),
              testing::StartsWith("encoding summary: column 0 template parse: "));
  EXPECT_THAT(parse.error().Text(), testing::EndsWith("(format=\"{{ .Id \")"));

  // Fallback columns on a message without values: all blank -> YAML.
  EXPECT_EQ(*EncodeResult(Result::Message(Zoo("i32: 3")), "summary", "", {}), "i32: 3\n");

  // Default columns by type; a oneof member that is not set reads nil.
  auto binding = Parse("outputzoo.v1.AccessBinding", "role_id: \"viewer\" subject { id: \"abc\" }");
  EXPECT_EQ(*EncodeResult(Result::Message(binding), "summary", "", {}),
            "+------------+---------+\n"
            "| SUBJECT ID | ROLE ID |\n"
            "+------------+---------+\n"
            "| abc        | viewer  |\n"
            "+------------+---------+\n");
  auto oneof = EncodeResult(
      Result::Message(Zoo("id: \"z\" disk { size: 3 }")), "summary", "",
      {std::make_shared<const Column>(
          Column{"T", "{{ if .Target.InstanceId }}I{{ else }}{{ .Target.Disk.Size }}{{ end }}"})});
  EXPECT_EQ(*oneof, "+---+\n| T |\n+---+\n| 3 |\n+---+\n");
  // Map values are joined in key order.
  auto joined = EncodeResult(
      Result::Message(Zoo("labels { key: \"b\" value: \"2\" } labels { key: \"a\" value: \"1\" }")),
      "summary", "", {std::make_shared<const Column>(Column{"L", "{{ joinMapValues .Labels }}"})});
  EXPECT_EQ(*joined, "+------+\n|  L   |\n+------+\n| a: 1 |\n| b: 2 |\n+------+\n");
}

// Rows of the program's own records, as a flow listing returns them.
class FlowRows : public CustomValue, public RecordRows {
 public:
  FlowRows(std::string package, std::string type, std::vector<std::vector<std::string>> rows)
      : package_(std::move(package)), type_(std::move(type)), rows_(std::move(rows)) {}
  std::string TypeName() const override { return "[]*" + type_; }
  std::string PackagePath() const override { return package_; }
  std::vector<tmpl::Value> Rows() const override {
    auto type = tmpl::RecordType(type_, {"Class", "Count"});
    std::vector<tmpl::Value> out;
    for (const auto& r : rows_) {
      if (r.empty()) {
        out.push_back(tmpl::NilPointer(type));
        continue;
      }
      out.push_back(tmpl::MakePointer(tmpl::MakeRecord(
          type, {{"Class", tmpl::Value::String(r[0])}, {"Count", tmpl::Value::String(r[1])}})));
    }
    return out;
  }

 private:
  std::string package_, type_;
  std::vector<std::vector<std::string>> rows_;
};

TEST(Summary, OwnRecordRows) {
  struct Case {
    std::string package, type;
    std::vector<std::vector<std::string>> rows;
    std::string want;
  };
  const Case cases[] = {
      // Known by type name: the default columns, a null row blank.
      {"commands/vpc/flows",
       "flows.FlowGroupRow",
       {{}, {"tcp", "3"}},
       "+-------+-------+\n| CLASS | COUNT |\n+-------+-------+\n|       |       |\n"
       "| tcp   |     3 |\n+-------+-------+\n"},
      // Only null rows: no record type, so the generic columns and blank rows.
      {"commands/vpc/flows",
       "flows.FlowGroupRow",
       {{}},
       "+----+------+-------------+\n| ID | NAME | DESCRIPTION |\n"
       "+----+------+-------------+\n|    |      |             |\n+----+------+-------------+\n"},
      // The shared access-policy code's own binding record wins by full identity.
      {kAccessPolicyPackage, "accesspolicy.AccessPolicyBinding", {{"x", "1"}}, "yaml"},
      // No rows at all print nothing.
      {"commands/vpc/flows", "flows.FlowGroupRow", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    Result rows = Result::Custom(std::make_shared<FlowRows>(c.package, c.type, c.rows));
    auto out = Encode("summary", rows);
    if (c.want == "yaml") {
      // TEMPLATE ID of a record without that field fails the row, strictly.
      ASSERT_FALSE(out.ok());
      EXPECT_THAT(out.error().Text(),
                  testing::HasSubstr("row 1 column \"TEMPLATE ID\": template: :1:3: executing "
                                     "\"\" at <.AccessPolicyTemplateId>: can't evaluate field"));
      continue;
    }
    ASSERT_TRUE(out.ok()) << out.error();
    EXPECT_EQ(*out, c.want);
  }
  // Columns of the user come first, as for messages.
  Result rows =
      Result::Custom(std::make_shared<FlowRows>("commands/vpc/flows", "flows.FlowGroupRow",
                                                std::vector<std::vector<std::string>>{{"a", "1"}}));
  EXPECT_EQ(*EncodeResult(rows, "summary[count]", "", {}),
            "+-------+\n| COUNT |\n+-------+\n|     1 |\n+-------+\n");
}

TEST(Summary, IndexedColumnPaths) {
  auto zoo = Result::Message(Zoo(R"pb(
    disks { disk_id: "d1" size: 10 }
    disks { disk_id: "d2" size: 20 }
    tags: "a"
    tags: "b"
  )pb"));
  struct {
    const char* format;
    const char* cells;  // the row line
  } cases[] = {
      {"summary[disks[1].size]", "|            20 |"},
      {"summary[disks[0].disk_id, tags[1]]", "| d1               | b       |"},
      // Out of range and on an empty list: a blank cell, not a failure.
      {"summary[tags[0], disks[7].size, ratios[0]]", "| a       |               |           |"},
      {"summary[disks[01].disk-id]", "| d2                |"},
  };
  for (const auto& c : cases) {
    auto out = EncodeResult(zoo, c.format, "", {});
    ASSERT_TRUE(out.ok()) << c.format << ": " << out.error();
    EXPECT_NE(out->find(c.cells), std::string::npos) << c.format << "\n" << *out;
  }
  // An index that is not a number leaves the path as written: it fails to parse.
  auto bad = EncodeResult(zoo, "summary[disks[x].size]", "", {});
  ASSERT_FALSE(bad.ok());
  EXPECT_THAT(bad.error().Text(), testing::HasSubstr("column 0 template parse"));
}

}  // namespace
}  // namespace tq::output
