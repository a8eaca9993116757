#include "fedcreds/signin/oauthserver.h"

#include <nlohmann/json.hpp>

#include "fedcreds/base/console_hosts.h"
#include "lib/errors/errors.h"

namespace tq::fedcreds::signin {

namespace errors = lib::errors;

constexpr char kScheme[] = "https://";

errors::Error UserinfoResponseBody::DecodeJson(const std::string& body) {
  auto json = nlohmann::json::parse(body, nullptr, false);
  if (json.is_discarded()) return errors::New("invalid character in JSON answer");
  if (!json.is_object()) return errors::New("json: cannot unmarshal into UserinfoResponseBody");
  if (auto it = json.find("sub"); it != json.end() && it->is_string())
    subject = it->get<std::string>();
  if (auto it = json.find("error_description"); it != json.end() && it->is_string()) {
    error_description = it->get<std::string>();
  }
  return nullptr;
}

errors::Error HttpRequest(const base::Context& ctx, const std::string& endpoint,
                          const std::string& path, const std::optional<http::Values>& form,
                          const std::map<std::string, std::string>& headers,
                          ErrorDescriber& result) {
  std::string host = base::SignInHostOf(endpoint).value_or(endpoint);
  if (host.find_first_of("/?# ") != std::string::npos) {
    return errors::Errorf("parse %q: invalid host", kScheme + host);
  }
  http::Request req;
  req.method = "POST";
  req.url = kScheme + host + path;
  if (form) req.body = http::EncodeValues(*form);
  req.SetHeader("Content-Type", "application/x-www-form-urlencoded");
  for (const auto& [k, v] : headers) req.SetHeader(k, v);
  auto resp = http::SignInClient().Do(ctx, std::move(req));
  if (!resp.ok()) return resp.error();
  auto decode_err = result.DecodeJson(resp->body);
  if (resp->status != 200) {
    return errors::Errorf("status code of http response is not 200 OK, but %s: %s",
                          resp->status_text, decode_err ? "" : result.GetErrorDescription());
  }
  if (decode_err) return decode_err;
  return nullptr;
}

errors::Result<std::string> RetrieveSubjectId(const base::Context& ctx,
                                              const std::string& access_token,
                                              const std::string& endpoint) {
  UserinfoResponseBody body;
  if (auto err = HttpRequest(ctx, endpoint, "/oauth/userinfo", std::nullopt,
                             {{"Authorization", "Bearer " + access_token}}, body)) {
    return err;
  }
  return body.subject.value_or("");
}

}  // namespace tq::fedcreds::signin
