#include "config/sister_config.h"

#include <gtest/gtest.h>

#include "config/regions.h"
#include "config/sister_catalog.h"
#include "endpointtree/convert.h"
#include "lib/log/core.h"

namespace tq::config {
namespace {

using endpointtree::Endpoint;
using endpointtree::EndpointRef;
using endpointtree::Endpoints;

EndpointRef At(std::string address) {
  return std::make_shared<Endpoint>(Endpoint{std::move(address)});
}

// The catalog environment's tree as resolution makes it: routes, propagated.
Endpoints CatalogTree(const std::string& name) {
  auto tree = PrivateDefaultEndpoints(name);
  EXPECT_TRUE(tree.ok());
  EXPECT_FALSE(tree->PropagateEndpoints());
  return *tree;
}

class CaptureCore final : public lib::log::Core {
 public:
  explicit CaptureCore(std::vector<std::string>* out) : out_(out) {}
  bool Enabled(lib::log::Level) const override { return true; }
  std::shared_ptr<Core> With(std::span<const lib::log::Field>) const override {
    return std::make_shared<CaptureCore>(out_);
  }
  lib::errors::Error Write(const lib::log::Entry& entry,
                           std::span<const lib::log::Field>) override {
    out_->push_back(entry.message);
    return {};
  }
  lib::errors::Error Sync() override { return {}; }

 private:
  std::vector<std::string>* out_;
};

TEST(LegacyCatalogTest, EveryRouteNamesAPlaceOfTheTree) {
  const LegacyCatalog& catalog = LegacyEnvironments();
  EXPECT_EQ(catalog.size(), 31u);
  ASSERT_TRUE(catalog.count("prod"));
  auto schema = endpointtree::Schema::Default();
  for (const auto& [name, env] : catalog) {
    EXPECT_GE(env.routes.size(), 20u) << name;
    for (const auto& [route, address] : env.routes) {
      EXPECT_TRUE(schema->FindPlace(route)) << name << ": " << route;
      EXPECT_NE(address.find(':'), std::string::npos) << name << ": " << address;
    }
  }
  std::vector<std::string> names = LegacyEnvironmentNames();
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));

  LegacyCatalog parsed;
  std::string error;
  EXPECT_FALSE(ParseLegacyCatalog("{\"x\": {\"routes\": {\"a\": 1}}}", &parsed, &error));
  EXPECT_FALSE(ParseLegacyCatalog("[", &parsed, &error));
}

TEST(PrivateDefaultsTest, EndpointsAndFederation) {
  auto empty = PrivateDefaultEndpoints("");
  ASSERT_TRUE(empty.ok());
  EXPECT_TRUE(empty->Empty());

  auto prod = PrivateDefaultEndpoints("prod");
  ASSERT_TRUE(prod.ok());
  EndpointRef compute = prod->Get("tarvon.rozuz.priv.compute");
  ASSERT_NE(compute, nullptr);
  EXPECT_EQ(
      *compute,
      (Endpoint{LegacyEnvironments().find("prod")->second.routes.at("tarvon.rozuz.priv.compute")}));
  EXPECT_EQ(prod->Get("tarvon.rozuz.priv.compute.v1"), nullptr);  // not propagated

  auto missing = PrivateDefaultEndpoints("nowhere");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().Text(), "environment 'nowhere' was not found");

  EXPECT_EQ(PrivateDefaultFederationEndpoint("prod").value_or(""),
            LegacyEnvironments().find("prod")->second.federation);
  for (const char* name : {"cloudvm", "nowhere"}) {
    auto none = PrivateDefaultFederationEndpoint(name);
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(none.error().Text(), std::string("federation-endpoint is not known for well known "
                                               "environment '") +
                                       name + "' - add it to code or set in config explicitly");
  }
}

TEST(EnvironmentTest, NamesNotInTheFile) {
  ConfigMap map;
  auto prod = map.Environment("");
  ASSERT_TRUE(prod.ok());
  EXPECT_EQ((*prod)->based_on, "prod");
  EXPECT_EQ((*prod)->federation_endpoint, *PrivateDefaultFederationEndpoint("prod"));
  EXPECT_EQ((*prod)->endpoints, CatalogTree("prod"));

  auto lab = map.Environment("hw4-lab");
  ASSERT_TRUE(lab.ok());
  EXPECT_EQ((*lab)->based_on, "hw4-lab");
  EXPECT_TRUE(map.environments.empty());  // nothing is stored

  auto unknown = map.Environment("nowhere");
  ASSERT_FALSE(unknown.ok());
  std::string names;
  for (const std::string& n : LegacyEnvironmentNames()) names += (names.empty() ? "" : " ") + n;
  EXPECT_EQ(unknown.error().Text(),
            "environment 'nowhere' is neither specified in config nor well known; well known "
            "environments are: [" +
                names + "]");
}

