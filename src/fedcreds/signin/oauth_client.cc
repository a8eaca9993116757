#include "fedcreds/signin/oauth_client.h"

#include <nlohmann/json.hpp>

#include "lib/errors/errors.h"

namespace tq::fedcreds::signin {

namespace errors = lib::errors;
using namespace std::chrono_literals;

namespace {

std::string Base64Std(std::string_view data) {
  std::string url = http::Base64UrlNoPad(data);
  for (char& c : url) {
    if (c == '-') c = '+';
    if (c == '_') c = '/';
  }
  while (url.size() % 4 != 0) url.push_back('=');
  return url;
}

lib::clock::Time Now(const OAuthConfig& config) {
  if (config.clock != nullptr) return config.clock->Now();
  return lib::clock::RealClock().Now();
}

base::Timestamp After(const lib::clock::Time& now, int64_t seconds) {
  auto ns = now.Wall().time_since_epoch().count() + seconds * 1'000'000'000;
  return base::Timestamp{ns / 1'000'000'000, static_cast<int32_t>(ns % 1'000'000'000)};
}

errors::Result<OAuthToken> ParseTokenAnswer(const OAuthConfig& config, const http::Response& resp) {
  OAuthToken token;
  int64_t expires_in = 0;
  auto json = nlohmann::json::parse(resp.body, nullptr, false);
  if (!json.is_discarded() && json.is_object()) {
    auto str = [&](const char* key) {
      auto it = json.find(key);
      return it != json.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    token.access_token = str("access_token");
    token.token_type = str("token_type");
    token.refresh_token = str("refresh_token");
    if (auto it = json.find("expires_in"); it != json.end()) {
      if (it->is_number()) expires_in = it->get<int64_t>();
      if (it->is_string()) expires_in = std::atoll(it->get<std::string>().c_str());
    }
  } else {
    // Some servers answer form-encoded.
    http::Values v = http::ParseQuery(resp.body);
    auto first = [&](const char* key) { return v.count(key) ? v[key].front() : std::string(); };
    token.access_token = first("access_token");
    token.token_type = first("token_type");
    token.refresh_token = first("refresh_token");
    expires_in = std::atoll(first("expires_in").c_str());
  }
  if (token.access_token.empty())
    return errors::New("oauth2: server response missing access_token");
  if (expires_in != 0) token.expiry = After(Now(config), expires_in);
  return token;
}

errors::Result<OAuthToken> Post(const OAuthConfig& config, const base::Context& ctx,
                                const http::Values& form, bool basic) {
  http::Request req;
  req.method = "POST";
  req.url = config.token_url;
  http::Values body = form;
  if (basic) {
    req.SetHeader("Authorization", "Basic " + Base64Std(http::QueryEscape(config.client_id) + ":" +
                                                        http::QueryEscape(config.client_secret)));
  } else {
    body["client_id"] = {config.client_id};
    if (!config.client_secret.empty()) body["client_secret"] = {config.client_secret};
  }
  req.SetHeader("Content-Type", "application/x-www-form-urlencoded");
  req.body = http::EncodeValues(body);
  http::Client& client = config.client != nullptr ? *config.client : http::SignInClient();
  auto resp = client.Do(ctx, std::move(req));
  if (!resp.ok()) return errors::Errorf("oauth2: cannot fetch token: %w", resp.error());
  if (resp->status < 200 || resp->status > 299) {
    return errors::Errorf("oauth2: cannot fetch token: %s\nResponse: %s", resp->status_text,
                          resp->body);
  }
  return ParseTokenAnswer(config, *resp);
}

// Basic authentication first; when that request fails, once more with the
// client id in the form.
errors::Result<OAuthToken> RetrieveToken(const OAuthConfig& config, const base::Context& ctx,
                                         const http::Values& form) {
  auto token = Post(config, ctx, form, true);
  if (token.ok()) return token;
  return Post(config, ctx, form, false);
}

}  // namespace

std::string AuthCodeURL(const OAuthConfig& config, const std::string& state,
                        const http::Values& extra) {
  http::Values v = extra;
  v["response_type"] = {"code"};
  v["client_id"] = {config.client_id};
  if (!config.redirect_url.empty()) v["redirect_uri"] = {config.redirect_url};
  if (!config.scopes.empty()) {
    std::string scope;
    for (const auto& s : config.scopes) scope += (scope.empty() ? "" : " ") + s;
    v["scope"] = {scope};
  }
  if (!state.empty()) v["state"] = {state};
  std::string sep = config.auth_url.find('?') == std::string::npos ? "?" : "&";
  return config.auth_url + sep + http::EncodeValues(v);
}

errors::Result<OAuthToken> ExchangeToken(const OAuthConfig& config, const base::Context& ctx,
                                         const std::string& code, const http::Values& extra) {
  http::Values form = extra;
  form["grant_type"] = {"authorization_code"};
  form["code"] = {code};
  if (!config.redirect_url.empty()) form["redirect_uri"] = {config.redirect_url};
  return RetrieveToken(config, ctx, form);
}

errors::Result<OAuthToken> ReuseOrRefresh(const OAuthConfig& config, const base::Context& ctx,
                                          const OAuthToken& token) {
  if (!token.access_token.empty()) {
    if (!token.expiry) return token;
    auto now = Now(config).Wall().time_since_epoch();
    auto expiry =
        std::chrono::seconds(token.expiry->seconds) + std::chrono::nanoseconds(token.expiry->nanos);
    if (!(expiry - 10s < now)) return token;
  }
  if (token.refresh_token.empty())
    return errors::New("oauth2: token expired and refresh token is not set");
  auto fresh = RetrieveToken(
      config, ctx, {{"grant_type", {"refresh_token"}}, {"refresh_token", {token.refresh_token}}});
  if (!fresh.ok()) return fresh;
  if (fresh->refresh_token.empty()) fresh->refresh_token = token.refresh_token;
  return fresh;
}

}  // namespace tq::fedcreds::signin
