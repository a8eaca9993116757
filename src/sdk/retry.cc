#include "sdk/retry.h"

#include <cstdlib>

#include "lib/gofmt/number.h"
#include "lib/gofmt/quote.h"

namespace tq::sdk::retry {

namespace errs = lib::errors;

std::string DurationJSON(std::chrono::nanoseconds d) {
  int64_t ns = d.count();
  std::string sign;
  int64_t secs = ns / 1000000000;
  int64_t nanos = ns % 1000000000;
  if (ns < 0) {
    sign = "-";
    secs = -secs;
    nanos = -nanos;
  }
  std::string frac = std::to_string(nanos);
  frac.insert(0, 9 - frac.size(), '0');
  std::string text = sign + std::to_string(secs) + "." + frac;
  auto strip = [&text](std::string_view suffix) {
    if (text.size() >= suffix.size() && text.ends_with(suffix)) {
      text.resize(text.size() - suffix.size());
    }
  };
  strip("000");
  strip("000");
  strip(".000");
  return "\"" + text + "s\"";
}

RetryConfig DefaultRetryConfig() {
  RetryConfig config;
  MethodConfig method;
  method.name.push_back(NameConfig{});
  config.methods.emplace();
  config.methods->emplace(NameConfig{}, method);
  return config;
}

RetryOption WithRetries(std::string service, std::string method, int count) {
  return [service, method, count](RetryConfig* config) {
    if (!config->methods) config->methods.emplace();
    NameConfig key{service, method};
    auto it = config->methods->find(key);
    if (it == config->methods->end()) {
      MethodConfig entry;
      entry.name.push_back(key);
      it = config->methods->emplace(key, entry).first;
    }
    it->second.retry_policy.max_attempts = count;
  };
}

RetryOption WithThrottlingMode(std::string mode) {
  return [mode](RetryConfig* config) {
    config->throttling = Throttling{mode == "persistent" ? 100 : 6, 0.1};
  };
}

namespace {

std::string Number(double v) { return lib::gofmt::FormatFloat(v, 'f', -1); }

std::string NameJSON(const NameConfig& name) {
  std::string out = "{";
  if (!name.service.empty()) out += "\"service\":" + lib::gofmt::Quote(name.service);
  if (!name.method.empty()) {
    if (out.size() > 1) out += ",";
    out += "\"method\":" + lib::gofmt::Quote(name.method);
  }
  return out + "}";
}

std::string MethodJSON(const MethodConfig& method) {
  std::string out = "{\"name\":[";
  for (size_t i = 0; i < method.name.size(); ++i) {
    if (i > 0) out += ",";
    out += NameJSON(method.name[i]);
  }
  out += "]";
  const RetryPolicy& p = method.retry_policy;
  if (p.max_attempts >= 2) {
    out += ",\"retryPolicy\":{\"maxAttempts\":" + std::to_string(std::min(p.max_attempts, 5)) +
           ",\"initialBackoff\":" + DurationJSON(p.initial_backoff) +
           ",\"maxBackoff\":" + DurationJSON(p.max_backoff) +
           ",\"backoffMultiplier\":" + Number(p.backoff_multiplier) + ",\"retryableStatusCodes\":[";
    for (size_t i = 0; i < p.retryable_status_codes.size(); ++i) {
      if (i > 0) out += ",";
      out += lib::gofmt::Quote(p.retryable_status_codes[i]);
    }
    out += "]}";
  }
  out += std::string(",\"waitForReady\":") + (method.wait_for_ready ? "true" : "false") + "}";
  return out;
}

}  // namespace

std::string ServiceConfigJSON(const RetryConfig& config) {
  std::string out = "{\"methodConfig\":[";
  bool first = true;
  if (config.methods) {
    for (const auto& [key, method] : *config.methods) {
      if (!first) out += ",";
      first = false;
      out += MethodJSON(method);
    }
  }
  out += "],\"retryThrottling\":{\"maxTokens\":" + std::to_string(config.throttling.max_tokens) +
         ",\"tokenRatio\":" + Number(config.throttling.token_ratio) + "}}";
  return out;
}

errs::Result<DialOption> RetryDialOption(const std::vector<RetryOption>& options) {
  RetryConfig config = DefaultRetryConfig();
  for (const auto& option : options) option(&config);
  if (!config.methods) return errs::New("can't provide retry config with this options");
  return WithDefaultServiceConfig(ServiceConfigJSON(config));
}

DialOption DefaultRetryDialOption() {
  return WithDefaultServiceConfig(ServiceConfigJSON(DefaultRetryConfig()));
}

}  // namespace tq::sdk::retry