TEST(EnvironmentTest, ConfiguredEnvironments) {
  ConfigMap map;
  auto own = std::make_shared<PrivateEnvironment>();
  own->endpoints.Set("tarvon.rozuz.priv.iam", At("iam.own:443"));
  map.environments["own"] = own;

  auto got = map.Environment("own");
  ASSERT_TRUE(got.ok());
  EXPECT_EQ(*got, own);  // completed in place
  EXPECT_EQ(own->federation_endpoint, "");
  EXPECT_EQ(own->endpoints.Get("tarvon.rozuz.priv.iam.v1.ServiceAccountService")->address,
            "iam.own:443");
  EXPECT_EQ(own->endpoints.Get("tarvon.rozuz.priv.compute"), nullptr);

  auto bad_base = std::make_shared<PrivateEnvironment>();
  bad_base->based_on = "nowhere";
  map.environments["mine"] = bad_base;
  auto failed = map.Environment("mine");
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().Text(),
            "no default endpoints defined for well known environment 'mine' - add them to tqp "
            "CLI code");

  map.environments["gone"] = nullptr;
  auto null_entry = map.Environment("gone");
  ASSERT_FALSE(null_entry.ok());
  EXPECT_EQ(null_entry.error().Text(), "environment 'gone' is not configured");
}

TEST(EnvironmentTest, OwnEndpointsOverTheBase) {
  ConfigMap map;
  EndpointRef root = At("everything:443");
  auto all = std::make_shared<PrivateEnvironment>();
  all->based_on = "prod";
  all->endpoints.Set("tarvon.rozuz.priv", root);
  map.environments["all"] = all;
  ASSERT_TRUE(map.Environment("all").ok());
  for (size_t i = 0; i < all->endpoints.schema().place_count(); ++i) {
    EXPECT_EQ(all->endpoints.place(i), root) << all->endpoints.schema().PlaceName(i);
  }

  EndpointRef group = At("compute.own:443");
  auto one = std::make_shared<PrivateEnvironment>();
  one->based_on = "prod";
  one->federation_endpoint = "own.fed";
  one->endpoints.Set("tarvon.rozuz.priv.compute", group);
  map.environments["one"] = one;
  ASSERT_TRUE(map.Environment("one").ok());
  EXPECT_EQ(one->federation_endpoint, "own.fed");
  Endpoints prod = CatalogTree("prod");
  const endpointtree::Schema& schema = one->endpoints.schema();
  for (size_t i = 0; i < schema.place_count(); ++i) {
    const std::string& name = schema.PlaceName(i);
    if (name.rfind("tarvon.rozuz.priv.compute", 0) == 0) {
      EXPECT_EQ(one->endpoints.place(i), group) << name;
    } else if (prod.place(i)) {
      EXPECT_EQ(*one->endpoints.place(i), *prod.place(i)) << name;
    } else {
      EXPECT_EQ(one->endpoints.place(i), nullptr) << name;
    }
  }
}

TEST(EnvironmentTest, EmptyAddressFailsResolution) {
  ConfigMap map;
  auto env = std::make_shared<PrivateEnvironment>();
  env->based_on = "prod";
  env->endpoints.Set("tarvon.rozuz.priv", std::make_shared<Endpoint>(Endpoint{"", true}));
  map.environments["e"] = env;
  auto got = map.Environment("e");
  ASSERT_FALSE(got.ok());
  EXPECT_EQ(got.error().Text(), "Endpoints: endpoint address should not be empty");
}

TEST(UserTest, Lookups) {
  ConfigMap map;
  auto alice = std::make_shared<PrivateUser>();
  alice->iam_token = "t";
  map.users["alice"] = alice;
  map.users["ghost"] = nullptr;
  EXPECT_EQ(*map.User("alice"), alice);
  auto empty = map.User("");
  ASSERT_TRUE(empty.ok());
  EXPECT_EQ(**empty, PrivateUser{});
  EXPECT_FALSE(map.users.count(""));
  EXPECT_EQ(map.User("ghost").error().Text(), "user 'ghost' is not configured");
  EXPECT_EQ(map.User("bob").error().Text(), "user 'bob' was not found");
}

