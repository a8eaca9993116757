#include "reqbuild/requestfile/example.h"

#include <gtest/gtest.h>

#include "reqbuild/requestfile/test_util.h"
#include "schema/pool.h"

namespace tq::reqbuild::requestfile {
namespace {

const view::MessageView& ThingView() { return TestViews().Of(schema::FindMessage(kThing)); }

TEST(ExampleTest, YamlTemplateOfANestedRequest) {
  auto yaml = ExampleYaml(GenerateExampleRequest(ThingView(), TestViews()));
  ASSERT_TRUE(yaml.ok()) << yaml.error();
  EXPECT_EQ(yaml.value(),
            "color: COLOR_UNSPECIFIED | RED | BLUE\n"
            "labels:\n"
            "  \"\": \"\"\n"
            "name: \"\"\n"
            "network:\n"
            "  public_address:\n"
            "    address: \"\"\n"
            "  subnet_id: \"\"\n"
            "quota: 0\n"
            "root:\n"
            "  child: {}\n"
            "  children:\n"
            "  - {}\n"
            "  label: \"\"\n"
            "spec:\n"
            "  by_number:\n"
            "    \"0\":\n"
            "      address: \"\"\n"
            "  \"on\": false\n"  // a YAML 1.1 boolean as a key stays text
            "  size: 0\n"
            "tags:\n"
            "- \"\"\n"
            "thing_id: \"\"\n"
            "timeout: 0s\n");
}

TEST(ExampleTest, YamlSequencesOfObjects) {
  auto doc = view::ParseJson(R"({"b": [{"x": 1, "y": [true]}, [2]], "a": {"c": "yes"}})");
  ASSERT_TRUE(doc.ok());
  auto yaml = ExampleYaml(doc.value());
  ASSERT_TRUE(yaml.ok()) << yaml.error();
  EXPECT_EQ(yaml.value(),
            "a:\n"
            "  c: \"yes\"\n"
            "b:\n"
            "- x: 1\n"
            "  \"y\":\n"
            "  - true\n"
            "- - 2\n");
}

TEST(ExampleTest, JsonTemplateIsSortedWithoutFinalLineFeed) {
  const view::MessageView& spec = TestViews().Of(schema::FindMessage("tq.reqbuildfile.v1.Spec"));
  EXPECT_EQ(ExampleJson(GenerateExampleRequest(spec, TestViews())),
            "{\n  \"by_number\": {\n    \"0\": {\n      \"address\": \"\"\n    }\n  },\n  \"on\": "
            "false,\n  \"size\": 0\n}");
}

TEST(ExampleTest, NaturalOrder) {
  struct Case {
    std::string a, b;
    bool less;
  };
  const std::vector<Case> cases = {
      {"a2", "a10", true},  {"a10", "a2", false}, {"a_b", "ab", true},
      {"ab", "a_b", false}, {"a", "ab", true},    {"b", "a", false},
  };
  for (const Case& c : cases) EXPECT_EQ(NaturalLess(c.a, c.b), c.less) << c.a << " " << c.b;
}

}  // namespace
}  // namespace tq::reqbuild::requestfile
