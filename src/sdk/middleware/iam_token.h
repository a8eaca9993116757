// The IAM-token step of every pooled call: puts "authorization: Bearer
// <token>" into the call, keeping one IAM token per subject in memory until
// its expiry and asking the authenticator for a new one when it is missing or
// stale. Concurrent refreshes of one subject are joined into one request.
// Failing to get a token fails the call with status Unauthenticated.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

#include "lib/clock/clock.h"
#include "lib/errors/result.h"
#include "lib/log/logger.h"
#include "sdk/call.h"
#include "sdk/credentials/authenticator.h"
#include "sdk/middleware/single_flight.h"

namespace tq::sdk::middleware {

// Gives the service account a call acts for.
using SAGetter = std::function<lib::errors::Result<std::string>(const Context&)>;

class IamTokenMiddleware final : public Middleware,
                                 public std::enable_shared_from_this<IamTokenMiddleware> {
 public:
  using Option = std::function<void(IamTokenMiddleware*)>;

  // Discarding logger and the system clock unless options say otherwise.
  static std::shared_ptr<IamTokenMiddleware> New(
      std::shared_ptr<credentials::Authenticator> authenticator,
      const std::vector<Option>& options = {});

  lib::errors::Error Unary(Call& call, const Next& next) override;
  lib::errors::Error Stream(Call& call, const Next& next) override;

  // The same step as an SDK authorizer (it keeps this middleware alive).
  Authorizer AsAuthorizer();

  // Adds the token to `md` unless `method` is one of the two token-free
  // methods. Errors as GetIAMToken's.
  lib::errors::Error AddAuthMetadata(const Context& ctx, std::string_view method, Metadata* md);

  // The token of the caller (`disable_delegation`, or no `service_account`),
  // else of the service account `service_account` gives. A failure of
  // `service_account` is "error getting SA for delegation: %v"; a failure of
  // the authenticator is returned when it carries status Unauthenticated, and
  // otherwise becomes a status Unauthenticated with its text.
  lib::errors::Result<std::string> GetIAMToken(const Context& ctx, bool disable_delegation,
                                               const SAGetter& service_account = nullptr);

  friend Option WithLogger(lib::log::Logger logger);
  friend Option WithClock(std::shared_ptr<lib::clock::Clock> clock);

 private:
  struct Subject {
    std::optional<std::string> service_account_id;  // none: the caller
    std::string Key() const { return service_account_id ? "sa:" + *service_account_id : "user"; }
  };
  struct State {
    std::string token;
    lib::clock::Time expires_at;
    int64_t version = 0;
  };

  explicit IamTokenMiddleware(std::shared_ptr<credentials::Authenticator> authenticator);
  lib::errors::Error Intercept(Call& call, const Next& next, const char* what, const char* failure);
  State Read(const Subject& subject);
  lib::errors::Result<std::string> UpdateSingleFlight(const Context& ctx, const Subject& subject,
                                                      const State& read);
  lib::errors::Result<std::string> Update(const Context& ctx, const Subject& subject,
                                          int64_t version);

  lib::log::Logger logger_;
  std::shared_ptr<credentials::Authenticator> authenticator_;
  std::shared_ptr<lib::clock::Clock> clock_;
  SingleFlight<lib::errors::Result<std::string>> single_flight_;
  std::shared_mutex mutex_;
  std::map<std::string, State> subject_to_state_;
};

IamTokenMiddleware::Option WithLogger(lib::log::Logger logger);
IamTokenMiddleware::Option WithClock(std::shared_ptr<lib::clock::Clock> clock);

}  // namespace tq::sdk::middleware
