// Getting a new token: refresh with a proof key, else the browser sign-in.
#include <string>

#include "fedcreds/base/console_hosts.h"
#include "fedcreds/credentials/credentials.h"
#include "fedcreds/dpop/methods.h"
#include "fedcreds/http/http.h"
#include "fedcreds/signin/preflight.h"
#include "fedcreds/signin/user_agent.h"
#include "lib/errors/errors.h"
#include "lib/errors/status_error.h"
#include "lib/fs/path.h"
#include "lib/gofmt/sprintf.h"

namespace tq::fedcreds::credentials {

namespace errors = lib::errors;
namespace log = lib::log;
using lib::gofmt::Sprintf;
using namespace std::chrono_literals;

namespace {

// The preflight's own client: default transport, never the sign-in's.
http::Client& PreflightClient() {
  static http::Client* client = new http::Client(http::DefaultTransport());
  return *client;
}

}  // namespace

errors::Error Credentials::UrlOpenInBrowser(const std::string& url) const {
  if (auto err = open_in_browser_(url)) {
    return errors::NewStatusError(errors::StatusCode::kInternal, err.Text());
  }
  return nullptr;
}

errors::Error Credentials::Confirm(const base::Context& ctx) {
  if (interactive_) {
    *stderr_ << "Press 'enter' to continue...";
    stderr_->flush();
    std::string line;
    // A line without its newline is cut short by the end of input: a failure too.
    if (!std::getline(*stdin_, line) || stdin_->eof()) {
      errors::Error cause = stdin_->eof() ? errors::New("EOF") : errors::New("read error");
      logger_.Error("error while waiting for user input", {log::ErrorField(cause)});
      return errors::Errorf("error while waiting for user input: %w", cause);
    }
    return nullptr;
  }
  auto done = clock_->After(3s);
  while (!done->TryReceive()) {
    if (auto err = ctx.Sleep(10ms)) return err;
  }
  return nullptr;
}

errors::Result<base::IAMToken> Credentials::NewToken(const base::Context& ctx) {
  // Token requests of this process carry the program's User-Agent.
  http::SignInClient().set_transport(std::make_shared<signin::TokenTransport>(
      http::DefaultTransport(), app_name_ + "/" + app_version_));

  std::string store_dir = lib::fs::Dir(token_store_path_);
  bool from_cache = false;
  if (auth_method_.empty()) {
    auth_method_ = dpop::ReadInitCache(config_dir_, store_dir, logger_);
    from_cache = !auth_method_.empty();
  }
  auto auth = dpop::NewAuth(config_dir_, store_dir, auth_method_, interactive_, app_name_, logger_);
  if (!auth.ok()) {
    if (from_cache) {
      *stderr_ << Sprintf("DPOP method '%s' was revealed from '%s' init cache.\n", auth_method_,
                          lib::fs::Join({config_dir_, dpop::kInitCacheFile}));
      *stderr_ << "Rerun init or specify the correct method in config\n";
    }
    return auth.error();
  }
  struct Closer {
    dpop::Authenticator* a;
    const log::Logger& logger;
    ~Closer() {
      if (a == nullptr) return;
      if (auto err = a->Close()) logger.Error(Sprintf("Failed to close authenticator: %v", err));
    }
  } closer{auth->get(), logger_};

  if (auto host = base::SignInHostOf(federation_endpoint_)) {
    federation_endpoint_ = *host;
    *stderr_ << Sprintf(
        "Please correct the FederationEndpoint in the config.yaml. The correct option: %s\n",
        *host);
  }
  signin::GetterToken getter;
  getter.url_opener = [this](const std::string& url) { return UrlOpenInBrowser(url); };
  getter.exchange_token = exchange_token_;
  getter.federation_id = federation_id_;
  getter.userpool_id = userpool_id_;
  getter.subject_id = subject_id_;
  getter.username = username_;
  getter.auth_server_url = "https://" + federation_endpoint_;
  getter.client_id = client_id_;
  getter.auth = auth->get();
  getter.msg = stderr_;
  getter.logger = logger_;
  getter.clock = clock_.get();
  getter.callback_hosts = callback_hosts_;

  std::string preserved_rt;
  const auto& fed = credentials_.federation_credentials;
  if (fed && fed->federation_id == federation_id_ &&
      fed->federation_endpoint == federation_endpoint_ && fed->token &&
      !fed->token->refresh_token.empty()) {
    if (getter.auth != nullptr) {
      logger_.Debug("Trying to get iam token by refresh token...");
      auto token = getter.RefreshToken(ctx, *fed->token);
      if (token.ok()) return token;
      logger_.Debug(Sprintf("Failed to get token by refresh token: %v", token.error()));
      if (errors::Is(token.error(), signin::ErrYubikeyNotTouched())) {
        *stderr_ << Sprintf("\n%s\n", token.error().Text());
        return token.error();
      }
    } else {
      logger_.Debug("DPOP was not used, preserving current refresh token");
      preserved_rt = fed->token->refresh_token;
    }
  }

  if (!federation_id_.empty() && userpool_id_.empty() && subject_id_.empty() && username_.empty() &&
      signin::FederationPreflightNotFound(ctx, PreflightClient(), getter.auth_server_url,
                                          federation_id_, logger_)) {
    return signin::FederationNotFoundError(federation_id_, federation_endpoint_);
  }

  std::string kind, value;
  if (!subject_id_.empty()) {
    kind = "subject-id", value = subject_id_;
  } else if (!username_.empty()) {
    kind = "username", value = username_;
  } else if (!federation_id_.empty()) {
    kind = "federation-id", value = federation_id_;
  } else if (!userpool_id_.empty()) {
    kind = "userpool-id", value = userpool_id_;
  }
  if (!kind.empty()) {
    *stderr_ << Sprintf(
        "\nYou are going to be authenticated via %s '%s'.\nAuthentication web site will be "
        "opened.\nAfter your successful authentication, you will be redirected to cloud "
        "console.\n\n",
        kind, value);
  } else {
    *stderr_ << "\nYou are going to be authenticated in Tarvon Rozuz.\nAfter your successful "
                "authentication, you will be redirected to cloud console.\n\n";
  }
  stderr_->flush();
  if (auto err = Confirm(ctx)) return err;

  auto [flow_ctx, cancel] = ctx.WithTimeout(1h);
  logger_.Debug("querying for federation-id token");
  auto token = getter.Token(flow_ctx);
  cancel();
  if (!token.ok()) {
    logger_.Error("failed to query for federation-id token", {log::ErrorField(token.error())});
    return errors::Errorf("failed to get token: %w", token.error());
  }
  if (token->refresh_token.empty() && !preserved_rt.empty()) {
    logger_.Debug("No refresh token was returned, saving previously preserved refresh token");
    token->refresh_token = preserved_rt;
  }
  return token;
}

}  // namespace tq::fedcreds::credentials
