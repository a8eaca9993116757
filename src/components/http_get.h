// One HTTP GET over libcurl for the self-update: the body streams into a sink, the context's end
// aborts the transfer, and only addresses that CheckSource allows are fetched (redirects too).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/context.h"
#include "lib/errors/result.h"

namespace tq::components {

struct GetOptions {
  // A direct connection that ignores the proxy variables of the environment.
  bool no_proxy = false;
  // 0: libcurl's default.
  long connect_timeout_seconds = 0;
  std::vector<std::pair<std::string, std::string>> headers;
};

struct GetResponse {
  int status = 0;
  std::string status_line;      // "404 Not Found"
  int64_t content_length = -1;  // -1 when not declared
};

// Called once the head of the response is in, before any body byte.
using HeadFunc = std::function<void(const GetResponse&)>;
// Receives the body in pieces; returning an error aborts the transfer with that error.
using BodyFunc = std::function<lib::errors::Error(std::string_view)>;

// Fetches `url`. Transport failures (refused, reset, cancelled) are returned as errors; any
// status is a success. The sink's own error comes back unchanged.
lib::errors::Result<GetResponse> HttpGet(const framework::Context& ctx, const std::string& url,
                                         const GetOptions& options, const HeadFunc& head,
                                         const BodyFunc& body);

// "200 OK", "404 Not Found"; the bare number for an unknown code.
std::string StatusLine(int code);

}  // namespace tq::components
