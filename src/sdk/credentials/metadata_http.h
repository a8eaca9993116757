// The HTTP client of the instance-metadata credentials: plain HTTP straight
// to the address (no proxy), 1 s to connect, 5 s for the response head, and
// up to 5 immediate retries after transport failures, 429, 0 and 5xx but 501,
// waiting out a Retry-After of a 429 or 503 answer.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "lib/clock/clock.h"
#include "lib/errors/result.h"
#include "sdk/context.h"

namespace tq::sdk::credentials {

using Header = std::pair<std::string, std::string>;

struct HttpResponse {
  int status = 0;
  std::string status_text;  // "404 Not Found"
  std::string proto;        // "HTTP/1.1"
  std::vector<Header> headers;
  std::string body;
  // The head as a log shows it: status line and headers.
  std::string Head() const;
};

struct HttpClientSettings {
  std::chrono::milliseconds dial_timeout{1000};
  std::chrono::milliseconds response_header_timeout{5000};
  int retry_max = 5;
};

class RetryingHttpClient {
 public:
  // `clock` times the Retry-After waits.
  RetryingHttpClient(HttpClientSettings settings, std::shared_ptr<lib::clock::Clock> clock);

  // GET `url` with `headers` under `ctx`. Fails after the last retry with
  // "GET <url> giving up after N attempt(s)" (and ": <cause>" after a
  // transport failure), or with the context's error once it has ended.
  lib::errors::Result<HttpResponse> Get(const Context& ctx, const std::string& url,
                                        const std::vector<Header>& headers) const;
  // One attempt, without retries: any status the server answers is a response.
  lib::errors::Result<HttpResponse> GetOnce(const Context& ctx, const std::string& url,
                                            const std::vector<Header>& headers) const {
    bool retryable = false;
    return Attempt(ctx, url, headers, &retryable);
  }

 private:
  lib::errors::Result<HttpResponse> Attempt(const Context& ctx, const std::string& url,
                                            const std::vector<Header>& headers,
                                            bool* retryable) const;

  HttpClientSettings settings_;
  std::shared_ptr<lib::clock::Clock> clock_;
};

// The delay a Retry-After value asks for: whole seconds or an HTTP date;
// false when it is neither.
bool ParseRetryAfter(const std::string& value, std::chrono::system_clock::time_point now,
                     std::chrono::nanoseconds* delay);

}  // namespace tq::sdk::credentials
