#include "sdk/status_details.h"

#include <gtest/gtest.h>

#include "fakes/fakecloud/reply.h"
#include "google/rpc/error_details.pb.h"
#include "google/rpc/status.pb.h"
#include "lib/errors/request_ids.h"
#include "lib/errors/sdk_errors.h"
#include "lib/errors/status_error.h"

namespace tq::sdk {
namespace {

namespace errs = lib::errors;

errs::StatusInfo WithDetails(std::vector<google::protobuf::Any> details) {
  google::rpc::Status rpc;
  rpc.set_code(3);
  rpc.set_message("bad");
  for (auto& d : details) *rpc.add_details() = d;
  return errs::StatusInfo{errs::StatusCode::kInvalidArgument, "bad", rpc.SerializeAsString()};
}

TEST(StatusFromErrorTest, Cases) {
  auto [ok_status, ok_real] = sdk::StatusFromError({});
  EXPECT_EQ(ok_status.code, errs::StatusCode::kOk);
  EXPECT_TRUE(ok_real);

  errs::Error status_err = errs::NewStatusError(errs::StatusCode::kNotFound, "gone");
  errs::Error wrapped =
      errs::Errorf("get disk: %w", errs::WithRequestIDs(status_err, "r", "", "c"));
  auto [found, real] = sdk::StatusFromError(wrapped);
  EXPECT_TRUE(real);
  EXPECT_EQ(found.code, errs::StatusCode::kNotFound);

  auto [plain, plain_real] = sdk::StatusFromError(errs::New("disk is busy"));
  EXPECT_FALSE(plain_real);
  EXPECT_EQ(plain.code, errs::StatusCode::kInternal);
  EXPECT_EQ(plain.message, "disk is busy");
}

TEST(StatusDetailsDebugStringTest, Cases) {
  google::rpc::BadRequest bad_request;
  auto* violation = bad_request.add_field_violations();
  violation->set_field("name");
  violation->set_description("too long");
  google::rpc::DebugInfo debug;
  debug.set_detail("boom");
  debug.add_stack_entries("frame 1");
  debug.add_stack_entries("frame 2");
  google::protobuf::Any unknown;
  unknown.set_type_url("type.googleapis.com/no.such.Detail");
  unknown.set_value("x");

  struct Case {
    const char* name;
    errs::StatusInfo status;
    std::string want;
  };
  const std::vector<Case> cases = {
      {"none", errs::StatusInfo{errs::StatusCode::kNotFound, "gone", {}}, ""},
      {"bad request", WithDetails({fakes::PackAny(bad_request)}),
       "gRPC status details:\n"
       "- '@type': type.googleapis.com/google.rpc.BadRequest\n"
       "  field_violations:\n"
       "    - field: name\n"
       "      description: too long"},
      {"unknown type", WithDetails({unknown}),
       "WARN: gRPC status details unmarshal errors:\n- proto: not found"},
      {"debug info", WithDetails({fakes::PackAny(debug)}),
       "Server attached debug info: boom\nframe 1\nframe 2"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StatusDetailsDebugString(c.status), c.want) << c.name;
  }

  std::string all = StatusDetailsDebugString(
      WithDetails({fakes::PackAny(debug), unknown, fakes::PackAny(bad_request)}));
  auto details_at = all.find("gRPC status details:");
  auto warn_at = all.find("WARN:");
  auto debug_at = all.find("Server attached debug info");
  EXPECT_EQ(details_at, 0u);
  EXPECT_LT(details_at, warn_at);
  EXPECT_LT(warn_at, debug_at);
}

}  // namespace
}  // namespace tq::sdk
