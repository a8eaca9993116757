// Shared setup of the SDK tests: a fake platform and resolvers pointing at it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "fakes/fakecloud/fake_cloud.h"
#include "sdk/sdk.h"

namespace tq::sdk::testing {

// Routes `prefixes` to `address` in plaintext.
inline std::shared_ptr<PrefixEndpointsResolver> PlaintextResolver(
    const std::string& address, const std::vector<std::string>& prefixes) {
  PrefixToEndpoint map;
  for (const auto& p : prefixes) {
    map.Set(p, std::make_shared<EndpointParams>(address, std::vector{PlaintextOption()}));
  }
  return std::make_shared<PrefixEndpointsResolver>(std::move(map));
}

// Credentials whose IAM step sets a fixed bearer token.
class FixedTokenCredentials final : public SdkCredentials {
 public:
  lib::errors::Result<Authorizer> MakeAuthorizer(
      const Context&, std::shared_ptr<const EndpointsResolver>) override {
    return Authorizer([](const Context&, std::string_view, Metadata* md) -> lib::errors::Error {
      SetValue(md, "authorization", "Bearer test-token");
      return {};
    });
  }
};

// A started fake; the test fails when it cannot start.
class FakeCloudTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(fake_.Start(&error)) << error;
  }
  // A guard against a hung test, not a timing check.
  static Context Ctx() { return Context::Background().WithTimeout(std::chrono::seconds(60)).first; }

  fakes::FakeCloud fake_;
};

}  // namespace tq::sdk::testing
