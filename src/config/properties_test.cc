#include "config/properties.h"

#include <gtest/gtest.h>

#include "config/boundaries.h"
#include "config/profile_service.h"
#include "lib/fs/mem_file_system.h"

namespace tq::config {

using lib::yaml::ParseYAML;

namespace {

class PropertiesTest : public ::testing::Test {
 protected:
  std::string Get(const std::string& name) {
    auto v = GetProperty(profile_, name);
    return v.ok() ? v->text : v.error().Text();
  }
  lib::errors::Error Set(const std::string& name, const std::string& value) {
    return SetProperty(fs_, profile_, name, value);
  }
  lib::fs::MemFileSystem fs_;
  V2Profile profile_;
};

TEST_F(PropertiesTest, CredentialsClearEachOther) {
  profile_.oauth_token = "t";
  profile_.userpool_id = "pool";
  ASSERT_FALSE(Set("username", "user"));
  EXPECT_EQ(profile_.oauth_token, "");
  EXPECT_EQ(profile_.userpool_id, "");
  EXPECT_EQ(profile_.username, "user");
  ASSERT_FALSE(Set("userpool-id", "p2"));
  EXPECT_EQ(profile_.username, "");
  EXPECT_EQ(profile_.userpool_id, "p2");

  profile_.subject_id = "s";
  profile_.service_account_key = AuthorizedKey{};
  ASSERT_FALSE(Set("instance-service-account", "false"));
  EXPECT_FALSE(profile_.instance_service_account);
  EXPECT_EQ(profile_.userpool_id, "");
  EXPECT_EQ(profile_.subject_id, "");
  EXPECT_FALSE(profile_.service_account_key.has_value());

  profile_.iam_token = "i";
  ASSERT_FALSE(Set("instance-service-account", ""));
  EXPECT_EQ(profile_.iam_token, "i");  // unsetting clears nothing else
  EXPECT_FALSE(profile_.instance_service_account);
}

TEST_F(PropertiesTest, FolderIdAndNameExcludeEachOther) {
  ASSERT_FALSE(Set("folder-id", "f"));
  ASSERT_FALSE(Set("folder-name", "n"));
  EXPECT_EQ(profile_.folder_id, "");
  EXPECT_EQ(profile_.folder_name, "n");
  ASSERT_FALSE(Set("folder-id", "f"));
  EXPECT_EQ(profile_.folder_name, "");
  profile_.folder_name = "n";
  ASSERT_FALSE(Set("folder-id", ""));
  EXPECT_EQ(profile_.folder_id, "");
  EXPECT_EQ(profile_.folder_name, "n");
}

TEST_F(PropertiesTest, ValuesAndConversions) {
  EXPECT_EQ(Get("no-browser"), "false");
  EXPECT_EQ(Get("s3.max-queue-size"), "0");
  profile_.query = ".q";
  EXPECT_EQ(Get("jq"), ".q");
  ASSERT_FALSE(Set("s3.max-concurrent-requests", "0x10"));
  EXPECT_EQ(Get("s3.max-concurrent-requests"), "16");
  ASSERT_FALSE(Set("s3.max-queue-size", ""));
  EXPECT_EQ(profile_.s3.max_queue_size, 1000);
  ASSERT_FALSE(Set("s3.max-concurrent-requests", ""));
  EXPECT_EQ(profile_.s3.max_concurrent_requests, 10);
  ASSERT_FALSE(Set("no-browser", "T"));
  EXPECT_EQ(Get("no-browser"), "true");

  auto bad_int = Set("s3.max-queue-size", "many");
  ASSERT_TRUE(bad_int);
  EXPECT_EQ(bad_int.Text(), "strconv.ParseInt: parsing \"many\": invalid syntax");
  EXPECT_EQ(profile_.s3.max_concurrent_requests, 10);  // nothing else changes
  auto bad_bool = Set("no-browser", "maybe");
  ASSERT_TRUE(bad_bool);
  EXPECT_EQ(bad_bool.Text(), "strconv.ParseBool: parsing \"maybe\": invalid syntax");

  for (const char* name : {"subject-id", "auth-method", "endpoint", "mqtt", "token"}) {
    EXPECT_EQ(Get(name), std::string("unknown config field '") + name + "'");
    EXPECT_EQ(Set(name, "x").Text(), std::string("unknown config field '") + name + "'");
  }
}

TEST_F(PropertiesTest, KeysFromFiles) {
  ASSERT_FALSE(fs_.WriteFile("/key.json",
                             R"({"id":"k1","service_account_id":"sa","key_algorithm":"RSA_2048",)"
                             R"("private_key":"PRIV"})",
                             0600));
  ASSERT_FALSE(fs_.WriteFile("/bad.json", R"({"id":"k","colour":1})", 0600));
  profile_.oauth_token = "t";
  ASSERT_FALSE(Set("service-account-key", "/key.json"));
  EXPECT_EQ(profile_.oauth_token, "");
  ASSERT_TRUE(profile_.service_account_key.has_value());
  EXPECT_EQ(profile_.service_account_key->service_account_id, "sa");
  EXPECT_EQ(profile_.service_account_key->key_algorithm, 1);
  auto got = GetProperty(profile_, "service-account-key");
  ASSERT_TRUE(got.ok() && got->is_key && got->key.has_value());

  profile_.iam_token = "i";
  ASSERT_FALSE(Set("service-account-key", ""));
  EXPECT_FALSE(profile_.service_account_key.has_value());
  EXPECT_EQ(profile_.iam_token, "i");

  auto missing = Set("user-account-key", "/none.json");
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing.Text().rfind("read key file /none.json: ", 0), 0u) << missing;
  EXPECT_EQ(profile_.iam_token, "");  // cleared before the failure

