// A small HTTP client for the sign-in service over libcurl: requests go
// through a chain of transports (decorators end in the libcurl transport),
// and the sign-in shares one client whose transport it replaces.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fedcreds/base/context.h"
#include "lib/errors/result.h"

namespace tq::fedcreds::http {

struct Request {
  std::string method = "GET";
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  // Replaces every header named `name` (case-insensitive) with one value.
  void SetHeader(const std::string& name, std::string value);
  // The first value of `name`, or empty.
  std::string Header(const std::string& name) const;
  // The path of the URL, without query.
  std::string Path() const;
};

struct Response {
  int status = 0;
  std::string status_text;  // "404 Not Found"
  std::string body;
};

// "200 OK", "404 Not Found"; a code without a known reason is the bare number.
std::string StatusText(int code);

class Transport {
 public:
  virtual ~Transport() = default;
  virtual lib::errors::Result<Response> RoundTrip(const base::Context& ctx, Request req) = 0;
};

// libcurl: no redirects followed, TLS verified against the system roots (and
// the extra test root, if set).
class CurlTransport final : public Transport {
 public:
  lib::errors::Result<Response> RoundTrip(const base::Context& ctx, Request req) override;
};

std::shared_ptr<Transport> DefaultTransport();

// A client whose transport can be replaced while others use it.
class Client {
 public:
  explicit Client(std::shared_ptr<Transport> transport = DefaultTransport())
      : transport_(std::move(transport)) {}
  std::shared_ptr<Transport> transport() const;
  void set_transport(std::shared_ptr<Transport> transport);
  lib::errors::Result<Response> Do(const base::Context& ctx, Request req) const;

 private:
  mutable std::mutex mu_;
  std::shared_ptr<Transport> transport_;
};

// The process's sign-in client: token requests, user-info and other calls to
// the sign-in service go through it, and the sign-in installs its User-Agent
// and proof transports on it. No other HTTP client of the program carries them.
Client& SignInClient();

// Tests: one more trusted root (PEM) for every TLS connection of this
// package; empty removes it.
void SetExtraRootCaForTesting(std::string pem);

}  // namespace tq::fedcreds::http
