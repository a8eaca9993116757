#include "config/public_profiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/public_load.h"
#include "config/regions.h"
#include "config/yaml_errors.h"
#include "lib/fs/real_file_system.h"
#include "lib/fs/test_dir.h"

namespace tq::config {
namespace {

std::string PublicErrorText(const std::string& yaml) {
  auto decoded = DecodePublicProfiles(yaml);
  if (decoded.ok()) return "<ok>";
  return LegacyYAMLError(decoded.error(), "public").Text();
}

TEST(DecodePublicProfilesTest, StrictReadErrors) {
  struct Case {
    const char* name;
    std::string yaml;
    std::string want;
  };
  const std::vector<Case> cases = {
      {"unknown profile key", "profiles:\n  default:\n    folder-id: f\n    colour: red\n",
       "yaml: unmarshal errors:\n  line 4: field colour not found in type public.Config"},
      {"unknown top-level key", "current: a\nversion: 2\n",
       "yaml: unmarshal errors:\n  line 2: field version not found in type public.Profiles"},
      {"repeated profile key", "profiles:\n  a:\n    folder-id: x\n    folder-id: y\n",
       "yaml: unmarshal errors:\n  line 4: field folder-id already set in type public.Config"},
      {"repeated profile name", "profiles:\n  a: {}\n  a: {}\n",
       "yaml: unmarshal errors:\n  line 3: mapping key \"a\" already defined at line 2"},
      {"bool of wrong kind", "profiles:\n  a:\n    no-browser: maybe\n",
       "yaml: unmarshal errors:\n  line 3: cannot unmarshal !!str `maybe` into bool"},
      {"quoted number into int", "profiles:\n  a:\n    s3:\n      max-queue-size: \"5\"\n",
       "yaml: unmarshal errors:\n  line 4: cannot unmarshal !!str `5` into int"},
      {"long value cut", "profiles:\n  a:\n    s3:\n      max-queue-size: abcdefghijkl\n",
       "yaml: unmarshal errors:\n  line 4: cannot unmarshal !!str `abcdefg...` into int"},
      {"unknown s3 key", "profiles:\n  a:\n    s3:\n      speed: 1\n",
       "yaml: unmarshal errors:\n  line 4: field speed not found in type public.S3Config"},
      {"format as mapping", "profiles:\n  a:\n    format:\n      x: 1\n",
       "yaml: unmarshal errors:\n  line 4: cannot unmarshal !!map into encoder.Format"},
      {"profiles as list", "profiles:\n  - a\n",
       "yaml: unmarshal errors:\n  line 2: cannot unmarshal !!seq into public.ConfigMap"},
      {"several problems", "profiles:\n  a:\n    x: 1\n    y: 2\n",
       "yaml: unmarshal errors:\n  line 3: field x not found in type public.Config\n"
       "  line 4: field y not found in type public.Config"},
      {"unknown routing key", "services:\n  compute:\n    syntax: 2\n",
       "yaml: unmarshal errors:\n  line 3: field syntax not found in type public.ServiceRouting"},
      {"syntax error", "profiles: [a\n", "<syntax>"},
  };
  for (const Case& c : cases) {
    std::string got = PublicErrorText(c.yaml);
    if (c.want == "<syntax>") {
      EXPECT_EQ(got.rfind("yaml: line ", 0), 0u) << c.name << ": " << got;
    } else {
      EXPECT_EQ(got, c.want) << c.name;
    }
  }
}

TEST(DecodePublicProfilesTest, ReadsEveryKey) {
  auto decoded = DecodePublicProfiles(R"(current: work
profiles:
  work:
    token: oauth
    instance-service-account: true
    federation-id: fed
    userpool-id: pool
    subject-id: subj
    username: user
    auth-method: yubikey
    endpoint: api.example:443
    federation-endpoint: fed.example
    tracing-endpoint: trace.example
    storage-endpoint: s3.example
    rozuz-id: cloud
    folder-id: folder
    folder-name: fname
    organization-id: org
    compute-default-zone: zone-a
    format: json
    jq: .id
    mqtt: mqtt.example:8883
    "-": sa-to-impersonate
    fed-auth-browser-skip: yes
    no-browser: on
    region: kz
    s3:
      multipart-chunksize: 8MB
      multipart-threshold: 16MB
      max-concurrent-requests: 0x10
      max-queue-size: 1_000
    service-account-key:
      id: key-id
      service_account_id: sa
      createdAt: "2024-01-02T03:04:05.123456789Z"
      key_algorithm: RSA_4096
      private_key: |
        -----BEGIN PRIVATE KEY-----
        abc
        -----END PRIVATE KEY-----
  empty:
services:
  compute:
    version: v0
  vpc:
)");
  ASSERT_TRUE(decoded.ok()) << decoded.error();
  const PublicProfiles& p = *decoded;
  EXPECT_EQ(p.current, "work");
  ASSERT_TRUE(p.all.at("work").has_value());
  const PublicConfig& w = *p.all.at("work");
  EXPECT_EQ(w.token, "oauth");
  EXPECT_TRUE(w.instance_service_account);
  EXPECT_EQ(w.impersonate_service_account_id, "sa-to-impersonate");
  EXPECT_TRUE(w.fed_auth_browser_skip);
  EXPECT_TRUE(w.no_browser);
  EXPECT_EQ(w.s3.max_concurrent_requests, 16);
  EXPECT_EQ(w.s3.max_queue_size, 1000);
  EXPECT_EQ(w.output_format, "json");
  ASSERT_TRUE(w.service_account_key.has_value());
  EXPECT_EQ(w.service_account_key->service_account_id, "sa");
  EXPECT_EQ(w.service_account_key->created_at, "2024-01-02T03:04:05.123456789Z");
  EXPECT_EQ(w.service_account_key->key_algorithm, 2);
  EXPECT_EQ(w.service_account_key->private_key,
            "-----BEGIN PRIVATE KEY-----\nabc\n-----END PRIVATE KEY-----\n");
  EXPECT_FALSE(p.all.at("empty").has_value());
  EXPECT_EQ(p.services.at("compute")->version, "v0");
  EXPECT_FALSE(p.services.at("vpc").has_value());
}

TEST(DecodePublicProfilesTest, MergeKeysFillWhatAProfileLeavesOpen) {
  auto decoded = DecodePublicProfiles(
      "profiles:\n"
      "  base: &base\n    folder-id: base-folder\n    rozuz-id: base-cloud\n"
      "  derived:\n    <<: *base\n    folder-id: own-folder\n");
  ASSERT_TRUE(decoded.ok()) << decoded.error();
  const PublicConfig& d = *decoded->all.at("derived");
  EXPECT_EQ(d.folder_id, "own-folder");
  EXPECT_EQ(d.rozuz_id, "base-cloud");
  EXPECT_FALSE(DecodePublicProfiles("profiles:\n  a:\n    <<: 5\n").ok());
}

TEST(DecodePublicProfilesTest, KeyWithUnknownMemberFailsTheDocument) {
  auto decoded = DecodePublicProfiles(
      "profiles:\n  a:\n    user-account-key:\n      id: k\n      colour: red\n");
  ASSERT_FALSE(decoded.ok());
  EXPECT_EQ(decoded.error().Text(), "proto: unknown field \"colour\"");

  // Creation times take the key's own form: UTC, and 0, 3, 6 or 9 fractional digits.
  struct Case {
    const char* written;
    const char* read;
  };
  for (const Case& c : std::vector<Case>{
           {"2024-01-02T06:04:05+03:00", "2024-01-02T03:04:05Z"},
           {"2024-01-02T03:04:05.5Z", "2024-01-02T03:04:05.500Z"},
           {"2024-01-02T03:04:05.0001Z", "2024-01-02T03:04:05.000100Z"},
           {"2024-01-02T03:04:05.123456789Z", "2024-01-02T03:04:05.123456789Z"},
       }) {
    auto key = DecodePublicProfiles(std::string("profiles:\n  a:\n    user-account-key:\n"
                                                "      created_at: \"") +
                                    c.written + "\"\n");
    ASSERT_TRUE(key.ok()) << key.error();
    EXPECT_EQ(key->all.at("a")->user_account_key->created_at, c.read);
  }
  EXPECT_FALSE(DecodePublicProfiles("profiles:\n  a:\n    user-account-key:\n"
                                    "      created_at: yesterday\n")
                   .ok());
}

TEST(EncodePublicProfilesTest, RoundTripsAndLeavesOutEmptyValues) {
  PublicProfiles p;
  p.current = "b";
  PublicConfig& a = p.Create("a");
  a.folder_id = "123";  // a text that reads as a number must be quoted
  a.no_browser = true;
  a.impersonate_service_account_id = "sa";
  a.s3.max_queue_size = 7;
  a.region = "yes";
  p.Create("b");
  p.all["null-entry"] = std::nullopt;
  p.services["compute"] = PublicServiceRouting{"v1"};
  auto text = EncodePublicProfiles(p);
  ASSERT_TRUE(text.ok()) << text.error();
  EXPECT_EQ(*text,
            "current: b\n"
            "profiles:\n"
            "  a:\n"
            "    folder-id: \"123\"\n"
            "    '-': sa\n"
            "    no-browser: true\n"
            "    region: \"yes\"\n"
            "    s3:\n"
            "      max-queue-size: 7\n"
            "  b: {}\n"
            "  null-entry: null\n"
            "services:\n"
            "  compute:\n"
            "    version: v1\n");
  auto back = DecodePublicProfiles(*text);
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_EQ(*back, p);

  auto empty = EncodePublicProfiles(PublicProfiles{});
  ASSERT_TRUE(empty.ok());
  EXPECT_EQ(*empty, "profiles: {}\n");
}

TEST(PublicProfilesTest, MapOperations) {
  PublicProfiles p;
  p.Create("b");
  p.Create("B");
  p.all["a"] = std::nullopt;
  EXPECT_EQ(p.List(), (std::vector<std::string>{"B", "a", "b"}));
  EXPECT_TRUE(p.Contains("a"));
  EXPECT_EQ(p.Conf("a"), nullptr);
  EXPECT_EQ(p.Conf("zzz"), nullptr);
  EXPECT_NE(p.Conf("b"), nullptr);
  EXPECT_EQ(p.CurrentProfile(), "default");
  p.Delete("b");
  p.Delete("missing");
  EXPECT_FALSE(p.Contains("b"));
}

class LoadTest : public ::testing::Test {
 protected:
  std::string Write(const std::string& content) {
    std::string path = dir_ / "config.yaml";
    EXPECT_FALSE(fs_.WriteFile(path, content, 0600));
    return path;
  }
  lib::fs::TestDir dir_;
  lib::fs::RealFileSystem fs_;
};

TEST_F(LoadTest, MissingOrEmptyFileGivesTheDefaultProfile) {
  for (bool legacy : {false, true}) {
    for (const char* content : {"<missing>", "", "\n"}) {
      std::string path = std::string(content) == "<missing>" ? dir_ / "none.yaml" : Write(content);
      ConvertOptions options{legacy, "ru", ""};
      auto spec = LoadPublicConfigFile(path, options);
      ASSERT_TRUE(spec.ok()) << spec.error();
      EXPECT_EQ(spec->current_profile, "default");
      ASSERT_EQ(spec->profiles.size(), 1u);
      const V2Profile& d = spec->profiles.at("default");
      EXPECT_EQ(d.region, "ru");
      EXPECT_EQ(d.federation_endpoint, FindRegion("ru")->federation_endpoint);
      ASSERT_TRUE(d.services.has_value());
      EXPECT_TRUE(d.services->empty());
      if (legacy) {
        EXPECT_EQ(d.output_format, "text");
        EXPECT_EQ(d.mqtt_endpoint, FindRegion("ru")->mqtt_endpoint);
      } else {
        EXPECT_EQ(d.output_format, "");
        EXPECT_EQ(d.mqtt_endpoint, "");
      }
    }
  }
}

TEST_F(LoadTest, ConvertsAnOlderFile) {
  const std::string kz_endpoint = FindRegion("kz")->public_api_endpoint;
  std::string path = Write(
      "current: missing\nprofiles:\n"
      "  nulled:\n"
      "  by-endpoint:\n    region: default\n    endpoint: " +
      kz_endpoint +
      "\n"
      "  odd-endpoint:\n    endpoint: elsewhere:443\n"
      "  odd-region:\n    region: mars\n"
      "  own-fed:\n    region: kz\n    federation-endpoint: my.fed\n"
      "  filtered:\n    jq: .items\n    '-': sa\n"
      "services:\n  compute:\n    version: 1\n  vpc:\n    version: ' V0 '\n"
      "  dns:\n  iam: {}\n");
  auto spec = LoadPublicConfigFile(path, ConvertOptions{false, "ru", "zone-x"});
  ASSERT_TRUE(spec.ok()) << spec.error();
  EXPECT_EQ(spec->current_profile, "missing");
  EXPECT_TRUE(spec->profiles.count("default"));
  EXPECT_FALSE(spec->profiles.count("missing"));
  EXPECT_EQ(spec->profiles.at("nulled").region, "ru");
  EXPECT_EQ(spec->profiles.at("by-endpoint").region, "kz");
  EXPECT_EQ(spec->profiles.at("by-endpoint").federation_endpoint,
            FindRegion("kz")->federation_endpoint);
  EXPECT_EQ(spec->profiles.at("odd-endpoint").region, "ru");
  EXPECT_EQ(spec->profiles.at("odd-region").region, "mars");
  EXPECT_EQ(spec->profiles.at("odd-region").federation_endpoint, "");
  EXPECT_EQ(spec->profiles.at("own-fed").federation_endpoint, "my.fed");
  EXPECT_EQ(spec->profiles.at("filtered").query, ".items");
  EXPECT_EQ(spec->profiles.at("filtered").jq, "");
  EXPECT_EQ(spec->profiles.at("filtered").impersonate_service_account_id, "sa");
  EXPECT_EQ(spec->profiles.at("filtered").override_zone, "zone-x");
  EXPECT_EQ(spec->services.at("compute").version_api, 1);
  EXPECT_EQ(spec->services.at("vpc").version_api, 0);
  EXPECT_FALSE(spec->services.count("dns"));
  EXPECT_FALSE(spec->services.count("iam"));

  auto legacy = LoadPublicConfigFile(path, ConvertOptions{true, "ru", ""});
  ASSERT_TRUE(legacy.ok());
  EXPECT_EQ(legacy->profiles.at("filtered").query, "");
  EXPECT_EQ(legacy->profiles.at("filtered").jq, ".items");
  EXPECT_EQ(legacy->profiles.at("filtered").output_format, "text");
}

TEST_F(LoadTest, FailuresCarryTheFileAndTheReason) {
  std::string path = Write("profiles:\n  a:\n    colour: red\n");
  auto bad_key = LoadPublicConfigFile(path, {});
  ASSERT_FALSE(bad_key.ok());
  EXPECT_EQ(bad_key.error().Text(), "failed to load config from path " + path + "\nconfig file '" +
                                        path +
                                        "' parse failed: yaml: unmarshal errors:\n"
                                        "  line 3: field colour not found in type public.Config");

  Write("services:\n  compute:\n    version: 2\n");
  auto bad_version = LoadPublicConfigFile(path, {});
  ASSERT_FALSE(bad_version.ok());
  EXPECT_EQ(bad_version.error().Text(), "failed to convert config to new version from path " +
                                            path +
                                            "\ninvalid services.compute.version in legacy config\n"
                                            "invalid command tree version \"2\" (use v0 or v1)");

  auto folder = LoadPublicConfigFile(dir_.path(), {});
  ASSERT_FALSE(folder.ok());
  EXPECT_NE(folder.error().Text().find("config file '" + dir_.path() + "' open failed: "),
            std::string::npos)
      << folder.error();
}

TEST(MoreThanOneCredentialTest, Table) {
  struct Case {
    std::function<void(V2Profile&)> set;
    std::string want;  // empty: no error
  };
  const std::vector<Case> cases = {
      {[](V2Profile&) {}, ""},
      {[](V2Profile& p) {
         p.oauth_token = "t";
         p.iam_token = "i";
       },
       "only one of 'token', 'iam-token' should be specified"},
      {[](V2Profile& p) {
         p.federation_id = "f";
         p.subject_id = "s";
       },
       ""},
      {[](V2Profile& p) {
         p.userpool_id = "u";
         p.username = "n";
       },
       "only one of 'userpool-id', 'username' should be specified"},
      {[](V2Profile& p) {
         p.service_account_key = AuthorizedKey{};
         p.user_account_key = AuthorizedKey{};
         p.subject_id = "s";
         p.instance_service_account = true;
       },
       "only one of 'service-account-key', 'user-account-key', 'subject-id' should be specified"},
  };
  for (const Case& c : cases) {
    V2Profile p;
    c.set(p);
    auto err = MoreThanOneCredential(p);
    EXPECT_EQ(err ? err.Text() : "", c.want);
  }
}

}  // namespace
}  // namespace tq::config
