// Which lookup failures count as "not found" for a positional resource argument.
#include "commands/kit/resource_arg.h"

#include <gtest/gtest.h>

#include "lib/errors/status_error.h"
#include "sdk/resolvers.h"

namespace tq::commands::kit {
namespace {

namespace errs = lib::errors;

TEST(IgnorableResolutionErrorTest, CodesAndNotFound) {
  struct Case {
    std::string name;
    errs::Error err;
    bool ignorable;
  };
  const std::vector<Case> cases = {
      {"none", errs::Error(), false},
      {"invalid argument", errs::NewStatusError(errs::StatusCode::kInvalidArgument, "x"), true},
      {"not found", errs::NewStatusError(errs::StatusCode::kNotFound, "x"), true},
      {"permission denied", errs::NewStatusError(errs::StatusCode::kPermissionDenied, "x"), true},
      {"unavailable", errs::NewStatusError(errs::StatusCode::kUnavailable, "x"), true},
      {"internal", errs::NewStatusError(errs::StatusCode::kInternal, "x"), false},
      {"unauthenticated", errs::NewStatusError(errs::StatusCode::kUnauthenticated, "x"), false},
      {"plain text", errs::New("boom"), false},
      {"wrapped status",
       errs::Errorf("call: %w", errs::NewStatusError(errs::StatusCode::kNotFound, "x")), true},
      {"wrapped resolver miss",
       errs::Errorf("instance with name %q not found: %w", "a",
                    sdk::resolvers::NewErrNotFound("Instance with name \"a\" not found")),
       true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IgnorableResolutionError(c.err), c.ignorable) << c.name;
  }
}

}  // namespace
}  // namespace tq::commands::kit
