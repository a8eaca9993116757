// The retry policy, given to gRPC as the channel's default service configuration.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lib/errors/result.h"
#include "sdk/dial_options.h"

namespace tq::sdk::retry {

// The JSON form of a duration: "0.100s", "20s", "1.500s", "0.000000001s".
std::string DurationJSON(std::chrono::nanoseconds d);

struct NameConfig {
  std::string service;  // empty: every service
  std::string method;   // empty: every method
  friend auto operator<=>(const NameConfig&, const NameConfig&) = default;
};

struct RetryPolicy {
  int max_attempts = 4;
  std::chrono::nanoseconds initial_backoff = std::chrono::milliseconds(100);
  std::chrono::nanoseconds max_backoff = std::chrono::seconds(20);
  double backoff_multiplier = 2;
  std::vector<std::string> retryable_status_codes = {"UNAVAILABLE"};
};

struct MethodConfig {
  std::vector<NameConfig> name;
  RetryPolicy retry_policy;
  bool wait_for_ready = true;
};

struct Throttling {
  int max_tokens = 6;
  double token_ratio = 0.1;
};

struct RetryConfig {
  // Absent only when an option removed it.
  std::optional<std::map<NameConfig, MethodConfig>> methods;
  Throttling throttling;
};

// One method entry for every method, four attempts from 0.1 s up to 20 s on
// UNAVAILABLE, waiting for readiness; throttling 6 tokens at ratio 0.1.
RetryConfig DefaultRetryConfig();

using RetryOption = std::function<void(RetryConfig*)>;

// Sets the attempts of the entry for (service, method), making the entry
// from the default method configuration when there is none.
RetryOption WithRetries(std::string service, std::string method, int count);
// "persistent": 100 tokens; any other text: 6; ratio 0.1 either way.
RetryOption WithThrottlingMode(std::string mode);

// The compact JSON of the service configuration of `config`. An entry with
// fewer than 2 attempts has no retryPolicy (gRPC rejects such a policy, and
// with it the whole configuration); more than 5 attempts are written as 5,
// the most gRPC makes.
std::string ServiceConfigJSON(const RetryConfig& config);

// The dial option that installs the configuration made from `options` over
// the default, or "can't provide retry config with this options".
lib::errors::Result<DialOption> RetryDialOption(const std::vector<RetryOption>& options);
DialOption DefaultRetryDialOption();

}  // namespace tq::sdk::retry
