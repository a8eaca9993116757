#include "deps/credential_chain.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include "lib/clock/clock.h"
#include "lib/fs/real_file_system.h"

namespace tq::deps {
namespace {

struct Case {
  std::string name;
  std::function<void(config::V2Profile&)> profile;
  std::map<std::string, std::string> vars;
  std::string type;   // the credentials' TypeName, or empty on failure
  std::string error;  // the failure's text
  std::chrono::nanoseconds metadata_timeout = std::chrono::seconds(10);
};

TEST(CredentialChainTest, Steps) {
  // The SDK's default metadata provider and every probe stay on this host.
  setenv("TQ_METADATA_ADDR", "127.0.0.1:1", 1);
  const std::string one_or_none =
      "metadata env: one or none of 'TQP_ASSUME_METADATA_AVAILABLE', "
      "'TQP_ASSUME_UNDERLAY_METADATA_AVAILABLE' should be set";
  const Case cases[] = {
      {"iam token beats several credentials",
       [](config::V2Profile& p) {
         p.iam_token = "q5.a";
         p.oauth_token = "w0_b";
         p.federation_id = "f";
       },
       {},
       "*credentials.IAMTokenCredentials"},
      {"several credentials",
       [](config::V2Profile& p) {
         p.oauth_token = "w0_b";
         p.federation_id = "f";
       },
       {},
       "",
       "more than one credential specified\nonly one of 'token', 'federation-id' should be "
       "specified"},
      {"oauth token",
       [](config::V2Profile& p) { p.oauth_token = "w0_b"; },
       {},
       "credentials.exchangeableCredentialsFunc"},
      {"both switches",
       [](config::V2Profile&) {},
       {{kAssumeMetadataEnv, "1"}, {kAssumeUnderlayMetadataEnv, "1"}},
       "",
       one_or_none},
      {"both switches beat a federation",
       [](config::V2Profile& p) { p.federation_id = "f"; },
       {{kAssumeMetadataEnv, "x"}, {kAssumeUnderlayMetadataEnv, "x"}},
       "",
       one_or_none},
      {"switch set to 0 counts",
       [](config::V2Profile&) {},
       {{kAssumeMetadataEnv, "0"}},
       "*base.boundedMetadataCredentials"},
      {"unbounded without a timeout",
       [](config::V2Profile&) {},
       {{kAssumeMetadataEnv, "1"}},
       "*credentials.metadataServiceCredentialProvider",
       "",
       std::chrono::seconds(0)},
      {"underlay",
       [](config::V2Profile&) {},
       {{kAssumeUnderlayMetadataEnv, "1"}},
       "*base.boundedMetadataCredentials"},
      {"instance service account",
       [](config::V2Profile& p) { p.instance_service_account = true; },
       {},
       "*base.boundedMetadataCredentials"},
      {"sidecar endpoint without account",
       [](config::V2Profile& p) { p.iam_sidecar_endpoint = "127.0.0.1:9"; },
       {},
       "",
       "iam-sidecar: --iam-sidecar-service-account-id should be set"},
      {"sidecar with a switch",
       [](config::V2Profile& p) {
         p.iam_sidecar_service_account_id = "sa";
         p.region = "ru";
       },
       {{kAssumeMetadataEnv, "1"}},
       "",
       "iam-sidecar: --iam-sidecar-service-account-id cannot be combined with "
       "'TQP_ASSUME_METADATA_AVAILABLE', 'TQP_ASSUME_UNDERLAY_METADATA_AVAILABLE' or "
       "instance-service-account"},
      {"sidecar without region",
       [](config::V2Profile& p) {
         p.iam_sidecar_service_account_id = "sa";
         p.region = "";
       },
       {},
       "",
       "iam-sidecar: use a profile with a region, e.g. --profile=prod"},
      {"sidecar",
       [](config::V2Profile& p) {
         p.iam_sidecar_service_account_id = "sa";
         p.region = "ru";
       },
       {},
       "*credentials.iamSidecarCredentials"},
      {"federation without endpoint names the subject first",
       [](config::V2Profile& p) {
         p.subject_id = "s1";
         p.federation_id = "f1";
         p.region = "ru";
       },
       {},
       "",
       "federation endpoint: subject-id authentication specified for subject 's1' but "
       "'federation-endpoint' is not specified for environment 'ru'"},
      {"sign-in method is compared exactly",
       [](config::V2Profile& p) {
         p.federation_id = "f1";
         p.federation_endpoint = "127.0.0.1:1";
         p.auth_method = "YubiKey";
       },
       {},
       "",
       "dpop method: unknown authentication method for profile p; authentication method must "
       "be one of none, yubikey, file-system"},
      {"nothing at all",
       [](config::V2Profile&) {},
       {},
       "",
       "sdk credentials: one of 'token' or 'service-account-key' must be specified, or "
       "metadata service SA authentication should be available"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    config::V2Profile profile;
    c.profile(profile);
    const config::ResolvedConfig cfg = config::V2ToConfig(&profile);
    RunEnv env;
    env.getenv = [&c](std::string_view name) {
      auto it = c.vars.find(std::string(name));
      return it == c.vars.end() ? std::string() : it->second;
    };
    env.fs = std::make_shared<lib::fs::RealFileSystem>();
    env.clock = std::make_shared<lib::clock::RealClock>();
    ChainInput in;
    in.cfg = &cfg;
    in.profile = &profile;
    in.profile_name = "p";
    in.env = &env;
    in.checker = std::make_shared<MetadataChecker>();
    in.metadata_token_timeout = c.metadata_timeout;
    auto got = SDKCredentials(sdk::Context::Background(), in);
    if (c.type.empty()) {
      ASSERT_FALSE(got.ok());
      EXPECT_EQ(got.error().Text(), c.error);
    } else {
      ASSERT_TRUE(got.ok()) << got.error().Text();
      EXPECT_EQ((*got)->TypeName(), c.type);
    }
  }
  sdk::credentials::ShutdownMetadataServiceProviders();
}

TEST(CredentialChainTest, ServiceAccountKeyThatDoesNotParse) {
  config::V2Profile profile;
  config::AuthorizedKey key;
  key.id = "k";
  key.service_account_id = "sa";
  key.private_key = "not a key";
  profile.service_account_key = key;
  const config::ResolvedConfig cfg = config::V2ToConfig(&profile);
  RunEnv env;
  ChainInput in;
  in.cfg = &cfg;
  in.profile = &profile;
  in.env = &env;
  auto got = SDKCredentials(sdk::Context::Background(), in);
  ASSERT_FALSE(got.ok());
  EXPECT_EQ(got.error().Text().rfind("service account key credentials: ", 0), 0u)
      << got.error().Text();
}

}  // namespace
}  // namespace tq::deps
