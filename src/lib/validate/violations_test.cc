#include "lib/validate/violations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "google/rpc/status.pb.h"
#include "lib/validate/grpc_status.h"
#include "lib/validate/unique_checker.h"
#include "schema/pool.h"

namespace tq::lib::validate {
namespace {

namespace pb = google::protobuf;

TEST(Violations, NothingToReportGivesNoError) {
  Violations v;
  EXPECT_TRUE(v.ok());
  EXPECT_FALSE(v.ValidationError().has_value());
  EXPECT_TRUE(v.Details().empty());
  MaskedField root = MaskedField::Root(nullptr);
  EXPECT_TRUE(v.Check(root));
  v.Add(*root.Field("a"), "Field is required");
  EXPECT_FALSE(v.Err(0, "Validation error").has_value());  // code OK
}

TEST(Violations, ErrLinesAndBadRequestDetail) {
  MaskedField root = MaskedField::Root(nullptr);
  std::optional<MaskedField> labels = root.Field("labels");
  std::optional<MaskedField> items = root.Field("items");
  MaskedField item0 = items->Index(0);
  Violations v;
  v.Add(labels->Key("env"), "Field does not match the pattern /[a-z][-_0-9a-z]*/");
  v.Add(*item0.Field("name"), "Field is required");
  EXPECT_FALSE(v.ok());

  std::optional<RpcStatus> st = v.ValidationError();
  ASSERT_TRUE(st.has_value());
  EXPECT_EQ(st->code, 3);
  EXPECT_EQ(st->message,
            "Validation error:\n"
            "labels[env]: Field does not match the pattern /[a-z][-_0-9a-z]*/\n"
            "items[0].name: Field is required");

  google::rpc::Status proto;
  ASSERT_TRUE(proto.ParseFromString(st->details));
  EXPECT_EQ(proto.code(), 3);
  EXPECT_EQ(proto.message(), st->message);
  ASSERT_EQ(proto.details_size(), 1);
  EXPECT_EQ(proto.details(0).type_url(), "type.googleapis.com/google.rpc.BadRequest");
  google::rpc::BadRequest br;
  ASSERT_TRUE(br.ParseFromString(proto.details(0).value()));
  ASSERT_EQ(br.field_violations_size(), 2);
  EXPECT_EQ(br.field_violations(0).field(), "labels[env]");
  EXPECT_EQ(br.field_violations(1).field(), "items[0].name");
  EXPECT_EQ(br.field_violations(1).description(), "Field is required");

  std::vector<google::rpc::BadRequest::FieldViolation> details = v.Details();
  ASSERT_EQ(details.size(), 2u);
  EXPECT_EQ(details[0].description(), "Field does not match the pattern /[a-z][-_0-9a-z]*/");

  grpc::Status g = ToGrpcStatus(*st);
  EXPECT_EQ(g.error_code(), grpc::StatusCode::INVALID_ARGUMENT);
  EXPECT_EQ(g.error_message(), st->message);
  EXPECT_EQ(g.error_details(), st->details);

  std::optional<RpcStatus> other = v.Err(9, "Bad");
  ASSERT_TRUE(other.has_value());
  EXPECT_EQ(other->code, 9);
  EXPECT_EQ(other->message.substr(0, 5), "Bad:\n");
}

TEST(Violations, OneViolationMessage) {
  Violations v;
  MaskedField root = MaskedField::Root(nullptr);
  v.Add(*root.Field("operation_id"), "Field is required");
  EXPECT_EQ(v.ValidationError()->message, "Validation error:\noperation_id: Field is required");
}

TEST(Violations, InternalErrorIsNeverAPass) {
  Violations v;
  v.AddInternalError("validation rules of x.Y: broken");
  v.AddInternalError("second");
  EXPECT_FALSE(v.ok());
  std::optional<RpcStatus> st = v.ValidationError();
  ASSERT_TRUE(st.has_value());
  EXPECT_EQ(st->code, 13);
  EXPECT_EQ(st->message, "validation rules of x.Y: broken");
}

TEST(UniqueChecker, TextsAndNumbers) {
  UniqueChecker a;
  for (const char* s : {"a", "b", "a"}) a.AddText(s);
  EXPECT_FALSE(a.unique());

  UniqueChecker b;
  for (const char* s : {"a", "b", "c"}) b.AddText(s);
  EXPECT_TRUE(b.unique());

  UniqueChecker ints;
  ints.AddInt(1);
  ints.AddInt(-1);
  EXPECT_TRUE(ints.unique());
  ints.AddInt(1);
  EXPECT_FALSE(ints.unique());

  UniqueChecker bools;
  bools.AddBool(true);
  bools.AddBool(false);
  EXPECT_TRUE(bools.unique());
  bools.AddBool(true);
  EXPECT_FALSE(bools.unique());
}

TEST(UniqueChecker, DoublesCompareByEquality) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  UniqueChecker nans;
  nans.AddFloat(nan);
  nans.AddFloat(nan);
  EXPECT_TRUE(nans.unique());

  UniqueChecker zeros;
  zeros.AddFloat(0.0);
  zeros.AddFloat(-0.0);
  EXPECT_FALSE(zeros.unique());

  UniqueChecker distinct;
  distinct.AddFloat(1.5);
  distinct.AddFloat(2.5);
  EXPECT_TRUE(distinct.unique());
}

TEST(UniqueChecker, MessagesCompareByDeterministicBytes) {
  // Two maps with the same entries inserted in opposite orders.
  std::unique_ptr<pb::Message> a = schema::NewMessage("tarvon.rozuz.resourcemanager.v1.Folder");
  std::unique_ptr<pb::Message> b = schema::NewMessage("tarvon.rozuz.resourcemanager.v1.Folder");
  ASSERT_NE(a, nullptr);
  const pb::FieldDescriptor* labels = a->GetDescriptor()->FindFieldByName("labels");
  auto put = [&](pb::Message* m, const std::string& k, const std::string& v) {
    pb::Message* e = m->GetReflection()->AddMessage(m, labels);
    e->GetReflection()->SetString(e, e->GetDescriptor()->FindFieldByNumber(1), k);
    e->GetReflection()->SetString(e, e->GetDescriptor()->FindFieldByNumber(2), v);
  };
  for (int i = 0; i < 20; ++i) put(a.get(), "k" + std::to_string(i), "v");
  for (int i = 19; i >= 0; --i) put(b.get(), "k" + std::to_string(i), "v");
  UniqueChecker same;
  same.AddMessage(*a);
  same.AddMessage(*b);
  EXPECT_FALSE(same.unique());

  put(b.get(), "extra", "v");
  UniqueChecker differ;
  differ.AddMessage(*a);
  differ.AddMessage(*b);
  EXPECT_TRUE(differ.unique());
}

}  // namespace
}  // namespace tq::lib::validate
