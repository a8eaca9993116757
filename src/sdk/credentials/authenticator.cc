#include "sdk/credentials/authenticator.h"

#include "lib/errors/sdk_errors.h"
#include "sdk/call_ids.h"
#include "sdk/middleware/grpc_debug.h"
#include "tarvon/rozuz/iam/v1/iam_token_service.pb.h"

namespace tq::sdk::credentials {

namespace errs = lib::errors;
namespace log = lib::log;
namespace iam = tarvon::rozuz::iam::v1;

namespace {

Error AuthError(Error cause) { return errs::Make<errs::AuthError>(std::move(cause)); }

Time TimeOf(const google::protobuf::Timestamp& ts) {
  return Time::FromWall(lib::clock::WallTime(std::chrono::seconds(ts.seconds()) +
                                             std::chrono::nanoseconds(ts.nanos())));
}

}  // namespace

Result<IamToken> AuthenticatorImpl::CreateIAMToken(const Context& ctx) {
  logger_.Debug("Creating IAM token");
  if (const auto* exchangeable = AsExchangeable(creds_.get())) {
    logger_.Debug("Using exchangeable credentials");
    return FromExchangeable(ctx, *exchangeable);
  }
  if (auto* non_exchangeable = AsNonExchangeable(creds_.get())) {
    logger_.Debug("Using non-exchangeable credentials");
    return FromNonExchangeable(ctx, *non_exchangeable);
  }
  Error err = AuthError(errs::Errorf("unsupported credentials type %s",
                                     creds_ ? creds_->TypeName() : std::string("<nil>")));
  logger_.Error("Failed to create IAM token", {log::ErrorField(err)});
  return err;
}

Result<IamToken> AuthenticatorImpl::FromExchangeable(const Context& ctx,
                                                     const ExchangeableCredentials& creds) {
  logger_.Debug("Generating IAM token request");
  auto token_request = creds.IAMTokenRequest();
  if (!token_request.ok()) {
    logger_.Error("Failed to create IAM token request", {log::ErrorField(token_request.error())});
    return AuthError(token_request.error());
  }
  iam::CreateIamTokenRequest request;
  switch (token_request->identity) {
    case CredentialsIdentity::kOAuthToken:
      logger_.Warn(
          "OAuthToken credetial provider is deprecated. Please consider to use another credential "
          "provider.");
      request.set_tarvon_tessaly_oauth_token(token_request->token);
      break;
    case CredentialsIdentity::kServiceAccountJWT:
      request.set_jwt(token_request->token);
      break;
    default: {
      Error err = errs::New("invalid identity type");
      logger_.Error("Failed to create token request from credentials", {log::ErrorField(err)});
      return AuthError(err);
    }
  }
  logger_.Debug("Creating IAM token from request");
  iam::CreateIamTokenResponse response;
  if (Error err = Invoke(*connector_, ctx, kIamTokenCreateMethod, request, &response)) {
    logger_.Error("Failed to create IAM token", {log::ErrorField(err)});
    return AuthError(err);
  }
  logger_.Debug("Successfully created IAM token");
  return IamToken{response.iam_token(), TimeOf(response.expires_at())};
}

Result<IamToken> AuthenticatorImpl::FromNonExchangeable(const Context& ctx,
                                                        NonExchangeableCredentials& creds) {
  logger_.Debug("Retrieving IAM token from non-exchangeable credentials");
  auto token = creds.IAMToken(ctx);
  if (!token.ok()) {
    logger_.Error("Failed to get IAM token from non-exchangeable credentials",
                  {log::ErrorField(token.error())});
    return AuthError(token.error());
  }
  logger_.Debug("Successfully retrieved IAM token");
  return IamToken{token->token, token->expires_at};
}

Result<IamToken> AuthenticatorImpl::CreateIAMTokenForServiceAccount(
    const Context& ctx, std::string_view service_account_id) {
  const std::string id(service_account_id);
  logger_.Debug("Creating IAM token for service account", {log::String("serviceAccountID", id)});
  auto own = CreateIAMToken(ctx);
  if (!own.ok()) {
    logger_.Error("Failed to create IAM token", {log::ErrorField(own.error())});
    return AuthError(own.error());
  }
  logger_.Debug("Successfully created IAM token");
  Context with_token = ctx.WithMetadata("authorization", "Bearer " + own->token);
  iam::CreateIamTokenForServiceAccountRequest request;
  request.set_service_account_id(id);
  iam::CreateIamTokenResponse response;
  if (Error err = Invoke(*connector_, with_token, kIamTokenCreateForServiceAccountMethod, request,
                         &response)) {
    logger_.Error("Failed to create IAM token for service account",
                  {log::String("serviceAccountID", id), log::ErrorField(err)});
    return AuthError(err);
  }
  logger_.Debug("Successfully created IAM token for service account",
                {log::String("serviceAccountID", id)});
  return IamToken{response.iam_token(), TimeOf(response.expires_at())};
}

Result<std::shared_ptr<AuthenticatorImpl>> NewAuthenticatorFromEndpoint(
    log::Logger logger, std::shared_ptr<Credentials> creds,
    std::shared_ptr<const Endpoint> endpoint) {
  auto own = std::make_shared<Endpoint>();
  own->addr = endpoint->addr;
  own->dial_options = endpoint->dial_options;
  own->dial_options.push_back(WithMiddleware(RequestIdMiddleware()));
  own->dial_options.push_back(WithMiddleware(middleware::GrpcDebugMiddleware(logger)));
  auto connector =
      std::make_shared<SingleConnector>(std::make_shared<SingleEndpointResolver>(std::move(own)));
  return std::make_shared<AuthenticatorImpl>(std::move(creds), std::move(connector),
                                             std::move(logger));
}

}  // namespace tq::sdk::credentials
