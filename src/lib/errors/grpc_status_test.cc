#include "lib/errors/grpc_status.h"

#include <gtest/gtest.h>

#include "lib/errors/status_error.h"

namespace tq::lib::errors {
namespace {

TEST(GrpcStatus, RoundTrips) {
  const StatusInfo info{StatusCode::kFailedPrecondition, "busy", std::string("\x0a\x01\x00", 3)};
  grpc::Status s = ToGrpcStatus(info);
  EXPECT_EQ(s.error_code(), grpc::StatusCode::FAILED_PRECONDITION);
  EXPECT_EQ(s.error_message(), "busy");
  EXPECT_EQ(s.error_details(), info.details);
  EXPECT_EQ(FromGrpcStatus(s), info);
  EXPECT_TRUE(ToGrpcStatus(StatusInfo{}).ok());
  EXPECT_FALSE(ErrorFromGrpcStatus(grpc::Status::OK));
  EXPECT_EQ(ErrorFromGrpcStatus(s).Text(), "rpc error: code = FailedPrecondition desc = busy");
}

TEST(GrpcStatus, FromErrorChains) {
  const Error err = Errorf("call: %w", NewStatusError(StatusCode::kNotFound, "gone"));
  grpc::Status s = GrpcStatusFromError(err);
  EXPECT_EQ(s.error_code(), grpc::StatusCode::NOT_FOUND);
  EXPECT_EQ(s.error_message(), "call: rpc error: code = NotFound desc = gone");
  EXPECT_EQ(GrpcStatusFromError(New("x")).error_code(), grpc::StatusCode::UNKNOWN);
  EXPECT_TRUE(GrpcStatusFromError(Error()).ok());
}

}  // namespace
}  // namespace tq::lib::errors
