#include "sdk/retry.h"

#include <gtest/gtest.h>

namespace tq::sdk::retry {
namespace {

using std::chrono::nanoseconds;

TEST(RetryTest, DurationJSON) {
  struct Case {
    nanoseconds d;
    const char* want;
  };
  const Case cases[] = {
      {std::chrono::milliseconds(100), "\"0.100s\""},    {std::chrono::seconds(20), "\"20s\""},
      {std::chrono::milliseconds(1500), "\"1.500s\""},   {nanoseconds(1), "\"0.000000001s\""},
      {std::chrono::microseconds(1), "\"0.000001s\""},   {nanoseconds(0), "\"0s\""},
      {-std::chrono::milliseconds(1500), "\"-1.500s\""},
  };
  for (const auto& c : cases) EXPECT_EQ(DurationJSON(c.d), c.want) << c.d.count();
}

std::string JsonOf(const std::vector<RetryOption>& options) {
  RetryConfig config = DefaultRetryConfig();
  for (const auto& o : options) o(&config);
  return ServiceConfigJSON(config);
}

TEST(RetryTest, ServiceConfigOfTheRunsOptions) {
  EXPECT_EQ(JsonOf({WithRetries("", "", 3), WithThrottlingMode("temporary")}),
            "{\"methodConfig\":[{\"name\":[{}],\"retryPolicy\":{\"maxAttempts\":3,"
            "\"initialBackoff\":\"0.100s\",\"maxBackoff\":\"20s\",\"backoffMultiplier\":2,"
            "\"retryableStatusCodes\":[\"UNAVAILABLE\"]},\"waitForReady\":true}],"
            "\"retryThrottling\":{\"maxTokens\":6,\"tokenRatio\":0.1}}");
}

TEST(RetryTest, AttemptsAndThrottling) {
  struct Case {
    const char* name;
    std::vector<RetryOption> options;
    const char* want_part;
    const char* unwanted_part;
  };
  const Case cases[] = {
      {"default", {}, "\"maxAttempts\":4", nullptr},
      {"five", {WithRetries("", "", 5)}, "\"maxAttempts\":5", nullptr},
      {"capped", {WithRetries("", "", 9)}, "\"maxAttempts\":5", nullptr},
      {"one", {WithRetries("", "", 1)}, "{\"name\":[{}],\"waitForReady\":true}", "retryPolicy"},
      {"zero", {WithRetries("", "", 0)}, "\"waitForReady\":true", "retryPolicy"},
      {"negative", {WithRetries("", "", -2)}, "\"waitForReady\":true", "retryPolicy"},
      {"persistent", {WithThrottlingMode("persistent")}, "\"maxTokens\":100", nullptr},
      {"Persistent", {WithThrottlingMode("Persistent")}, "\"maxTokens\":6", nullptr},
      {"empty mode", {WithThrottlingMode("")}, "\"maxTokens\":6", nullptr},
      {"named",
       {WithRetries("pkg.Svc", "Get", 2)},
       "{\"name\":[{\"service\":\"pkg.Svc\",\"method\":\"Get\"}],\"retryPolicy\":{\"maxAttempts\":"
       "2",
       nullptr},
  };
  for (const auto& c : cases) {
    std::string json = JsonOf(c.options);
    EXPECT_NE(json.find(c.want_part), std::string::npos) << c.name << ": " << json;
    if (c.unwanted_part) {
      EXPECT_EQ(json.find(c.unwanted_part), std::string::npos) << c.name << ": " << json;
    }
  }
}

TEST(RetryTest, RemovedMethodMapFails) {
  auto option = RetryDialOption({[](RetryConfig* c) { c->methods.reset(); }});
  ASSERT_FALSE(option.ok());
  EXPECT_EQ(option.error().Text(), "can't provide retry config with this options");
  EXPECT_TRUE(RetryDialOption({WithRetries("", "", 3)}).ok());
}

}  // namespace
}  // namespace tq::sdk::retry
