#include "reqbuild/syntaxhelp/syntax_help.h"

#include <gtest/gtest.h>

#include "schema/pool.h"

namespace tq::reqbuild::syntaxhelp {
namespace {

const view::Views& TestViews() {
  static const view::Views* views = [] {
    auto* v = new view::Views();
    lib::errors::Error err = v->Load(R"pb(
                                       message {
                                         type: "tq.syntaxhelptest.v1.PublicSubnet"
                                         variant: "ForUpdate"
                                         exclude: "public_subnet_id"
                                         exclude: "prefix_length"
                                         exclude: "create_time"
                                       }
                                       message {
                                         type: "tq.syntaxhelptest.v1.UpdatePublicSubnetRequest"
                                         field { proto: "public_subnet" variant: "ForUpdate" }
                                       }
                                     )pb",
                                     "overlay");
    EXPECT_FALSE(err) << err;
    return v;
  }();
  return *views;
}

const view::FieldView& FieldOf(const std::string& message, const std::string& field) {
  const view::MessageView& v = TestViews().Of(schema::FindMessage(message));
  const view::FieldView* fv = v.FindProto(field);
  EXPECT_NE(fv, nullptr) << field;
  return *fv;
}

TEST(SyntaxHelpTest, MessageWithOneofMapEnumAndList) {
  const view::FieldView& f =
      FieldOf("tq.syntaxhelptest.v1.UpdatePublicSubnetRequest", "public_subnet");
  EXPECT_EQ(GenerateSyntaxHelp(f, TestViews()),
            "{\n"
            "  annotations = {key=string, key=...},\n"
            "  cidr-allocation-method = auto-allocation={\n"
            "    prefix-length = integer\n"
            "  } | manual-allocation={\n"
            "    cidr = string,\n"
            "    public-prefix-pool-id = string\n"
            "  },\n"
            "  description = string,\n"
            "  hardware-pool-ids = string,...,\n"
            "  name = string,\n"
            "  type = DEDICATED|EPHEMERAL\n"
            "}");
  EXPECT_EQ(GenerateJSONSyntaxHelp(f, TestViews()),
            "{\n"
            "  \"annotations\": {\n"
            "    \"<key>\": \"string\", ...\n"
            "  },\n"
            "  \"cidr_allocation_method\": {\n"
            "    \"auto_allocation\": {\n"
            "      \"prefix_length\": \"integer\"\n"
            "    },\n"
            "    \"manual_allocation\": {\n"
            "      \"cidr\": \"string\",\n"
            "      \"public_prefix_pool_id\": \"string\"\n"
            "    }\n"
            "  },\n"
            "  \"description\": \"string\",\n"
            "  \"hardware_pool_ids\": [\n"
            "    \"string\", ...\n"
            "  ],\n"
            "  \"name\": \"string\",\n"
            "  \"type\": \"DEDICATED|EPHEMERAL\"\n"
            "}");
}

TEST(SyntaxHelpTest, ListOfMessages) {
  view::Views plain;
  const view::MessageView& req =
      plain.Of(schema::FindMessage("tarvon.rozuz.cloudregistry.v1.SetIpPermissionsRequest"));
  const view::FieldView* f = req.FindProto("ip_permissions");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(GenerateSyntaxHelp(*f, plain),
            "[\n  {\n    action = PULL|PUSH,\n    ip = string\n  }, ...\n]");
  EXPECT_EQ(GenerateJSONSyntaxHelp(*f, plain),
            "[\n  {\n    \"action\": \"PULL|PUSH\",\n    \"ip\": \"string\"\n  }, ...\n]");
}

TEST(SyntaxHelpTest, FieldKinds) {
  struct Case {
    std::string field;
    std::string shorthand;
    std::string json;
  };
  const std::vector<Case> cases = {
      {"counts", "{key=integer, key=...}", "{\n  \"<key>\": \"integer\", ...\n}"},
      {"leaves", "{key={\n  x = string,\n  y = integer\n}, key=...}",
       "{\n  \"<key>\": {\n    \"x\": \"string\",\n    \"y\": \"integer\"\n  }, ...\n}"},
      {"colors", "[\n  RED|BLUE, ...\n]", "[\n  \"RED|BLUE\", ...\n]"},
      {"blobs", "[\n  bytes, ...\n]", "[\n  \"bytes\", ...\n]"},
      {"data", "bytes", "\"bytes\""},
      {"float_value", "float", "\"float\""},
      {"f32", "float32", "\"float32\""},
      {"f64", "float64", "\"float64\""},
      {"double_value", "float64", "\"float64\""},
      {"empty", "{}", "{}"},
      {"root", "{\n  children = [\n    <Node>, ...\n  ],\n  label = string\n}",
       "{\n  \"children\": [\n    \"<Node>\", ...\n  ],\n  \"label\": \"string\"\n}"},
      {"all_unspecified", "", "\"\""},
      {"tags", "string,...", "[\n  \"string\", ...\n]"},
      {"count", "uint", "\"uint\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    const view::FieldView& f = FieldOf("tq.syntaxhelptest.v1.Zoo", c.field);
    EXPECT_EQ(GenerateSyntaxHelp(f, TestViews()), c.shorthand);
    EXPECT_EQ(GenerateJSONSyntaxHelp(f, TestViews()), c.json);
    // Cached: the same text again.
    EXPECT_EQ(GenerateSyntaxHelp(f, TestViews()), c.shorthand);
  }
}

TEST(SyntaxHelpTest, SiblingsOfOneTypeAreBothPrinted) {
  const view::FieldView& f = FieldOf("tq.syntaxhelptest.v1.PairHolder", "pair");
  EXPECT_EQ(GenerateSyntaxHelp(f, TestViews()),
            "{\n"
            "  first = {\n    x = string,\n    y = integer\n  },\n"
            "  second = {\n    x = string,\n    y = integer\n  }\n"
            "}");
}

TEST(ComposeFlagHelpTest, Sections) {
  EXPECT_EQ(ComposeFlagHelp("Usage.", "a = string", "{}", "  a  string\n"),
            "Usage.\nShorthand Syntax:\na = string\nJSON Syntax:\n\"{}\"\nFields:\n  a  string\n");
  EXPECT_EQ(ComposeFlagHelp("Usage.", "", "", ""), "Usage.");
}

}  // namespace
}  // namespace tq::reqbuild::syntaxhelp
