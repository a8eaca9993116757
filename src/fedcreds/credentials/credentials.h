// The IAM token of a profile that signs in through a federation or a user
// pool: kept encrypted in the profile's token store, shared by concurrent
// processes under the store's lock, and renewed by refresh or browser
// sign-in shortly before it expires.
#pragma once

#include <istream>
#include <memory>
#include <ostream>
#include <string>

#include "fedcreds/base/context.h"
#include "fedcreds/base/iam_token.h"
#include "fedcreds/signin/getter_token.h"
#include "fedcreds/signin/oauth_client.h"
#include "fedcreds/store/store_file.h"
#include "lib/clock/clock.h"
#include "lib/errors/result.h"
#include "lib/fs/file_system.h"
#include "lib/log/logger.h"

namespace tq::fedcreds::credentials {

struct Params {
  lib::log::Logger logger;  // default: discards everything
  std::string federation_id;
  std::string userpool_id;
  std::string federation_endpoint;  // required: the sign-in host, no scheme
  std::string subject_id;
  std::string username;
  std::string token_store_path;
  std::string config_dir;
  bool interactive = false;
  std::string auth_method;  // "none", "yubikey", "file-system" or "" (init cache)
  std::string app_name;
  std::string app_version;
  std::istream* stdin_stream = nullptr;       // default: the process's standard input
  std::ostream* stderr_stream = nullptr;      // default: the process's standard error
  std::shared_ptr<lib::fs::FileSystem> fs;    // default: the real file system
  signin::OpenInBrowserFunc open_in_browser;  // default: the system browser
  std::shared_ptr<lib::clock::Clock> clock;   // default: the system clock
  std::string client_id;
  signin::ExchangeTokenFunc exchange_token;  // default: signin::ExchangeToken
  // Where the callback server may listen, in order of preference.
  std::vector<std::string> callback_hosts = {"127.0.0.1", "::1"};
};

// "sign in interactively to refresh the cached federation token".
const lib::errors::Error& ErrCachedTokenOnly();

class Credentials {
 public:
  // The current token: the one in memory while it has a minute or more left;
  // otherwise, under the store's lock, the one another process stored
  // meanwhile, or a new one (refresh or browser sign-in) that is stored.
  lib::errors::Result<base::IAMToken> IAMToken(const base::Context& ctx);

  // The loaded store (tests and the expiry check of callers).
  const store::CredentialsData& data() const { return credentials_; }

 private:
  friend lib::errors::Result<std::unique_ptr<Credentials>> NewCredentials(Params params);
  friend lib::errors::Result<base::IAMToken> CachedIAMToken(Params params);
  Credentials() = default;

  lib::errors::Error ReloadCredentials();
  bool TokenExpired() const;
  lib::errors::Error StoreCredentials(const base::IAMToken& token);
  lib::errors::Result<base::IAMToken> NewToken(const base::Context& ctx);
  lib::errors::Error UrlOpenInBrowser(const std::string& url) const;
  lib::errors::Error Confirm(const base::Context& ctx);

  std::string config_dir_;
  std::string token_store_path_;
  lib::log::Logger logger_;
  std::string federation_id_;
  std::string userpool_id_;
  std::string subject_id_;
  std::string username_;
  std::string federation_endpoint_;
  store::CredentialsData credentials_;
  bool interactive_ = false;
  std::string auth_method_;
  std::string app_name_;
  std::string app_version_;
  std::istream* stdin_ = nullptr;
  std::ostream* stderr_ = nullptr;
  signin::OpenInBrowserFunc open_in_browser_;
  std::shared_ptr<lib::fs::FileSystem> fs_;
  std::shared_ptr<lib::clock::Clock> clock_;
  std::string client_id_;
  signin::ExchangeTokenFunc exchange_token_;
  std::vector<std::string> callback_hosts_;
};

// Validates and completes the parameters, creates the store's folder (0700
// when new) and loads the store. Errors: the method's validation error,
// "fill default credentials: %w", "Failed to create folder to store
// federation credentials: %v", "load credentials: %w".
lib::errors::Result<std::unique_ptr<Credentials>> NewCredentials(Params params);

// The stored token without signing in or locking: ErrCachedTokenOnly() when
// it is expired or empty.
lib::errors::Result<base::IAMToken> CachedIAMToken(Params params);

// Marks the stored token expired so the next run renews it. A store locked
// by another process for 3 seconds is left alone (success); a missing or
// unreadable store is "file '%s' invalid".
lib::errors::Error ExpireCurrentCredentials(lib::fs::FileSystem& fs, const std::string& path,
                                            const lib::log::Logger& logger,
                                            lib::clock::Clock& clock);

// Expires the stored token only when it is `iam_token`; true when it did.
lib::errors::Result<bool> ExpireCredentialsIfTokenMatches(lib::fs::FileSystem& fs,
                                                          const std::string& path,
                                                          const std::string& iam_token,
                                                          const lib::log::Logger& logger,
                                                          lib::clock::Clock& clock);

}  // namespace tq::fedcreds::credentials
