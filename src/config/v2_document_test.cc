#include "config/v2_document.h"

#include <gtest/gtest.h>

#include "config/extensions.h"
#include "lib/fs/mem_file_system.h"

namespace tq::config {

using lib::yaml::Decoder;
using lib::yaml::DocNode;

namespace {

TEST(V2DocumentTest, WritesAndReadsBack) {
  V2ConfigFileSpec spec;
  spec.version = 2;
  spec.current_profile = "p";
  V2Profile& p = spec.profiles["p"];
  p.based_on = "base";
  p.retry = 3;
  p.impersonate_service_account_id = "sa";
  p.summary = std::vector<std::string>{"name", "id"};
  p.resource_boundaries = ResourceBoundaries{{BoundaryResource{"folder", "f1"}, ""}};
  p.s3.max_queue_size = 4;
  spec.profiles["empty"];
  spec.services["compute"] = V2Service{"", ServiceEndpoint{"h:1", true, false}, 1};

  auto text = EncodeV2ConfigFileSpec(spec);
  ASSERT_TRUE(text.ok()) << text.error();
  EXPECT_EQ(*text,
            "version: 2\n"
            "current-profile: p\n"
            "keep-log-files: 0\n"
            "keep-log-days: 0\n"
            "profiles:\n"
            "  empty:\n"
            "    rozuz-id: \"\"\n"
            "    folder-id: \"\"\n"
            "  p:\n"
            "    based-on: base\n"
            "    retry: 3\n"
            "    resource-boundaries:\n"
            "      - resource:\n"
            "          type: folder\n"
            "          id: f1\n"
            "    impersonate_service_account_id: sa\n"
            "    rozuz-id: \"\"\n"
            "    folder-id: \"\"\n"
            "    summary:\n"
            "      - name\n"
            "      - id\n"
            "    s3:\n"
            "      max-queue-size: 4\n"
            "services:\n"
            "  compute:\n"
            "    endpoint:\n"
            "      address: h:1\n"
            "      plaintext: true\n"
            "      insecure: false\n"
            "    version: 1\n");
  auto back = DecodeV2ConfigFileSpec(*text);
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_EQ(back->profiles.at("p").summary, p.summary);
  EXPECT_EQ(back->profiles.at("p").resource_boundaries, p.resource_boundaries);
  EXPECT_EQ(back->profiles.at("p").retry, 3);
  EXPECT_EQ(back->services.at("compute"), spec.services.at("compute"));

  lib::fs::MemFileSystem fs;
  EXPECT_EQ(SaveV2ConfigFileSpec(fs, "/c.yaml", nullptr).Text(), "config spec is nil");
  ASSERT_FALSE(SaveV2ConfigFileSpec(fs, "/c.yaml", &spec));
  EXPECT_EQ(fs.ReadFile("/c.yaml").value_or(""), *text);
}

TEST(V2DocumentTest, ReadErrors) {
  struct Case {
    std::string yaml;
    std::string want;
  };
  const std::vector<Case> cases = {
      {"profiles:\n  p:\n    colour: red\n",
       "yaml: unmarshal errors:\n  line 3: field colour not found in type config.Profile"},
      {"versions: 2\n",
       "yaml: unmarshal errors:\n  line 1: field versions not found in type config.ConfigFileSpec"},
      {"profiles:\n  p:\n    resource-boundaries:\n",
       "resource-boundaries must be a non-empty list"},
      {"profiles:\n  p:\n    resource-boundaries: [{scope: ' '}]\n",
       "resource-boundaries[0]: scope must be non-empty"},
  };
  for (const Case& c : cases) {
    auto got = DecodeV2ConfigFileSpec(c.yaml);
    ASSERT_FALSE(got.ok()) << c.yaml;
    EXPECT_EQ(got.error().Text(), c.want);
  }
  auto absent = DecodeV2ConfigFileSpec("profiles:\n  p:\n    region: ru\n");
  ASSERT_TRUE(absent.ok());
  EXPECT_FALSE(absent->profiles.at("p").resource_boundaries.has_value());
}

struct Tracing : ExtensionConfig {
  std::string endpoint;
  void Decode(Decoder& d, const DocNode& node) override {
    d.Record(node, "tracing.Config", [&](const std::string& key, const DocNode& v) {
      if (key != "endpoint") return false;
      d.String(v, &endpoint);
      return true;
    });
  }
};
struct Other : ExtensionConfig {
  void Decode(Decoder&, const DocNode&) override {}
};

TEST(ExtensionsTest, RegistryAndParsing) {
  V2ExtensionRegistry registry;
  ASSERT_FALSE(registry.Register<Tracing>("tracing", "tracing.Config"));
  EXPECT_EQ(registry.Register<Other>("tracing", "other.Config").Text(),
            "extension 'tracing' already registered");
  EXPECT_EQ(registry.Register<Tracing>("tracing2", "tracing.Config").Text(),
            "type 'tracing.Config' already registered with name 'tracing'. Plz use type aliases "
            "to register same types");

  auto spec = DecodeV2ConfigFileSpec(
      "profiles:\n  p:\n    extensions:\n      tracing:\n        endpoint: t:1\n"
      "  q:\n    extensions:\n      tracing:\n        colour: red\n");
  ASSERT_TRUE(spec.ok()) << spec.error();
  auto parsed = ParseV2Extensions(spec->profiles.at("p").extensions, &registry);
  ASSERT_TRUE(parsed.ok()) << parsed.error();
  ASSERT_NE(parsed->Get<Tracing>(), nullptr);
  EXPECT_EQ(parsed->Get<Tracing>()->endpoint, "t:1");

  auto bad = ParseV2Extensions(spec->profiles.at("q").extensions, &registry);
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().Text(),
            "failed to deserialize config extension 'tracing': yaml: unmarshal errors:\n"
            "  line 9: field colour not found in type tracing.Config");

  auto unregistered = ParseV2Extensions(spec->profiles.at("p").extensions, nullptr);
  ASSERT_FALSE(unregistered.ok());
  EXPECT_EQ(unregistered.error().Text(), "extension named 'tracing' not registered");
  auto none = ParseV2Extensions({}, nullptr);
  ASSERT_TRUE(none.ok());
  EXPECT_TRUE(none->empty());
}

}  // namespace
}  // namespace tq::config
