#include "deps/sdk_build.h"

#include <gtest/gtest.h>

#include "deps/public_dependencies.h"
#include "deps/trace_log.h"

namespace tq::deps {
namespace {

TEST(UserAgentTest, Forms) {
  BuildConstants b;
  b.bin_name = "tq";
  b.base_version = "1.52.0";
  b.os = "linux";
  b.arch = "amd64";
  EXPECT_EQ(BuildUserAgent(b, false), "tq-cli/1.52.0-syntax-2 (linux; amd64)");
  EXPECT_EQ(BuildUserAgent(b, true), "tq-cli/1.52.0-auto-prompt (linux; amd64)");
  b.bin_name = "beta";
  b.application_path = "tqb beta";
  EXPECT_EQ(BuildUserAgent(b, false), "tqb-cli/1.52.0-syntax-2 (linux; amd64)");
}

TEST(RetryOptionsTest, Counts) {
  struct Case {
    int64_t count;
    std::string json;  // empty: no configuration at all
  };
  const std::string policy =
      R"({"methodConfig":[{"name":[{}],"retryPolicy":{"maxAttempts":%d,"initialBackoff":"0.100s",)"
      R"("maxBackoff":"20s","backoffMultiplier":2,"retryableStatusCodes":["UNAVAILABLE"]},)"
      R"("waitForReady":true}],"retryThrottling":{"maxTokens":6,"tokenRatio":0.1}})";
  auto with = [&](int n) {
    std::string s = policy;
    s.replace(s.find("%d"), 2, std::to_string(n));
    return s;
  };
  const Case cases[] = {{0, ""}, {3, with(3)}, {5, with(5)}, {9, with(5)}, {-1, with(5)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    auto options = RetryOptions(c.count);
    if (c.json.empty()) {
      EXPECT_TRUE(options.empty());
      continue;
    }
    sdk::retry::RetryConfig config = sdk::retry::DefaultRetryConfig();
    for (const auto& o : options) o(&config);
    EXPECT_EQ(sdk::retry::ServiceConfigJSON(config), c.json);
  }
  // One attempt is no retry: the policy is left out.
  sdk::retry::RetryConfig one = sdk::retry::DefaultRetryConfig();
  for (const auto& o : RetryOptions(1)) o(&one);
  EXPECT_EQ(sdk::retry::ServiceConfigJSON(one).find("retryPolicy"), std::string::npos);
}

TEST(InitializeContextTest, MetadataInOrder) {
  config::V2Profile p;
  p.trace_id = "trace";
  p.referrer_id = "ref";
  p.feature_flags = std::vector<std::string>{"a", ""};
  p.additional_headers = std::vector<std::string>{"x-a:b:c", " X-B :  v ", "bare"};
  sdk::Context ctx = InitializeContext(sdk::Context::Background(), p);
  const sdk::Metadata want = {{"x-client-trace-id", "trace"},
                              {"referrer-id", "ref"},
                              {"x-feature-flag", "a"},
                              {"x-feature-flag", ""},
                              {"x-a", "b:c"},
                              {"x-b", "v"},
                              {"bare", ""}};
  EXPECT_EQ(ctx.OutgoingMetadata(), want);
  config::V2Profile empty;
  EXPECT_EQ(InitializeContext(sdk::Context::Background(), empty).OutgoingMetadata(),
            (sdk::Metadata{{"x-client-trace-id", ""}}));
}

TEST(TraceLogTest, FileWords) {
  EXPECT_EQ(TraceLogFileWords({"compute", "instance", "list"}),
            (std::vector<std::string>{"compute", "instance", "list"}));
  EXPECT_EQ(TraceLogFileWords({"config", "set", "token", "***", "x"}),
            (std::vector<std::string>{"config", "set", "token"}));
  EXPECT_EQ(TraceLogFileWords({"a-b", "-x", "c"}), (std::vector<std::string>{"a-b"}));
  EXPECT_EQ(TraceLogFileWords({"s3", "cp", "/tmp/x"}), (std::vector<std::string>{"s3", "cp"}));
}

}  // namespace
}  // namespace tq::deps
