#include "endpointtree/yaml_form.h"

#include <gtest/gtest.h>

#include "endpointtree/test_fixture.h"
#include "lib/yaml/document.h"
#include "lib/yaml/emitter.h"

namespace tq::endpointtree {
namespace {

EndpointRef At(std::string address, bool plaintext = false, bool insecure = false) {
  return std::make_shared<Endpoint>(Endpoint{std::move(address), plaintext, insecure});
}

std::string Write(const Endpoints& tree) {
  auto text = lib::yaml::Emit(EncodeEndpoints(tree), 2);
  EXPECT_TRUE(text.ok());
  return text.ok() ? *text : "";
}

// Reads `text` into a fresh fixture tree; the error text, or empty.
std::string Read(std::string_view text, Endpoints& tree) {
  auto doc = lib::yaml::ParseYAML(text);
  if (!doc.ok()) return doc.error().Text();
  lib::yaml::Decoder d;
  DecodeEndpoints(d, *doc, tree);
  lib::errors::Error err = d.Finish();
  return err ? err.Text() : "";
}

TEST(YAMLFormTest, EmptyTreeWritesOnlyANullEndpoint) {
  EXPECT_EQ(Write(Endpoints(FixtureSchema())), "endpoint: null\n");
}

TEST(YAMLFormTest, Golden) {
  Endpoints tree(FixtureSchema());
  tree.Set("tarvon.rozuz.priv.compute", At("compute:443", true));
  tree.Set("tarvon.rozuz.priv.iam.v1.ServiceAccountService", At("sa:443", false, true));
  tree.Set("tarvon.rozuz.priv.ai.foundation_models.v1.TextGenerationService", At("tg:443"));
  tree.Set("tarvon.rozuz.priv.datatransfer.v1.EndpointService", At("dt:443"));
  tree.Set("tarvon.rozuz.priv.endpoint.v1", At("ep:443"));
  tree.Set("tarvon.rozuz.priv.loadbalancer", At("lb:443"));
  EXPECT_EQ(Write(tree), R"(endpoint: null
ai:
  endpoint: null
  foundation-models:
    endpoint: null
    v1:
      endpoint: null
      services:
        text-generation:
          address: tg:443
          plaintext: false
          insecure: false
    services: {}
compute:
  endpoint:
    address: compute:443
    plaintext: true
    insecure: false
datatransfer:
  endpoint: null
  v1:
    endpoint: null
    services:
      endpoint:
        address: dt:443
        plaintext: false
        insecure: false
iam:
  endpoint: null
  v1:
    endpoint: null
    services:
      service-account:
        address: sa:443
        plaintext: false
        insecure: true
load-balancer:
  endpoint:
    address: lb:443
    plaintext: false
    insecure: false
rozuz-endpoint:
  endpoint: null
  v1:
    endpoint:
      address: ep:443
      plaintext: false
      insecure: false
    services: {}
)");
}

TEST(YAMLFormTest, SharedRecordsAreWrittenInFullAndReadBackSeparately) {
  Endpoints tree(FixtureSchema());
  tree.Set("tarvon.rozuz.priv.iam", At("iam:443"));
  ASSERT_FALSE(tree.PropagateEndpoints());
  std::string text = Write(tree);
  EXPECT_EQ(text.find('&'), std::string::npos);
  EXPECT_EQ(text.find('*'), std::string::npos);

  Endpoints back(FixtureSchema());
  ASSERT_EQ(Read(text, back), "");
  EXPECT_EQ(back, tree);
  EXPECT_NE(back.Get("tarvon.rozuz.priv.iam"), back.Get("tarvon.rozuz.priv.iam.v1"));
  EXPECT_EQ(Write(back), text);
}

TEST(YAMLFormTest, ReadingForms) {
  struct Case {
    const char* name;
    const char* text;
    const char* place;
    EndpointRef want;  // null: unset
  };
  const Case cases[] = {
      {"null endpoint", "endpoint: ~\niam: {endpoint: Null}\n", "tarvon.rozuz.priv.iam", nullptr},
      {"empty value", "iam:\n  endpoint:\n", "tarvon.rozuz.priv.iam", nullptr},
      {"empty node", "iam: {}\ncompute:\n", "tarvon.rozuz.priv.iam", nullptr},
      {"empty mapping is a set record", "iam:\n  endpoint: {}\n", "tarvon.rozuz.priv.iam", At("")},
      {"only plaintext", "iam:\n  endpoint: {plaintext: yes}\n", "tarvon.rozuz.priv.iam",
       At("", true)},
      {"old booleans", "iam:\n  endpoint: {address: a, plaintext: Off, insecure: ON}\n",
       "tarvon.rozuz.priv.iam", At("a", false, true)},
      {"scalar address", "iam:\n  endpoint: {address: 443}\n", "tarvon.rozuz.priv.iam", At("443")},
      {"slot endpoint inside services",
       "datatransfer:\n  v1:\n    services:\n      endpoint: {address: dt}\n",
       "tarvon.rozuz.priv.datatransfer.v1.EndpointService", At("dt")},
      {"empty services", "iam:\n  v1:\n    services: {}\n", "tarvon.rozuz.priv.iam.v1", nullptr},
  };
  for (const Case& c : cases) {
    Endpoints tree(FixtureSchema());
    ASSERT_EQ(Read(c.text, tree), "") << c.name;
    EndpointRef got = tree.Get(c.place);
    if (!c.want) {
      EXPECT_EQ(got, nullptr) << c.name;
    } else {
      ASSERT_NE(got, nullptr) << c.name;
      EXPECT_EQ(*got, *c.want) << c.name;
    }
  }
}

TEST(YAMLFormTest, EmptyEndpointIsReadThenRejectedByPropagation) {
  Endpoints tree(FixtureSchema());
  ASSERT_EQ(Read("compute:\n  v1:\n    endpoint: {plaintext: true}\n", tree), "");
  lib::errors::Error err = tree.PropagateEndpoints();
  ASSERT_TRUE(err);
  EXPECT_EQ(err.Text(), "ComputeV1: endpoint address should not be empty");
}

TEST(YAMLFormTest, StrictDecodingErrors) {
  struct Case {
    const char* text;
    const char* want;
  };
  const Case cases[] = {
      {"load_balancer: {}\n",
       "line 1: field load_balancer not found in type endpointconfig.Endpoints"},
      {"loadbalancer: {}\n",
       "line 1: field loadbalancer not found in type endpointconfig.Endpoints"},
      {"Compute: {}\n", "line 1: field Compute not found in type endpointconfig.Endpoints"},
      {"services: {}\n", "line 1: field services not found in type endpointconfig.Endpoints"},
      {"compute:\n  v1:\n    bogus: 1\n",
       "line 3: field bogus not found in type endpointconfig.ComputeV1"},
      {"compute:\n  v1:\n    services:\n      endpoint: {}\n",
       "line 4: field endpoint not found in type endpointconfig.ComputeV1Services"},
      {"compute:\n  v1:\n    services:\n      disk-type: {port: 1}\n",
       "line 4: field port not found in type endpointconfig.Endpoint"},
      {"compute:\n  endpoint: null\n  endpoint: null\n",
       "line 3: field endpoint already set in type endpointconfig.Compute"},
      {"compute: text\n", "line 1: cannot unmarshal !!str `text` into endpointconfig.Compute"},
      {"compute:\n  v1:\n    services: [a]\n",
       "line 3: cannot unmarshal !!seq into endpointconfig.ComputeV1Services"},
      {"endpoint: 5\n", "line 1: cannot unmarshal !!int `5` into endpointconfig.Endpoint"},
      {"endpoint: {plaintext: maybe}\n", "line 1: cannot unmarshal !!str `maybe` into bool"},
      {"endpoint: {address: [x]}\n", "line 1: cannot unmarshal !!seq into string"},
  };
  for (const Case& c : cases) {
    Endpoints tree(FixtureSchema());
    EXPECT_EQ(Read(c.text, tree), std::string("yaml: unmarshal errors:\n  ") + c.want) << c.text;
  }
}

TEST(YAMLFormTest, RootFieldsInsideAnotherRecord) {
  Endpoints tree(FixtureSchema());
  tree.Set("tarvon.rozuz.priv.iam", At("iam:443"));
  lib::yaml::Node m = lib::yaml::Node::Mapping();
  m.Add("based-on", lib::yaml::Node::String("prod"));
  AppendRootFields(tree, m);
  auto text = lib::yaml::Emit(m, 2);
  ASSERT_TRUE(text.ok());
  EXPECT_EQ(*text,
            "based-on: prod\nendpoint: null\niam:\n  endpoint:\n    address: iam:443\n"
            "    plaintext: false\n    insecure: false\n");

  auto doc = lib::yaml::ParseYAML(*text);
  ASSERT_TRUE(doc.ok());
  Endpoints back(FixtureSchema());
  lib::yaml::Decoder d;
  std::string based_on;
  d.Record(*doc, "configfile.PrivateEnvironment",
           [&](const std::string& k, const lib::yaml::DocNode& v) {
             if (k == "based-on") return d.String(v, &based_on), true;
             return DecodeRootField(d, k, v, back);
           });
  ASSERT_FALSE(d.Finish());
  EXPECT_EQ(based_on, "prod");
  EXPECT_EQ(back, tree);
}

}  // namespace
}  // namespace tq::endpointtree
