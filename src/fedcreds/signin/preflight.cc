#include "fedcreds/signin/preflight.h"

#include "fedcreds/http/form.h"

namespace tq::fedcreds::signin {

namespace errors = lib::errors;
namespace log = lib::log;
using namespace std::chrono_literals;

bool FederationPreflightNotFound(const base::Context& ctx, http::Client& client,
                                 const std::string& base_url, const std::string& federation_id,
                                 const log::Logger& logger) {
  auto [pctx, cancel] = ctx.WithTimeout(10s);
  http::Request req;
  req.method = "GET";
  req.url = base_url + "/federations/" + http::PathEscape(federation_id) + "?start=true";
  auto resp = client.Do(pctx, req);
  cancel();
  if (!resp.ok()) {
    logger.Debug("federation preflight skipped", {log::ErrorField(resp.error())});
    return false;
  }
  logger.Debug("federation preflight",
               {log::String("url", req.url), log::Int("status", resp->status)});
  return resp->status == 404;
}

errors::Error FederationNotFoundError(const std::string& federation_id,
                                      const std::string& endpoint) {
  std::string e = endpoint;
  if (e.rfind("https://", 0) == 0) e = e.substr(8);
  if (e.rfind("http://", 0) == 0) e = e.substr(7);
  while (!e.empty() && e.back() == '/') e.pop_back();
  return errors::Errorf(
      "Federation '%s' not found at federation endpoint '%s': the sign-in page responds with "
      "HTTP 404.\nCheck the 'federation-id' and 'federation-endpoint' properties of the current "
      "profile.",
      federation_id, e);
}

}  // namespace tq::fedcreds::signin
