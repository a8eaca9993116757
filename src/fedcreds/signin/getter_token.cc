#include "fedcreds/signin/getter_token.h"

#include <openssl/rand.h>
#include <openssl/sha.h>

#include "fedcreds/dpop/proof.h"
#include "fedcreds/http/form.h"
#include "fedcreds/signin/callback_server.h"
#include "lib/errors/errors.h"
#include "lib/gofmt/sprintf.h"

namespace tq::fedcreds::signin {

namespace errors = lib::errors;
namespace log = lib::log;

namespace {

errors::Result<std::string> RandomText(size_t n) {
  std::string bytes(n, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(n)) != 1) {
    return errors::New("crypto/rand: random source failed");
  }
  return http::Base64UrlNoPad(bytes);
}

base::IAMToken FromOAuth(const OAuthToken& t) {
  return base::IAMToken{t.access_token, t.expiry, t.refresh_token};
}

}  // namespace

const errors::Error& ErrYubikeyNotTouched() {
  static const errors::Error err = errors::New("yubikey not touched");
  return err;
}

errors::Result<std::string> GetterToken::GenerateState() { return RandomText(10); }

OAuthConfig GetterToken::Config(bool browser_flow) const {
  OAuthConfig c;
  c.client_id = client_id;
  c.scopes = {"openid"};
  if (browser_flow && auth != nullptr) c.scopes.push_back("offline_access");
  c.auth_url = auth_server_url + "/oauth/authorize";
  c.token_url = auth_server_url + "/oauth/token";
  c.clock = clock;
  return c;
}

errors::Error GetterToken::ContextWithDPOP(const std::string& token_url) const {
  if (auth == nullptr) return errors::New("dpop auth cannot be nil");
  if (msg != nullptr) *msg << "Generating DPOP\n";
  if (auto err = dpop::IncludeDPOPHeader(http::SignInClient(), *auth, token_url)) return err;
  logger.Debug("Successfully generated DPOP header");
  return nullptr;
}

errors::Result<base::IAMToken> GetterToken::RefreshToken(const base::Context& ctx,
                                                         const base::IAMToken& stored) const {
  if (auth == nullptr) return errors::New("cannot use refresh token without DPOP authenticator");
  OAuthConfig config = Config(false);
  if (auto err = ContextWithDPOP(config.token_url)) {
    if (err.Text().find("security status not satisfied") != std::string::npos) {
      return ErrYubikeyNotTouched();
    }
    return errors::Errorf("create context with DPOP: %w", err);
  }
  logger.Debug("Refreshing token");
  OAuthToken seed{stored.iam_token, "", stored.refresh_token, stored.expires_at};
  auto fresh = ReuseOrRefresh(config, ctx, seed);
  if (!fresh.ok()) return fresh.error();
  logger.Debug("Successfully refreshed token");
  return FromOAuth(*fresh);
}

errors::Result<base::IAMToken> GetterToken::Token(const base::Context& ctx) const {
  auto state = GenerateState();
  if (!state.ok()) {
    logger.Error("generate state failed");
    return state.error();
  }
  logger.Debug(auth_server_url);
  auto server = CallbackServer::Serve(logger, auth_server_url, *state, callback_hosts);
  if (!server.ok()) {
    logger.Error("code server start failed", {log::ErrorField(server.error())});
    return server.error();
  }
  CallbackServer& srv = **server;
  logger.Debug(lib::gofmt::Sprintf("opening browser, server address: %s", srv.Addr()));
  OAuthConfig config = Config(true);
  config.redirect_url = "http://" + srv.Addr() + "/auth/callback";

  auto verifier = RandomText(32);
  if (!verifier.ok()) return verifier.error();
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(verifier->data()), verifier->size(), digest);
  std::string challenge =
      http::Base64UrlNoPad(std::string(reinterpret_cast<char*>(digest), sizeof digest));

  http::Values params{{"code_challenge", {challenge}}, {"code_challenge_method", {"S256"}}};
  if (!subject_id.empty()) {
    params["tq_sub_hint"] = {subject_id};
  } else if (!username.empty()) {
    params["login_hint"] = {username};
  } else if (!userpool_id.empty() || !federation_id.empty()) {
    params["tq_federation_hint"] = {!userpool_id.empty() ? userpool_id : federation_id};
  } else {
    params["prompt"] = {"select_account"};
  }
  if (auth != nullptr) {
    auto cred_id = auth->Attest(client_id, auth_server_url);
    if (!cred_id.ok()) return errors::Errorf("attest auth credentials: %w", cred_id.error());
    params["dpop_jkt"] = {*cred_id};
  }
  std::string url = AuthCodeURL(config, *state, params);
  if (auto err = url_opener(url)) {
    logger.Error("failed to open browser", {log::ErrorField(err)});
    srv.Shutdown(base::Context::Background());
    return err;
  }
  logger.Debug("waiting for code");
  if (auto err = srv.WaitServed(ctx)) {
    srv.Shutdown(base::Context::Background());
    return err;
  }
  logger.Debug("waiting for code done");
  logger.Debug("code server shutdown");
  if (auto err = srv.Shutdown(ctx)) {
    logger.Error("error during waiting for code or server shutdown");
    return err;
  }
  if (srv.Result().err) return srv.Result().err;
  if (auth != nullptr) {
    if (auto err = ContextWithDPOP(config.token_url)) {
      return errors::Errorf("create context with DPOP: %w", err);
    }
  }
  logger.Debug("waiting for token");
  auto token = exchange_token(config, ctx, srv.Result().code, {{"code_verifier", {*verifier}}});
  if (!token.ok()) {
    logger.Error("error Exchange");
    return token.error();
  }
  return FromOAuth(*token);
}

}  // namespace tq::fedcreds::signin
