#include "lib/errors/status_error.h"

#include <gtest/gtest.h>

#include "lib/errors/request_ids.h"
#include "lib/errors/sdk_errors.h"

namespace tq::lib::errors {
namespace {

// A node whose status method answers "no status", as an operation error does
// around a failure without one.
class NoStatusError final : public Node {
 public:
  explicit NoStatusError(Error err) : Node(err.Text()), err_(std::move(err)) {}
  Error Unwrap() const override { return err_; }
  std::optional<StatusInfo> GrpcStatus() const override { return StatusInfo{}; }

 private:
  Error err_;
};

TEST(Status, CodeNamesAndText) {
  EXPECT_EQ(CodeName(StatusCode::kOk), "OK");
  EXPECT_EQ(CodeName(StatusCode::kCanceled), "Canceled");
  EXPECT_EQ(CodeName(StatusCode::kInvalidArgument), "InvalidArgument");
  EXPECT_EQ(CodeName(StatusCode::kUnauthenticated), "Unauthenticated");
  EXPECT_EQ(CodeName(static_cast<StatusCode>(17)), "Code(17)");
  EXPECT_EQ(NewStatusError(StatusCode::kUnavailable, "connection refused").Text(),
            "rpc error: code = Unavailable desc = connection refused");
  EXPECT_FALSE(NewStatusError(StatusCode::kOk, "fine"));
}

TEST(StatusFromError, FollowsGrpcRules) {
  const StatusInfo not_found{StatusCode::kNotFound, "no disk", "details-bytes"};
  const Error status = NewStatusError(not_found);
  const Error wrapped = Errorf("get disk: %w", status);
  const Error plain = New("plain");
  struct Case {
    std::string_view name;
    Error err;
    StatusInfo want;
    bool found;
  };
  const Case cases[] = {
      {"none", Error(), StatusInfo{}, true},
      {"direct", status, not_found, true},
      {"deeper keeps code and details, takes the whole text", wrapped,
       StatusInfo{StatusCode::kNotFound, wrapped.Text(), "details-bytes"}, true},
      {"prefix that answers the status itself", WithMessage(status, "get disk"), not_found, true},
      {"no status", plain, StatusInfo{StatusCode::kUnknown, "plain", ""}, false},
      {"answers no status", Make<NoStatusError>(status),
       StatusInfo{StatusCode::kUnknown, status.Text(), ""}, false},
      {"ids keep the status", WithRequestIDs(status, "r1", "", "c1"), not_found, true},
  };
  for (const Case& c : cases) {
    auto [got, found] = StatusFromError(c.err);
    EXPECT_EQ(got, c.want) << c.name;
    EXPECT_EQ(found, c.found) << c.name;
  }
  EXPECT_EQ(CodeOf(wrapped), StatusCode::kNotFound);
  EXPECT_EQ(CodeOf(Error()), StatusCode::kOk);
  EXPECT_EQ(CodeOf(plain), StatusCode::kUnknown);
}

TEST(StatusFromError, DirectAndFound) {
  const Error status = NewStatusError(StatusCode::kPermissionDenied, "no");
  const Error wrapped = Errorf("x: %w", status);
  EXPECT_FALSE(DirectStatus(wrapped).has_value());
  ASSERT_TRUE(FindStatus(wrapped).has_value());
  EXPECT_EQ(FindStatus(wrapped)->message, "no");
  EXPECT_FALSE(FindStatus(New("x")).has_value());
}

TEST(StatusError, IsComparesStatuses) {
  const Error a = NewStatusError(StatusCode::kNotFound, "x");
  EXPECT_TRUE(Is(Errorf("w: %w", a), NewStatusError(StatusCode::kNotFound, "x")));
  EXPECT_FALSE(Is(a, NewStatusError(StatusCode::kNotFound, "y")));
  EXPECT_FALSE(Is(a, New(a.Text())));
}

}  // namespace
}  // namespace tq::lib::errors
