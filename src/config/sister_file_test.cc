#include "config/sister_file.h"

#include <gtest/gtest.h>

#include "config/yaml_errors.h"
#include "lib/fs/mem_file_system.h"

namespace tq::config {
namespace {

using endpointtree::Endpoint;

// A file with every kind of key; written back byte for byte.
constexpr char kFull[] = R"(version: 1
current-profile: dev
keep-log-files: 3
keep-log-days: 0
profiles:
    dev:
        resource-boundaries:
            - resource:
                type: resource-manager.cloud
                id: c1
            - scope: s
        user: alice
        impersonate_service_account_id: sa1
        environment: lab
        auth-method: federation
        rozuz-id: r1
        folder-id: f1
        format: json
        extensions:
            tool:
                answer: 42
    empty:
        rozuz-id: ""
        folder-id: ""
    gone: null
users:
    alice:
        token: oauth
        iam-token: t1
        federation-id: fed
        userpool-id: pool
        subject-id: sub
        username: al
        fed-auth-browser-skip: true
    ghost: null
environments:
    bare:
        endpoint: null
    lab:
        based-on: prod
        federation-endpoint: fed.lab:443
        endpoint: null
        compute:
            endpoint:
                address: compute.lab:443
                plaintext: true
                insecure: false
        iam:
            endpoint: null
            v1:
                endpoint: null
                services:
                    service-account:
                        address: sa.lab:443
                        plaintext: false
                        insecure: true
        endpointsv2:
            endpoint:
                address: v2:443
                plaintext: false
                insecure: false
    null-env: null
default-syntax: 2
cli-auto-prompt: "on"
services:
    compute:
        syntax: 1
        version: 0
    dns: {}
)";

TEST(SisterFileTest, RoundTrip) {
  auto map = DecodePrivateVersionedConfigMap(kFull);
  ASSERT_TRUE(map.ok()) << map.error();
  EXPECT_EQ(map->version, 1);
  const ConfigMap& c = map->config_map;
  EXPECT_EQ(c.profiles.at("dev")->resource_boundaries.size(), 2u);
  EXPECT_EQ(c.profiles.at("gone"), nullptr);
  EXPECT_EQ(c.users.at("ghost"), nullptr);
  EXPECT_EQ(c.environments.at("null-env"), nullptr);
  const PrivateEnvironment& lab = *c.environments.at("lab");
  EXPECT_EQ(*lab.endpoints.Get("tarvon.rozuz.priv.compute"), (Endpoint{"compute.lab:443", true}));
  EXPECT_EQ(lab.endpoints_v2.Get("tarvon.rozuz.priv")->address, "v2:443");
  EXPECT_EQ(c.cli_auto_prompt, "on");
  EXPECT_EQ(c.services.at("compute").version, 0);
  EXPECT_FALSE(c.services.at("dns").syntax);

  auto text = EncodePrivateVersionedConfigMap(*map);
  ASSERT_TRUE(text.ok());
  EXPECT_EQ(*text, kFull);
}

TEST(SisterFileTest, EmptyValuesLeftOutAndAlwaysWrittenKeys) {
  VersionedConfigMap map;
  EXPECT_EQ(*EncodePrivateVersionedConfigMap(map),
            "keep-log-files: 0\nkeep-log-days: 0\nenvironments: {}\n");
  auto empty = DecodePrivateVersionedConfigMap("");
  ASSERT_TRUE(empty.ok());
  EXPECT_TRUE(empty->config_map.environments.empty());
}

TEST(SisterFileTest, StrictDecoding) {
  struct Case {
    const char* text;
    const char* want;
  };
  const Case cases[] = {
      {"colour: x\n", "line 1: field colour not found in type configfile.VersionedConfigMap"},
      {"profiles:\n  p:\n    colour: x\n",
       "line 3: field colour not found in type configfile.PrivateProfileYAML"},
      {"profiles:\n  p: {}\n  p: {}\n", "line 3: mapping key \"p\" already defined at line 2"},
      {"users:\n  u:\n    token: [1]\n", "line 3: cannot unmarshal !!seq into string"},
      {"environments:\n  e:\n    endpoints: {}\n",
       "line 3: field endpoints not found in type configfile.PrivateEnvironment"},
      {"environments:\n  e:\n    load_balancer: {}\n",
       "line 3: field load_balancer not found in type configfile.PrivateEnvironment"},
      {"environments:\n  e:\n    compute:\n      bogus: 1\n",
       "line 4: field bogus not found in type endpointconfig.Compute"},
      {"environments:\n  e:\n    endpointsv2:\n      based-on: x\n",
       "line 4: field based-on not found in type endpointconfig.Endpoints"},
      {"environments:\n  e:\n    endpoint: null\n    endpoint: null\n",
       "line 4: field endpoint already set in type configfile.PrivateEnvironment"},
      {"services:\n  s:\n    sintax: 1\n",
       "line 3: field sintax not found in type configfile.PrivateServiceRouting"},
  };
  for (const Case& c : cases) {
    auto map = DecodePrivateVersionedConfigMap(c.text);
    ASSERT_FALSE(map.ok()) << c.text;
    EXPECT_EQ(map.error().Text(), std::string("yaml: unmarshal errors:\n  ") + c.want) << c.text;
  }
  auto null_boundaries =
      DecodePrivateVersionedConfigMap("profiles:\n  p:\n    resource-boundaries:\n");
  ASSERT_FALSE(null_boundaries.ok());
  EXPECT_EQ(null_boundaries.error().Text(), "resource-boundaries must be a non-empty list");
  // The configuration's user words for the tree's types.
  auto tree_error = DecodePrivateVersionedConfigMap("environments:\n  e:\n    compute: 1\n");
  EXPECT_EQ(LegacyYAMLError(tree_error.error(), "private").Text(),
            "yaml: unmarshal errors:\n  line 3: cannot unmarshal !!int `1` into endpoints.Compute");
}

TEST(SisterFileTest, SaveAndLoad) {
  lib::fs::MemFileSystem fs;
  auto missing = LoadPrivateVersionedConfigMap(fs, "/home/c.yaml");
  ASSERT_TRUE(missing.ok());
  EXPECT_TRUE(missing->config_map.profiles.empty());

  EXPECT_EQ(SavePrivateVersionedConfigMap(fs, "/home/c.yaml", nullptr).Text(), "config-map is nil");
  ASSERT_FALSE(fs.MkdirAll("/home", 0700));
  auto map = DecodePrivateVersionedConfigMap(kFull);
  ASSERT_TRUE(map.ok());
  ASSERT_FALSE(SavePrivateVersionedConfigMap(fs, "/home/c.yaml", &*map));
  EXPECT_EQ(fs.ReadFile("/home/c.yaml").value_or(""), kFull);

  fs.SetFailure("rename", "/home/*", EIO);
  auto err = SavePrivateVersionedConfigMap(fs, "/home/c.yaml", &*map);
  ASSERT_TRUE(err);
  EXPECT_NE(err.Text().find(" → /home/c.yaml: "), std::string::npos) << err;
}

// The context picker's round: load, resolve the profile's environment, save. The saved
// environment holds its base's endpoints as well as its own; the other environments are
// written back as read.
TEST(SisterFileTest, ResolvedEnvironmentIsSavedMerged) {
  lib::fs::MemFileSystem fs;
  ASSERT_FALSE(fs.MkdirAll("/home", 0700));
  auto map = DecodePrivateVersionedConfigMap(kFull);
  ASSERT_TRUE(map.ok());
  auto config = map->config_map.Config("dev");
  ASSERT_TRUE(config.ok()) << config.error();
  map->config_map.current_profile = "dev";
  ASSERT_FALSE(SavePrivateVersionedConfigMap(fs, "/home/c.yaml", &*map));

  auto back = LoadPrivateVersionedConfigMap(fs, "/home/c.yaml");
  ASSERT_TRUE(back.ok()) << back.error();
  const PrivateEnvironment& lab = *back->config_map.environments.at("lab");
  auto prod = PrivateDefaultEndpoints("prod");
  ASSERT_TRUE(prod.ok());
  EXPECT_EQ(lab.endpoints.Get("tarvon.rozuz.priv.dns.v1")->address,
            prod->Get("tarvon.rozuz.priv.dns")->address);
  EXPECT_EQ(lab.endpoints.Get("tarvon.rozuz.priv.compute.v1.DiskService")->address,
            "compute.lab:443");
  EXPECT_EQ(lab.endpoints.Get("tarvon.rozuz.priv.iam.v1.ServiceAccountService")->address,
            "sa.lab:443");
  EXPECT_EQ(lab.endpoints_v2.Get("tarvon.rozuz.priv")->address, "v2:443");
  EXPECT_EQ(lab.endpoints_v2.Get("tarvon.rozuz.priv.iam"), nullptr);
  EXPECT_TRUE(back->config_map.environments.at("bare")->endpoints.Empty());
}

}  // namespace
}  // namespace tq::config
