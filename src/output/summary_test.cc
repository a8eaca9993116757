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

}  // namespace
}  // namespace tq::output
