#include "sdk/middleware/iam_token_credentials.h"

#include "sdk/credentials/authenticator.h"
#include "sdk/credentials/log_adapter.h"
#include "sdk/middleware/iam_token.h"

namespace tq::sdk::middleware {

namespace errs = lib::errors;

namespace {

class Adapter final : public SdkCredentials {
 public:
  Adapter(std::shared_ptr<credentials::Credentials> creds, lib::log::Logger logger,
          std::shared_ptr<lib::clock::Clock> clock)
      : creds_(std::move(creds)), logger_(std::move(logger)), clock_(std::move(clock)) {}

  bool IsNone() const override {
    return dynamic_cast<const credentials::NoCredentials*>(creds_.get()) != nullptr;
  }

  errs::Result<Authorizer> MakeAuthorizer(
      const Context& ctx, std::shared_ptr<const EndpointsResolver> resolver) override {
    // Credentials that log (the instance-metadata provider) log to the run's log.
    if (auto* injector = dynamic_cast<credentials::LogInjector*>(creds_.get())) {
      injector->InjectLogger(credentials::LogAdapter(logger_));
    }
    auto endpoint = resolver->Resolve(ctx, credentials::kIamTokenCreateMethod);
    if (!endpoint.ok()) return errs::Errorf("failed to get auth endpoint: %w", endpoint.error());
    auto authenticator = credentials::NewAuthenticatorFromEndpoint(logger_, creds_, *endpoint);
    if (!authenticator.ok()) {
      return errs::Errorf("failed to create authenticator: %w", authenticator.error());
    }
    std::vector<IamTokenMiddleware::Option> options = {WithLogger(logger_)};
    if (clock_) options.push_back(WithClock(clock_));
    return IamTokenMiddleware::New(*authenticator, options)->AsAuthorizer();
  }

 private:
  std::shared_ptr<credentials::Credentials> creds_;
  lib::log::Logger logger_;
  std::shared_ptr<lib::clock::Clock> clock_;
};

}  // namespace

std::shared_ptr<SdkCredentials> IamTokenCredentials(std::shared_ptr<credentials::Credentials> creds,
                                                    lib::log::Logger logger,
                                                    std::shared_ptr<lib::clock::Clock> clock) {
  return std::make_shared<Adapter>(std::move(creds), std::move(logger), std::move(clock));
}

}  // namespace tq::sdk::middleware
