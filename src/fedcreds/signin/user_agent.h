// Sets the program's User-Agent on token requests.
#pragma once

#include <memory>
#include <string>

#include "fedcreds/http/http.h"

namespace tq::fedcreds::signin {

class TokenTransport final : public http::Transport {
 public:
  TokenTransport(std::shared_ptr<http::Transport> next, std::string user_agent)
      : next_(std::move(next)), user_agent_(std::move(user_agent)) {}
  // Requests to the path "/oauth/token" get the header; all go on to `next`.
  lib::errors::Result<http::Response> RoundTrip(const base::Context& ctx,
                                                http::Request req) override {
    if (req.Path() == "/oauth/token") req.SetHeader("User-Agent", user_agent_);
    return next_->RoundTrip(ctx, std::move(req));
  }

 private:
  std::shared_ptr<http::Transport> next_;
  std::string user_agent_;
};

}  // namespace tq::fedcreds::signin