  auto bad = Set("user-account-key", "/bad.json");
  ASSERT_TRUE(bad);
  EXPECT_EQ(bad.Text(), "key unmarshal fail: proto: unknown field \"colour\"");
}

TEST(ProfileServiceTest, CreateActivateDelete) {
  V2ConfigFileSpec spec;
  spec.current_profile = "a";
  spec.profiles["a"];
  spec.profiles["b"];
  spec.profiles["B"];
  ProfileService service(&spec);
  EXPECT_EQ(service.Names(), (std::vector<std::string>{"B", "a", "b"}));
  auto exists = service.CreateAndActivate("b");
  ASSERT_FALSE(exists.ok());
  EXPECT_EQ(exists.error().Text(), "profile 'b' already exists");
  EXPECT_EQ(spec.current_profile, "a");
  ASSERT_TRUE(service.CreateAndActivate("c").ok());
  EXPECT_EQ(spec.current_profile, "c");
  EXPECT_EQ(service.DeleteInactive("c").Text(), "can not delete active profile 'c'");
  EXPECT_EQ(service.DeleteInactive("z").Text(), "unknown profile 'z'");
  EXPECT_EQ(service.ActivateExisting("z").Text(), "unknown profile 'z'");
  EXPECT_FALSE(service.ActivateExisting("a"));
  EXPECT_FALSE(service.DeleteInactive("c"));
  EXPECT_FALSE(spec.profiles.count("c"));
}

TEST(ResourceBoundariesTest, Validation) {
  struct Case {
    std::string yaml;
    std::string want;  // "ok" or the error
  };
  const std::vector<Case> cases = {
      {"~", "resource-boundaries must be a non-empty list"},
      {"[]", "resource-boundaries must be a non-empty list"},
      {"[{resource: {type: folder, id: '  '}}]",
       "resource-boundaries[0]: resource requires both type and id"},
      {"[{scope: a}, {resource: }]", "resource-boundaries[1]: resource requires both type and id"},
      {"[{scope: ''}]", "resource-boundaries[0]: scope must be non-empty"},
      {"[{}]", "resource-boundaries[0]: requires resource or scope"},
      {"[{resource: {type: folder, id: f}, scope: s}]", "ok"},
      {"[{colour: red}]",
       "yaml: unmarshal errors:\n  line 1: field colour not found in type "
       "configfile.ResourceBoundary"},
  };
  for (const Case& c : cases) {
    auto doc = ParseYAML("b: " + c.yaml + "\n");
    ASSERT_TRUE(doc.ok()) << c.yaml;
    auto got = DecodeResourceBoundaries(doc->Value(0));
    EXPECT_EQ(got.ok() ? "ok" : got.error().Text(), c.want) << c.yaml;
  }
}

}  // namespace
}  // namespace tq::config
