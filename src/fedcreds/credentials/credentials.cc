#include "fedcreds/credentials/credentials.h"

#include <iostream>

#include "fedcreds/base/console_hosts.h"
#include "fedcreds/dpop/methods.h"
#include "fedcreds/signin/browser.h"
#include "fedcreds/store/lock.h"
#include "lib/clock/clock.h"
#include "lib/errors/errors.h"
#include "lib/fs/path.h"
#include "lib/fs/real_file_system.h"

namespace tq::fedcreds::credentials {

namespace errors = lib::errors;
namespace log = lib::log;
using namespace std::chrono_literals;

namespace {

constexpr auto kExpiryWait = 3s;

errors::Error FillDefaults(Params& p) {
  if (p.federation_endpoint.empty()) return errors::New("federation endpoint is required");
  if (p.stdin_stream == nullptr) p.stdin_stream = &std::cin;
  if (p.stderr_stream == nullptr) p.stderr_stream = &std::cerr;
  if (!p.fs) p.fs = std::make_shared<lib::fs::RealFileSystem>();
  if (!p.open_in_browser) {
    if (auto err = signin::CheckOpenInBrowserAvailability()) return err;
    p.open_in_browser = signin::OpenURL;
  }
  if (!p.clock) p.clock = std::make_shared<lib::clock::RealClock>();
  if (!p.exchange_token) p.exchange_token = signin::ExchangeToken;
  return nullptr;
}

// Whether `token` needs renewing at `now`: less than a minute left, or no expiry.
bool Expired(const std::optional<base::IAMToken>& token, lib::clock::Clock& clock) {
  if (!token || !token->expires_at) return true;
  auto expiry = std::chrono::seconds(token->expires_at->seconds) +
                std::chrono::nanoseconds(token->expires_at->nanos);
  auto now = clock.Now().Wall().time_since_epoch();
  return now + 60s > expiry;
}

// Loads the store for the expiry functions under a short lock; nullopt (with
// success) when another process holds the lock.
errors::Result<std::optional<store::CredentialsData>> LoadLocked(lib::fs::FileSystem& fs,
                                                                 const std::string& path,
                                                                 const log::Logger& logger,
                                                                 store::Release* release) {
  bool held = false;
  auto lock = store::WaitTokenStoreLock(base::Context::Background(), path + ".lock", kExpiryWait,
                                        logger, &held);
  if (!lock.ok()) {
    logger.Debug("token store is locked by another process, skip expiring credentials");
    return std::optional<store::CredentialsData>();
  }
  *release = *lock;
  // Every writer of the store holds the lock: temporaries found now are a killed write's.
  if (held) store::RemoveStaleTemps(fs, path);
  auto data = store::LoadCredentials(fs, path, logger, "");
  if (!data.ok()) return errors::Errorf("load credentials: %w", data.error());
  return std::optional<store::CredentialsData>(*data);
}

}  // namespace

const errors::Error& ErrCachedTokenOnly() {
  static const errors::Error err =
      errors::New("sign in interactively to refresh the cached federation token");
  return err;
}

errors::Result<std::unique_ptr<Credentials>> NewCredentials(Params p) {
  if (auto err = dpop::ValidateAuthMethod(p.auth_method)) return err;
  if (auto err = FillDefaults(p)) return errors::Errorf("fill default credentials: %w", err);
  // The folder holds secrets: private when we create it.
  if (auto err = p.fs->MkdirAll(lib::fs::Dir(p.token_store_path), 0700)) {
    return errors::Errorf("Failed to create folder to store federation credentials: %v", err);
  }
  std::unique_ptr<Credentials> c(new Credentials());
  c->config_dir_ = p.config_dir;
  c->token_store_path_ = p.token_store_path;
  c->logger_ = p.logger;
  c->federation_id_ = p.federation_id;
  c->userpool_id_ = p.userpool_id;
  c->subject_id_ = p.subject_id;
  c->username_ = p.username;
  c->federation_endpoint_ = p.federation_endpoint;
  c->interactive_ = p.interactive;
  c->auth_method_ = p.auth_method;
  c->app_name_ = p.app_name;
  c->app_version_ = p.app_version;
  c->stdin_ = p.stdin_stream;
  c->stderr_ = p.stderr_stream;
  c->open_in_browser_ = p.open_in_browser;
  c->fs_ = p.fs;
  c->clock_ = p.clock;
  c->client_id_ = p.client_id;
  c->exchange_token_ = p.exchange_token;
  c->callback_hosts_ = p.callback_hosts;
  if (auto err = c->ReloadCredentials()) return errors::Errorf("load credentials: %w", err);
  return c;
}

errors::Error Credentials::ReloadCredentials() {
  auto data = store::LoadCredentials(*fs_, token_store_path_, logger_, federation_endpoint_);
  if (!data.ok()) return data.error();
  credentials_ = *data;
  return nullptr;
}

bool Credentials::TokenExpired() const {
  const auto& fed = credentials_.federation_credentials;
  if (!fed) return true;
  if (fed->federation_id != federation_id_) return true;
  std::string endpoint = base::SignInHostOf(federation_endpoint_).value_or(federation_endpoint_);
  if (fed->federation_endpoint != endpoint) return true;
  return Expired(fed->token, *clock_);
}

errors::Error Credentials::StoreCredentials(const base::IAMToken& token) {
  credentials_.federation_credentials =
      store::FederationCredentials{federation_id_, subject_id_, federation_endpoint_, token};
  return store::StoreCredentials(*fs_, token_store_path_, credentials_);
}

errors::Result<base::IAMToken> Credentials::IAMToken(const base::Context& ctx) {
  if (!TokenExpired()) return *credentials_.federation_credentials->token;
  bool held = false;
  auto release =
      store::LockTokenStore(ctx, token_store_path_ + ".lock", logger_, *stderr_, &held);
  if (!release.ok()) return release.error();
  struct Unlock {
    store::Release& r;
    ~Unlock() { r(); }
  } unlock{*release};
  // Every writer of the store holds the lock: temporaries found now are a killed write's.
  if (held) store::RemoveStaleTemps(*fs_, token_store_path_);
  if (auto err = ReloadCredentials()) return err;
  if (!TokenExpired()) {
    logger_.Debug("using federation token obtained by another process");
    return *credentials_.federation_credentials->token;
  }
  auto token = NewToken(ctx);
  if (!token.ok()) return token.error();
  if (auto err = StoreCredentials(*token)) {
    logger_.Error("failed to store token for federation-id", {log::ErrorField(err)});
    return errors::Errorf("store iam token got from federation: %w", err);
  }
  logger_.Debug("successfully obtained token for federation-id");
  return *token;
}

errors::Result<base::IAMToken> CachedIAMToken(Params p) {
  p.open_in_browser = [](const std::string&) { return ErrCachedTokenOnly(); };
  auto creds = NewCredentials(std::move(p));
  if (!creds.ok()) return creds.error();
  const auto& fed = (*creds)->credentials_.federation_credentials;
  if ((*creds)->TokenExpired() || fed->token->iam_token.empty()) return ErrCachedTokenOnly();
  return *fed->token;
}

errors::Error ExpireCurrentCredentials(lib::fs::FileSystem& fs, const std::string& path,
                                       const log::Logger& logger, lib::clock::Clock& clock) {
  store::Release release = [] {};
  auto data = LoadLocked(fs, path, logger, &release);
  struct Unlock {
    store::Release& r;
    ~Unlock() { r(); }
  } unlock{release};
  if (!data.ok()) return data.error();
  if (!*data) return nullptr;
  const auto& fed = (*data)->federation_credentials;
  if (!fed || !fed->token) return errors::Errorf("file '%s' invalid", path);
  return store::ExpireCredentials(fs, path, **data, clock);
}

errors::Result<bool> ExpireCredentialsIfTokenMatches(lib::fs::FileSystem& fs,
                                                     const std::string& path,
                                                     const std::string& iam_token,
                                                     const log::Logger& logger,
                                                     lib::clock::Clock& clock) {
  if (iam_token.empty()) return false;
  store::Release release = [] {};
  auto data = LoadLocked(fs, path, logger, &release);
  struct Unlock {
    store::Release& r;
    ~Unlock() { r(); }
  } unlock{release};
  if (!data.ok()) return data.error();
  if (!*data) return false;
  const auto& fed = (*data)->federation_credentials;
  if (!fed || !fed->token || fed->token->iam_token != iam_token) return false;
  if (auto err = store::ExpireCredentials(fs, path, **data, clock)) return err;
  return true;
}

}  // namespace tq::fedcreds::credentials
