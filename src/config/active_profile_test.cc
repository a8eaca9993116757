#include "config/active_profile.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "config/public_profiles.h"
#include "config/resolved_config.h"

namespace tq::config {
namespace {

// A run from its pieces: the file's text, the environment, the arguments.
struct RunSetup {
  std::string file;
  std::map<std::string, std::string> env;
  std::vector<std::string> args;
  bool legacy = false;
};

lib::errors::Result<V2Profile> Activate(const RunSetup& run) {
  auto stored = DecodePublicProfiles(run.file);
  if (!stored.ok()) return stored.error();
  ConvertOptions options{run.legacy, "ru", ""};
  auto spec = ConvertPublicV1Config(&*stored, options);
  if (!spec.ok()) return spec.error();
  EnsureDefaultPublicProfile(*spec, options);
  RunEnvironment env{run.args,
                     [&](const std::string& name) {
                       auto it = run.env.find(name);
                       return it == run.env.end() ? std::string() : it->second;
                     },
                     run.legacy};
  auto params = NewGlobalParams(env);
  if (!params.ok()) return params.error();
  std::string name = SelectPublicProfile(*spec, *params, options);
  return CreateActiveProfile(*spec, *params, name);
}

constexpr char kFile[] = R"(current: work
profiles:
  work:
    folder-id: profile-folder
    rozuz-id: profile-cloud
    format: yaml
    jq: .profile
    region: kz
    token: oauth-from-profile
  other:
    folder-id: other-folder
)";

TEST(ActiveProfileTest, Precedence) {
  struct Case {
    const char* name;
    RunSetup run;
    std::function<void(const V2Profile&)> check;
  };
  const std::vector<Case> cases = {
      {"profile alone",
       {kFile, {}, {"compute", "list"}},
       [](const V2Profile& p) {
         EXPECT_EQ(p.folder_id, "profile-folder");
         EXPECT_EQ(p.output_format, "yaml");
         EXPECT_EQ(p.query, ".profile");
         EXPECT_EQ(p.region, "kz");
         EXPECT_EQ(p.retry, 5);  // the built-in default
         EXPECT_FALSE(p.debug);
       }},
      {"environment over profile",
       {kFile,
        {{"TQ_FOLDER_ID", "env-folder"},
         {"TQ_OUTPUT_FORMAT", "json"},
         {"TQ_RETRY", "2"},
         {"TQ_DEBUG", "0"}},
        {}},
       [](const V2Profile& p) {
         EXPECT_EQ(p.folder_id, "env-folder");
         EXPECT_EQ(p.rozuz_id, "profile-cloud");
         EXPECT_EQ(p.output_format, "json");
         EXPECT_EQ(p.retry, 2);
         EXPECT_TRUE(p.debug);
       }},
      {"flags over environment",
       {kFile,
        {{"TQ_FOLDER_ID", "env-folder"}, {"TQ_RETRY", "2"}, {"TQ_DEBUG", "false"}},
        {"--folder-id", "flag-folder", "--retry=-1", "--format", "table", "x"}},
       [](const V2Profile& p) {
         EXPECT_EQ(p.folder_id, "flag-folder");
         EXPECT_EQ(p.retry, -1);
         EXPECT_EQ(p.output_format, "table");
         EXPECT_FALSE(p.debug);
       }},
      {"retry 0 leaves the profile's count",
       {kFile, {{"TQ_RETRY", "0"}}, {}},
       [](const V2Profile& p) { EXPECT_EQ(p.retry, 0); }},
      {"folder name clears folder id",
       {kFile, {}, {"--folder-id", "f", "--folder-name", "named"}},
       [](const V2Profile& p) {
         EXPECT_EQ(p.folder_id, "");
         EXPECT_EQ(p.folder_name, "named");
       }},
      {"--profile picks another profile",
       {kFile, {{"TQ_PROFILE", "work"}}, {"--profile", "other"}},
       [](const V2Profile& p) { EXPECT_EQ(p.folder_id, "other-folder"); }},
      {"--jq replaces the profile filter",
       {kFile, {}, {"--jq", ".flag"}},
       [](const V2Profile& p) { EXPECT_EQ(p.query, ".flag"); }},
      {"empty --query empties the filter",
       {kFile, {}, {"--query="}},
       [](const V2Profile& p) { EXPECT_EQ(p.query, ""); }},
      {"TQ_QUERY with --jq: the flag wins",
       {kFile, {{"TQ_QUERY", ".env"}}, {"--jq", ".flag"}},
       [](const V2Profile& p) { EXPECT_EQ(p.query, ".flag"); }},
      {"older style: --query drops the profile jq",
       {kFile, {}, {"--query", ".q"}, true},
       [](const V2Profile& p) {
         EXPECT_EQ(p.query, ".q");
         EXPECT_EQ(p.jq, "");
         EXPECT_TRUE(p.legacy_public_cli);
       }},
      {"older style: --jq drops the query",
       {kFile, {}, {"--jq", ".j"}, true},
       [](const V2Profile& p) {
         EXPECT_EQ(p.jq, ".j");
         EXPECT_EQ(p.query, "");
       }},
      {"older style: --token and --format",
       {kFile, {}, {"--token", "t2", "--format", "json"}, true},
       [](const V2Profile& p) {
         EXPECT_EQ(p.oauth_token, "t2");
         EXPECT_EQ(p.output_format, "json");
       }},
      {"older style: TQ_TOKEN needs the opt-in switch",
       {kFile, {{"TQ_TOKEN", "from-env"}}, {"--i-solemnly-swear-that-i-am-up-to-no-good"}, true},
       [](const V2Profile& p) { EXPECT_EQ(p.oauth_token, "from-env"); }},
      {"older style: TQ_TOKEN ignored without the switch",
       {kFile, {{"TQ_TOKEN", "x"}}, {}, true},
       [](const V2Profile& p) { EXPECT_EQ(p.oauth_token, "oauth-from-profile"); }},
      {"--endpoint host:port replaces the discovery endpoint",
       {kFile, {}, {"--endpoint", "api.local:443", "--endpoint", "compute=h:1"}},
       [](const V2Profile& p) { EXPECT_EQ(p.public_endpoint, "api.local:443"); }},
      {"IAM token and lists",
       {kFile,
        {{"TQ_IAM_TOKEN", "iam"}, {"TQ_HEADERS", "a: 1, b: 2"}},
        {"--feature-flag", "x,y", "--feature-flag", "z"}},
       [](const V2Profile& p) {
         EXPECT_EQ(p.iam_token, "iam");
         EXPECT_EQ(p.additional_headers, (std::vector<std::string>{"a: 1", " b: 2"}));
         EXPECT_EQ(p.feature_flags, (std::vector<std::string>{"x", "y", "z"}));
       }},
      {"well-known installation",
       {"", {}, {"--profile", "prod"}, true},
       [](const V2Profile& p) {
         EXPECT_EQ(p.region, "ru");
         EXPECT_EQ(p.federation_id, kDefaultFederationID);
         EXPECT_EQ(p.federation_endpoint, FindRegion("ru")->federation_endpoint);
         EXPECT_EQ(p.output_format, "text");
       }},
      {"kz installation",
       {"", {}, {"--profile", "kz"}},
       [](const V2Profile& p) {
         EXPECT_EQ(p.region, "kz");
         EXPECT_EQ(p.federation_endpoint, FindRegion("kz")->federation_endpoint);
       }},
      {"installation without a region row",
       {"", {}, {"--profile", "testing"}},
       [](const V2Profile& p) {
         EXPECT_EQ(p.region, "testing");
         EXPECT_EQ(p.federation_endpoint, DefaultInstallations("testing")->fed_host);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto profile = Activate(c.run);
    ASSERT_TRUE(profile.ok()) << profile.error();
    c.check(*profile);
  }
}

TEST(ActiveProfileTest, MissingProfile) {
  auto profile = Activate({kFile, {}, {"--profile", "nobody"}});
  ASSERT_FALSE(profile.ok());
  EXPECT_EQ(profile.error().Text(),
            "failed to create active profile 'nobody': profile 'nobody' was not found");
}

TEST(ActiveProfileTest, OverlayDoesNotChangeTheSpec) {
  V2ConfigFileSpec spec;
  spec.profiles["default"].folder_id = "f";
  GlobalParams g;
  g.folder_name = "n";
  g.debug = true;
  auto active = CreateActiveProfile(spec, g, "default");
  ASSERT_TRUE(active.ok());
  EXPECT_EQ(active->folder_id, "");
  EXPECT_EQ(spec.profiles["default"].folder_id, "f");
  EXPECT_FALSE(spec.profiles["default"].debug);
}

TEST(BasedOnTest, BaseValuesWinAndBoundariesStack) {
  V2ConfigFileSpec spec;
  V2Profile& a = spec.profiles["a"];
  a.folder_id = "A";
  a.resource_boundaries = ResourceBoundaries{{BoundaryResource{"folder", "A"}, ""}};
  V2Profile& b = spec.profiles["b"];
  b.based_on = "a";
  b.folder_id = "B";
  b.rozuz_id = "C";
  b.resource_boundaries = ResourceBoundaries{{std::nullopt, "scope-b"}};
  V2Profile& c = spec.profiles["c"];
  c.based_on = "b";
  c.region = "kz";

  auto rb = ResolveProfile(spec, "b");
  ASSERT_TRUE(rb.ok()) << rb.error();
  EXPECT_EQ(rb->folder_id, "A");
  EXPECT_EQ(rb->rozuz_id, "C");
  ASSERT_EQ(rb->inherited_resource_boundaries.size(), 1u);
  EXPECT_EQ(rb->inherited_resource_boundaries[0], *a.resource_boundaries);
  EXPECT_EQ(rb->ResourceBoundaryLayers().back(), *b.resource_boundaries);

  auto rc = ResolveProfile(spec, "c");
  ASSERT_TRUE(rc.ok()) << rc.error();
  EXPECT_EQ(rc->region, "kz");
  EXPECT_EQ(rc->rozuz_id, "C");
  EXPECT_EQ(rc->inherited_resource_boundaries.size(), 2u);
  EXPECT_FALSE(rc->resource_boundaries.has_value());
}

TEST(BasedOnTest, CyclesAndMissingBasesAreErrors) {
  V2ConfigFileSpec spec;
  spec.profiles["a"].based_on = "b";
  spec.profiles["b"].based_on = "c";
  spec.profiles["c"].based_on = "a";
  spec.profiles["self"].based_on = "self";
  spec.profiles["lead-in"].based_on = "a";
  spec.profiles["orphan"].based_on = "ghost";
  struct Case {
    const char* name;
    const char* want;
  };
  for (const Case& c : std::vector<Case>{
           {"a", "profile 'a' based-on cycle: a -> b -> c -> a"},
           {"self", "profile 'self' based-on cycle: self -> self"},
           {"lead-in", "profile 'lead-in' based-on cycle: a -> b -> c -> a"},
           {"orphan", "profile 'ghost' was not found"},
       }) {
    auto r = ResolveProfile(spec, c.name);
    ASSERT_FALSE(r.ok()) << c.name;
    EXPECT_EQ(r.error().Text(), c.want);
  }

  spec.services["x"].based_on = "y";
  spec.services["y"].based_on = "x";
  spec.services["z"].version_api = 1;
  spec.services["w"].based_on = "z";
  auto cycle = ResolveService(spec, "x");
  ASSERT_FALSE(cycle.ok());
  EXPECT_EQ(cycle.error().Text(), "service 'x' based-on cycle: x -> y -> x");
  auto w = ResolveService(spec, "w");
  ASSERT_TRUE(w.ok());
  EXPECT_EQ(w->version_api, 1);
  auto missing = ResolveService(spec, "q");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().Text(), "service 'q' is not specified in config");
}

TEST(ContextTest, ProfileWithItsServices) {
  V2ConfigFileSpec spec;
  spec.profiles["p"].services = std::vector<std::string>{"s"};
  spec.services["s"].version_api = 0;
  auto context = ResolveContext(spec, "p");
  ASSERT_TRUE(context.ok());
  EXPECT_EQ(context->services.at("s").version_api, 0);
  spec.profiles["p"].services->push_back("missing");
  EXPECT_FALSE(ResolveContext(spec, "p").ok());
  EXPECT_EQ(GetCurrentProfile(nullptr).error().Text(), "config map is nil");
}

TEST(ResolvedConfigTest, FromProfile) {
  EXPECT_FALSE(V2ToConfig(nullptr).endpoints.services.has_value());
  V2Profile p;
  p.compute_default_zone = "zone";
  p.fed_auth_browser_skip = true;
  p.summary = std::vector<std::string>{};
  p.merged_prefix_endpoints["a"] = {"h:1",
                                    {EndpointOption::kPlaintext, EndpointOption::kSkipTLSVerify}};
  p.merged_prefix_endpoints["b"] = {"h:2",
                                    {EndpointOption::kSkipTLSVerify, EndpointOption::kPlaintext}};
  AuthorizedKey key{"id", "", "sa", "2024-01-02T03:04:05.000000001Z", "d", 1, "pub", "priv"};
  p.service_account_key = key;
  ResolvedConfig c = V2ToConfig(&p);
  EXPECT_EQ(c.resources.zone, "zone");
  EXPECT_TRUE(c.auth.skip_browser);
  ASSERT_TRUE(c.output.summary.has_value());
  EXPECT_FALSE(c.client.feature_flags.has_value());
  EXPECT_EQ(c.endpoints.services->at("a"), (ResolvedEndpoint{"h:1", false, true}));
  EXPECT_EQ(c.endpoints.services->at("b"), (ResolvedEndpoint{"h:2", true, false}));
  ASSERT_TRUE(c.auth.service_account_key.has_value());
  EXPECT_EQ(c.auth.service_account_key->subject_kind, 1);
  EXPECT_EQ(ToStoredKey(c.auth.service_account_key), key);
}

}  // namespace
}  // namespace tq::config
