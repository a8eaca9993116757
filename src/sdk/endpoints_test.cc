#include "sdk/endpoints.h"

#include <gtest/gtest.h>

#include <set>

#include "lib/errors/sdk_errors.h"
#include "sdk/dynamic_endpoints.h"

namespace tq::sdk {
namespace {

namespace errs = lib::errors;

std::shared_ptr<EndpointParams> At(std::string addr) {
  return std::make_shared<EndpointParams>(std::move(addr));
}

PrefixToEndpoint ComputeMap() {
  PrefixToEndpoint map;
  map.Set("tarvon.rozuz.compute.v1", At("compute:1"));
  map.Set("tarvon.rozuz.compute.v1.instancegroup", At("groups:2"));
  map.Set("whole", At("whole:3"));
  return map;
}

TEST(PrefixToEndpointTest, LongestDottedPrefix) {
  PrefixToEndpoint map = ComputeMap();
  struct Case {
    const char* name;
    const char* want;  // address, or "" for none
  };
  const Case cases[] = {
      {"tarvon.rozuz.compute.v1.instancegroup.InstanceGroupService.Get", "groups:2"},
      {"tarvon.rozuz.compute.v1.InstanceService.Get", "compute:1"},
      {"tarvon.rozuz.compute.v1", "compute:1"},
      {"tarvon.rozuz.compute.v2.InstanceService.Get", ""},
      {"tarvon.rozuz.compute.v1alpha.InstanceService.Get", ""},  // whole components only
      {"Tarvon.rozuz.compute.v1.InstanceService.Get", ""},       // case-sensitive
      {"tarvon.rozuz.compute", ""},
      {"whole", "whole:3"},  // a name without a dot is looked up once
      {"whole.Method", "whole:3"},
      {"", ""},
  };
  for (const auto& c : cases) {
    auto got = map.Get(c.name);
    EXPECT_EQ(got ? got->addr() : "", c.want) << c.name;
  }
}

TEST(PrefixToEndpointTest, Merge) {
  PrefixToEndpoint base = ComputeMap();
  PrefixToEndpoint overrides;
  overrides.Set("tarvon.rozuz.compute", At("new:9"));
  PrefixToEndpoint merged = base.Merge(overrides);
  std::set<std::string> keys;
  for (const auto& [k, v] : merged.entries()) keys.insert(k);
  EXPECT_EQ(keys, (std::set<std::string>{"tarvon.rozuz.compute", "whole"}));
  EXPECT_EQ(base.size(), 3u);  // inputs unchanged

  PrefixToEndpoint narrow;
  narrow.Set("tarvon.rozuz.compute.v1.DiskService", At("disk:4"));
  PrefixToEndpoint kept = base.Merge(narrow);
  EXPECT_EQ(kept.size(), 4u);
  EXPECT_EQ(kept.Get("tarvon.rozuz.compute.v1.DiskService.Get")->addr(), "disk:4");
  EXPECT_EQ(kept.Get("tarvon.rozuz.compute.v1.InstanceService.Get")->addr(), "compute:1");

  // Entries are shared, not copied.
  EXPECT_EQ(kept.Get("whole").get(), base.Get("whole").get());
  EXPECT_EQ(base.Merge(PrefixToEndpoint()).size(), base.size());
  EXPECT_EQ(PrefixToEndpoint().Merge(base).size(), base.size());
}

TEST(EndpointParamsTest, LastTransportCredentialWinsAndGoesFirst) {
  auto first = grpc::InsecureChannelCredentials();
  auto second = grpc::InsecureChannelCredentials();
  int extra_applied = 0;
  DialOption extra = [&extra_applied](DialSettings*) { ++extra_applied; };
  EndpointParams params("a:1",
                        {{WithTransportCredentials(first), true}, DialEndpointOption(extra)});
  params.Append({{WithTransportCredentials(second), true}});
  auto endpoint = params.Build();
  EXPECT_EQ(endpoint->addr, "a:1");
  ASSERT_EQ(endpoint->dial_options.size(), 2u);
  DialSettings settings;
  endpoint->dial_options[0](&settings);
  EXPECT_EQ(settings.credentials, second);
  endpoint->dial_options[1](&settings);
  EXPECT_EQ(extra_applied, 1);

  // No option: TLS.
  auto tls = EndpointParams("b:2").Build();
  ASSERT_EQ(tls->dial_options.size(), 1u);
  DialSettings tls_settings;
  tls->dial_options[0](&tls_settings);
  EXPECT_NE(tls_settings.credentials, nullptr);
}

TEST(PrefixEndpointsResolverTest, OneEndpointObjectPerEntry) {
  PrefixToEndpoint map = ComputeMap();
  map.Set("tarvon.rozuz.vpc.v1", At("compute:1"));  // same address, other entry
  PrefixEndpointsResolver resolver(map);
  Context ctx = Context::Background();
  auto a = resolver.Resolve(ctx, "tarvon.rozuz.compute.v1.InstanceService.Get");
  auto b = resolver.Resolve(ctx, "tarvon.rozuz.compute.v1.DiskService.Get");
  auto again = resolver.Resolve(ctx, "tarvon.rozuz.compute.v1.InstanceService.Get");
  auto c = resolver.Resolve(ctx, "tarvon.rozuz.vpc.v1.NetworkService.Get");
  ASSERT_TRUE(a.ok() && b.ok() && c.ok() && again.ok());
  EXPECT_EQ(a->get(), b->get());
  EXPECT_EQ(a->get(), again->get());
  EXPECT_NE(a->get(), c->get());

  auto missing = resolver.Resolve(ctx, "tarvon.rozuz.kms.v1.SymmetricKeyService.Get");
  ASSERT_FALSE(missing.ok());
  auto not_found = errs::As<errs::EndpointNotFoundError>(missing.error());
  ASSERT_TRUE(not_found);
  EXPECT_EQ(not_found->method(), "tarvon.rozuz.kms.v1.SymmetricKeyService.Get");
  EXPECT_EQ(resolver.prefix_to_endpoint().size(), 4u);
}

TEST(DynamicEndpointsTest, Table) {
  const auto& table = DynamicEndpoints();
  std::set<std::string> prefixes;
  std::set<std::string> ids;
  for (const auto& row : table) {
    prefixes.insert(row.prefix);
    ids.insert(row.endpoint_id);
  }
  EXPECT_EQ(table.size(), 126u);
  EXPECT_EQ(prefixes.size(), 126u);
  EXPECT_EQ(ids.size(), 91u);
  EXPECT_TRUE(ids.count("ai-foundatation-models"));
  EXPECT_TRUE(prefixes.count("tarvon.rozuz.operation"));
}

}  // namespace
}  // namespace tq::sdk
