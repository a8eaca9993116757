#include "sdk/middleware/iam_token.h"

#include <mutex>

#include "lib/errors/status_error.h"

namespace tq::sdk::middleware {

namespace errs = lib::errors;
namespace log = lib::log;
using lib::clock::Time;

namespace {

// A token without a stated expiry carries the zero time, which names no instant: the field is
// left out rather than written as the earliest time the clock can hold.
log::Field TimeField(std::string key, const Time& t) {
  if (t.IsZero()) return log::Skip();
  return log::Time(std::move(key), t.Wall());
}

}  // namespace

IamTokenMiddleware::Option WithLogger(log::Logger logger) {
  return [logger](IamTokenMiddleware* m) { m->logger_ = logger; };
}

IamTokenMiddleware::Option WithClock(std::shared_ptr<lib::clock::Clock> clock) {
  return [clock](IamTokenMiddleware* m) { m->clock_ = clock; };
}

IamTokenMiddleware::IamTokenMiddleware(std::shared_ptr<credentials::Authenticator> authenticator)
    : authenticator_(std::move(authenticator)), clock_(std::make_shared<lib::clock::RealClock>()) {}

std::shared_ptr<IamTokenMiddleware> IamTokenMiddleware::New(
    std::shared_ptr<credentials::Authenticator> authenticator, const std::vector<Option>& options) {
  std::shared_ptr<IamTokenMiddleware> m(new IamTokenMiddleware(std::move(authenticator)));
  for (const auto& option : options) option(m.get());
  return m;
}

errs::Error IamTokenMiddleware::Unary(Call& call, const Next& next) {
  return Intercept(call, next, "Intercepting unary RPC call",
                   "Failed to get auth metadata for unary call");
}

errs::Error IamTokenMiddleware::Stream(Call& call, const Next& next) {
  return Intercept(call, next, "Intercepting stream RPC call",
                   "Failed to get auth metadata for stream call");
}

errs::Error IamTokenMiddleware::Intercept(Call& call, const Next& next, const char* what,
                                          const char* failure) {
  logger_.Debug(what, {log::String("method", call.method)});
  if (errs::Error err = AddAuthMetadata(*call.ctx, call.method, &call.metadata)) {
    logger_.Error(failure, {log::ErrorField(err)});
    return err;
  }
  return next(call);
}

Authorizer IamTokenMiddleware::AsAuthorizer() {
  auto self = shared_from_this();
  return [self](const Context& ctx, std::string_view method, Metadata* md) {
    return self->AddAuthMetadata(ctx, method, md);
  };
}

errs::Error IamTokenMiddleware::AddAuthMetadata(const Context& ctx, std::string_view method,
                                                Metadata* md) {
  if (IsAuthorizationFree(method)) {
    logger_.Debug("Authentication not required for method",
                  {log::String("method", std::string(method))});
    return {};
  }
  logger_.Debug("Getting IAM Token for method", {log::String("method", std::string(method))});
  bool disable_delegation = !method.ends_with("iam.v1.IamTokenService/CreateForServiceAccount");
  auto token = GetIAMToken(ctx, disable_delegation);
  if (!token.ok()) {
    logger_.Error("Failed to get IAM token", {log::ErrorField(token.error())});
    return token.error();
  }
  logger_.Debug("Successfully obtained IAM token and set authorization header");
  SetValue(md, "authorization", "Bearer " + *token);
  return {};
}

errs::Result<std::string> IamTokenMiddleware::GetIAMToken(const Context& ctx,
                                                          bool disable_delegation,
                                                          const SAGetter& service_account) {
  Subject subject;
  if (!disable_delegation && service_account) {
    auto id = service_account(ctx);
    if (!id.ok()) {
      errs::Error err = errs::Errorf("error getting SA for delegation: %v", id.error());
      logger_.Error("Failed to get auth subject", {log::ErrorField(err)});
      return err;
    }
    subject.service_account_id = *id;
    logger_.Info("Getting IAM Token for Service Account", {log::String("serviceAccountID", *id)});
  }

  State state = Read(subject);
  Time now = clock_->Now();
  auto expires_in = state.expires_at.Sub(now);
  if (expires_in.count() > 0) {
    logger_.Debug("Using cached IAM Token", {log::Duration("expiresIn", expires_in),
                                             TimeField("expiresAt", state.expires_at)});
    return state.token;
  }
  if (!state.token.empty()) {
    logger_.Debug("IAM Token expired, updating token", {TimeField("expiredAt", state.expires_at)});
  } else {
    logger_.Debug("No IAM Token cached, creating new token");
  }

  auto token = UpdateSingleFlight(ctx, subject, state);
  if (token.ok()) return token;
  const errs::Error& err = token.error();
  auto status = errs::FindStatus(err);
  if (status && status->code == errs::StatusCode::kUnauthenticated) {
    logger_.Error("Authentication failed", {log::ErrorField(err)});
    return err;
  }
  logger_.Error("Failed to update token", {log::ErrorField(err)});
  return errs::NewStatusError(errs::StatusCode::kUnauthenticated, err.Text());
}

IamTokenMiddleware::State IamTokenMiddleware::Read(const Subject& subject) {
  std::shared_lock lock(mutex_);
  auto it = subject_to_state_.find(subject.Key());
  return it == subject_to_state_.end() ? State{} : it->second;
}

errs::Result<std::string> IamTokenMiddleware::UpdateSingleFlight(const Context& ctx,
                                                                 const Subject& subject,
                                                                 const State& read) {
  logger_.Debug("Starting token update with singleflight");
  // Refreshes of one subject share the key, so concurrent ones make one request.
  auto token =
      single_flight_.Do(subject.Key(), [&]() { return Update(ctx, subject, read.version); });
  if (!token.ok()) {
    logger_.Error("Token update failed in singleflight", {log::ErrorField(token.error())});
    return token;
  }
  logger_.Debug("Token update completed successfully");
  return token;
}

errs::Result<std::string> IamTokenMiddleware::Update(const Context& ctx, const Subject& subject,
                                                     int64_t version) {
  State state = Read(subject);
  if (state.version != version) {
    logger_.Debug("Token was updated by another caller, using the stored token",
                  {log::Int("currentVersion", version), log::Int("stateVersion", state.version)});
    return state.token;
  }
  logger_.Debug("Creating new IAM token");
  auto created = subject.service_account_id ? authenticator_->CreateIAMTokenForServiceAccount(
                                                  ctx, *subject.service_account_id)
                                            : authenticator_->CreateIAMToken(ctx);
  if (!created.ok()) {
    logger_.Error("Failed to create IAM token", {log::ErrorField(created.error())});
    return errs::Errorf("iam Token create failed: %w", created.error());
  }
  std::unique_lock lock(mutex_);
  State& stored = subject_to_state_[subject.Key()];
  stored = State{created->token, created->expires_at, version + 1};
  logger_.Debug("Successfully updated token state", {TimeField("expiresAt", stored.expires_at),
                                                     log::Int("newVersion", stored.version)});
  return created->token;
}

}  // namespace tq::sdk::middleware
