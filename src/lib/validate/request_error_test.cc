#include "lib/validate/request_error.h"

#include <gtest/gtest.h>

#include "google/rpc/status.pb.h"
#include "lib/errors/status_error.h"
#include "tarvon/rozuz/iam/v1/iam_token_service.pb.h"

namespace tq::lib::validate {
namespace {

TEST(ValidateRequestErrorTest, BrokenRulesFailAsInvalidArgumentWithFieldViolations) {
  tarvon::rozuz::iam::v1::CreateIamTokenForServiceAccountRequest request;
  errors::Error err = ValidateRequestError(request);
  ASSERT_TRUE(err);
  auto status = errors::FindStatus(err);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(status->code, errors::StatusCode::kInvalidArgument);
  EXPECT_TRUE(status->message.starts_with("Validation error:\nservice_account_id: "))
      << status->message;
  google::rpc::Status details;
  ASSERT_TRUE(details.ParseFromString(status->details));
  ASSERT_EQ(details.details_size(), 1);
  google::rpc::BadRequest bad_request;
  ASSERT_TRUE(details.details(0).UnpackTo(&bad_request));
  ASSERT_EQ(bad_request.field_violations_size(), 1);
  EXPECT_EQ(bad_request.field_violations(0).field(), "service_account_id");

  request.set_service_account_id("sa-1");
  EXPECT_FALSE(ValidateRequestError(request));
  EXPECT_FALSE(StatusErrorOf(std::nullopt));
}

}  // namespace
}  // namespace tq::lib::validate
