// The credential model: what the SDK holds to prove who the caller is.
//
// A credential either yields a token request that the IAM token service
// exchanges for an IAM token (ExchangeableCredentials), or yields the IAM
// token itself (NonExchangeableCredentials). Credentials never call the token
// service themselves; the authenticator does (authenticator.h).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "lib/clock/time.h"
#include "lib/errors/result.h"
#include "sdk/context.h"

namespace tq::sdk::credentials {

using lib::clock::Time;
using lib::errors::Error;
using lib::errors::Result;

// What a token request carries.
enum class CredentialsIdentity : int {
  kOAuthToken = 1,         // an OAuth token of the maker's account service
  kServiceAccountJWT = 2,  // a signed JWT of a service account
};

struct CredentialsTokenRequest {
  CredentialsIdentity identity = CredentialsIdentity::kOAuthToken;
  std::string token;  // the OAuth token or the compact JWT
};

struct CredentialsToken {
  std::string token;  // the IAM token
  Time expires_at;    // zero: no stated expiry (stale at once for the token cache)
};

// Every credential kind derives from this. TypeName names the kind in
// messages such as "unsupported credentials type %T".
class Credentials {
 public:
  virtual ~Credentials() = default;
  virtual void TarvonRozuzAPICredentials() const {}
  virtual std::string TypeName() const = 0;
};

class ExchangeableCredentials : public virtual Credentials {
 public:
  virtual Result<CredentialsTokenRequest> IAMTokenRequest() const = 0;
};

class NonExchangeableCredentials : public virtual Credentials {
 public:
  virtual Result<CredentialsToken> IAMToken(const Context& ctx) = 0;
};

// The credential as one of the two kinds; null when it is not of that kind.
// A value of both kinds is treated as exchangeable by callers.
const ExchangeableCredentials* AsExchangeable(const Credentials* creds);
NonExchangeableCredentials* AsNonExchangeable(Credentials* creds);

// A fixed IAM token, handed out unchanged.
class IAMTokenCredentials final : public NonExchangeableCredentials {
 public:
  IAMTokenCredentials(std::string iam_token, Time expires_at)
      : iam_token_(std::move(iam_token)), expires_at_(expires_at) {}
  // Always succeeds; the context is not consulted.
  Result<CredentialsToken> IAMToken(const Context& ctx) override;
  std::string TypeName() const override { return "*credentials.IAMTokenCredentials"; }

 private:
  const std::string iam_token_;
  const Time expires_at_;
};

// A function that makes a token request is itself an exchangeable credential.
class ExchangeableCredentialsFunc final : public ExchangeableCredentials {
 public:
  using Func = std::function<Result<CredentialsTokenRequest>()>;
  explicit ExchangeableCredentialsFunc(Func func) : func_(std::move(func)) {}
  Result<CredentialsTokenRequest> IAMTokenRequest() const override { return func_(); }
  std::string TypeName() const override { return "credentials.exchangeableCredentialsFunc"; }

 private:
  Func func_;
};

// Calls carry no IAM token: the SDK installs no token middleware for it.
class NoCredentials final : public Credentials {
 public:
  std::string TypeName() const override { return "credentials.NoCredentials"; }
};

// A fixed IAM token without a stated expiry.
std::shared_ptr<IAMTokenCredentials> IAMToken(std::string token);
std::shared_ptr<IAMTokenCredentials> IAMTokenWithExpiry(std::string token, Time expires_at);
// An OAuth token to exchange; every request is {kOAuthToken, token}.
std::shared_ptr<ExchangeableCredentials> OAuthToken(std::string token);

}  // namespace tq::sdk::credentials