TEST(ProfileTest, Lookups) {
  std::vector<std::string> logged;
  ConfigMap map;
  map.log = lib::log::Logger(std::make_shared<CaptureCore>(&logged));
  map.profiles["gone"] = nullptr;
  map.users[kAutoGeneratedUser] = std::make_shared<PrivateUser>();

  auto generated = map.Profile("preprod");
  ASSERT_TRUE(generated.ok());
  EXPECT_EQ((*generated)->user, "auto-generated");
  EXPECT_EQ((*generated)->environment, "preprod");
  EXPECT_FALSE(map.profiles.count("preprod"));
  ASSERT_TRUE(map.users.at("auto-generated"));
  EXPECT_EQ(map.users.at("auto-generated")->federation_id, kDefaultFederationID);
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0],
            "profile 'preprod' was not found, using automatically generated profile\n"
            "See " +
                AutoProfileDocsURL() + " for details.");

  EXPECT_EQ(map.Profile("gone").error().Text(), "profile 'gone' is not configured");
  EXPECT_EQ(map.Profile("nobody").error().Text(), "profile 'nobody' was not found");
  ConfigMap quiet;  // no logger: no warning, same profile
  EXPECT_TRUE(quiet.Profile("prod").ok());
}

TEST(PrivateContextTest, FirstFailureInOrderAndTheFlatView) {
  ConfigMap map;
  auto p = std::make_shared<PrivateProfile>();
  p->user = "nobody";
  p->environment = "nowhere";
  map.profiles["p"] = p;
  EXPECT_EQ(map.Context("p").error().Text(), "user 'nobody' was not found");
  p->user = "";
  EXPECT_EQ(map.Context("p").error().Text().rfind("environment 'nowhere' is neither", 0), 0u);

  auto env = std::make_shared<PrivateEnvironment>();
  env->endpoints.Set("tarvon.rozuz.priv.iam", At("iam:443"));
  map.environments["nowhere"] = env;
  p->rozuz_id = "r";
  p->folder_id = "f";
  p->output_format = "yaml";
  auto config = map.Config("p");
  ASSERT_TRUE(config.ok());
  EXPECT_EQ(config->rozuz_id, "r");
  EXPECT_EQ(config->folder_id, "f");
  EXPECT_EQ(config->output_format, "yaml");
  EXPECT_FALSE(config->print_metadata);
  EXPECT_EQ(config->endpoints.get(), &env->endpoints);
  EXPECT_FALSE(config->Validate());
}

TEST(PrivateConfigTest, Validate) {
  for (const char* ok :
       {"text", "yaml", "json", "json-rest", "jsonpath", "jsonpath={.id}", "x jsonpath=a"}) {
    EXPECT_FALSE(PrivateConfig{.output_format = ok}.Validate()) << ok;
  }
  for (const char* bad : {"jsonpath=", "table", "", "JSON"}) {
    auto err = PrivateConfig{.output_format = bad}.Validate();
    ASSERT_TRUE(err) << bad;
    EXPECT_EQ(err.Text(), std::string("unknown output format '") + bad + "'");
  }
}

TEST(PrivateConfigTest, Update) {
  auto tree_a = std::make_shared<Endpoints>();
  auto tree_b = std::make_shared<Endpoints>();
  const PrivateConfig full{"r1", "f1", "json", true, tree_a};
  const PrivateConfig other{"r2", "", "yaml", false, tree_b};

  PrivateConfig keep = full;
  UpdatePrivateConfig(&keep, &other, /*only_empty=*/true);  // never overwrites
  EXPECT_EQ(keep.rozuz_id, "r1");
  EXPECT_EQ(keep.folder_id, "f1");
  EXPECT_EQ(keep.output_format, "json");
  EXPECT_TRUE(keep.print_metadata);
  EXPECT_EQ(keep.endpoints, tree_a);

  PrivateConfig fill;
  UpdatePrivateConfig(&fill, &other, true);
  EXPECT_EQ(fill.rozuz_id, "r2");
  EXPECT_EQ(fill.output_format, "yaml");
  EXPECT_EQ(fill.endpoints, tree_b);

  PrivateConfig replace = full;
  UpdatePrivateConfig(&replace, &other, /*only_empty=*/false);  // never empties
  EXPECT_EQ(replace.rozuz_id, "r2");
  EXPECT_EQ(replace.folder_id, "f1");
  EXPECT_EQ(replace.output_format, "yaml");
  EXPECT_TRUE(replace.print_metadata);
  EXPECT_EQ(replace.endpoints, tree_b);

  UpdatePrivateConfig(nullptr, &other, false);
  UpdatePrivateConfig(&replace, nullptr, false);
  EXPECT_EQ(replace.rozuz_id, "r2");
}

}  // namespace
}  // namespace tq::config
