#include "sdk/operation.h"

#include <gtest/gtest.h>

#include <deque>

#include "fakes/fakecloud/reply.h"
#include "lib/errors/status_error.h"
#include "sdk/operation_client.h"
#include "sdk/sdk_test_util.h"
#include "tarvon/rozuz/compute/v1/disk.pb.h"
#include "tarvon/rozuz/compute/v1/disk_service.pb.h"

namespace tq::sdk::operation {
namespace {

namespace errs = lib::errors;
namespace compute = tarvon::rozuz::compute::v1;
using fakes::OperationPlan;
using fakes::PackAny;
using fakes::Reply;

constexpr char kDiskCreate[] = "tarvon.rozuz.compute.v1.DiskService.Create";
constexpr char kDiskDelete[] = "tarvon.rozuz.compute.v1.DiskService.Delete";

PollIntervalFunc Never() {
  // Longer than the test's context: a pause of this length fails the test.
  return [](int) { return std::chrono::hours(1); };
}

class OperationTest : public testing::FakeCloudTest {
 protected:
  void SetUp() override {
    FakeCloudTest::SetUp();
    auto sdk = Sdk::Build(
        Ctx(), {WithCredentials(NoCredentials()), WithEndpointsResolver(testing::PlaintextResolver(
                                                      fake_.address(), {"tarvon.rozuz"}))});
    ASSERT_TRUE(sdk.ok());
    sdk_ = *sdk;
  }

  std::shared_ptr<const Concretization> Kind(const char* method) {
    auto kind = ConcretizationOf(method, ServicePoll(sdk_));
    EXPECT_TRUE(kind);
    return kind;
  }

  // Creates a disk through the fake with `plan` and wraps the operation.
  TypedOperation<compute::CreateDiskMetadata, compute::Disk> Create(OperationPlan plan) {
    EXPECT_TRUE(fake_.Script(kDiskCreate, Reply::Operation(std::move(plan))));
    OperationProto proto;
    EXPECT_FALSE(Invoke(*sdk_, Ctx(), kDiskCreate, compute::CreateDiskRequest(), &proto));
    auto op = Operation::New(proto, Kind(kDiskCreate));
    EXPECT_TRUE(op.ok()) << op.error();
    return TypedOperation<compute::CreateDiskMetadata, compute::Disk>(std::move(*op));
  }

  static OperationPlan DiskPlan() {
    OperationPlan plan;
    compute::CreateDiskMetadata metadata;
    metadata.set_disk_id("d1");
    compute::Disk disk;
    disk.set_id("d1");
    disk.set_name("data");
    *plan.operation.mutable_metadata() = PackAny(metadata);
    *plan.operation.mutable_response() = PackAny(disk);
    return plan;
  }

  std::shared_ptr<Sdk> sdk_;
};

TEST_F(OperationTest, PollsAtTheIntervalTheServerAsks) {
  // The interval function alone would pause an hour; the server's "0" makes
  // every poll follow at once and "1" one second.
  for (const char* interval : {"0", "1"}) {
    SCOPED_TRACE(interval);
    OperationPlan plan = DiskPlan();
    plan.pending_polls = 2;
    plan.poll_interval = interval;
    auto op = Create(plan);
    EXPECT_FALSE(op.Abstract().Done());
    EXPECT_EQ(op.Metadata().disk_id(), "d1");
    auto disk = op.WaitInterval(Ctx(), Never());
    ASSERT_TRUE(disk.ok()) << disk.error();
    ASSERT_TRUE(disk->has_value());
    EXPECT_EQ((*disk)->name(), "data");
    EXPECT_TRUE(op.Abstract().Done());
  }
  EXPECT_EQ(fake_.Calls(fakes::FakeCloud::kOperationGet).size(), 6u);
}

TEST_F(OperationTest, PollOnceReadsWhateverTheState) {
  OperationPlan plan = DiskPlan();
  plan.pending_polls = 1;
  auto op = Create(plan);
  ASSERT_FALSE(op.Abstract().PollOnce(Ctx()));
  EXPECT_FALSE(op.Abstract().Done());
  ASSERT_FALSE(op.Abstract().PollOnce(Ctx()));
  EXPECT_TRUE(op.Abstract().Done());
  ASSERT_FALSE(op.Abstract().PollOnce(Ctx()));  // reads again when done
  EXPECT_EQ(fake_.Calls(fakes::FakeCloud::kOperationGet).size(), 3u);
  auto raw = op.Abstract().RawResponse();
  ASSERT_TRUE(raw.ok());
  EXPECT_EQ((*raw)->GetDescriptor()->full_name(), "tarvon.rozuz.compute.v1.Disk");
}

TEST_F(OperationTest, UnparsableIntervalFallsBackToTheFunction) {
  OperationPlan plan = DiskPlan();
  plan.pending_polls = 3;
  plan.poll_interval = "abc";
  auto op = Create(plan);
  std::vector<int> attempts;
  auto disk = op.WaitInterval(Ctx(), [&attempts](int attempt) {
    attempts.push_back(attempt);
    return std::chrono::nanoseconds(0);
  });
  ASSERT_TRUE(disk.ok()) << disk.error();
  EXPECT_EQ(attempts, (std::vector<int>{0, 1, 2}));
}

TEST_F(OperationTest, ToleratesThreeNotFoundAnswers) {
  for (int not_found : {3, 4}) {
    SCOPED_TRACE(not_found);
    OperationPlan plan = DiskPlan();
    plan.not_found_polls = not_found;
    plan.poll_interval = "0";
    auto op = Create(plan);
    auto disk = op.WaitInterval(Ctx(), Never());
    if (not_found == 3) {
      ASSERT_TRUE(disk.ok()) << disk.error();
      continue;
    }
    ASSERT_FALSE(disk.ok());
    EXPECT_TRUE(
        disk.error().Text().starts_with("operation (id=" + op.Abstract().ID() + ") poll fail: "))
        << disk.error();
    EXPECT_EQ(errs::CodeOf(disk.error()), errs::StatusCode::kNotFound);
  }
}

TEST_F(OperationTest, NotFoundCountsOverTheWholeWait) {
  // NotFound, done=false, NotFound, NotFound, NotFound: the fourth fails even
  // with a success between them.
  std::deque<bool> answers = {false, true, false, false, false};
  auto kind = std::make_shared<Concretization>();
  kind->poll = [&answers](const Context&, const std::string& id,
                          const CallOptions&) -> errs::Result<OperationProto> {
    bool ok = answers.front();
    answers.pop_front();
    if (!ok) return errs::NewStatusError(errs::StatusCode::kNotFound, "no " + id);
    OperationProto running;
    running.set_id(id);
    return running;
  };
  auto result =
      PollUntilDone(Ctx(), "op1", kind->poll, [](int) { return std::chrono::nanoseconds(0); });
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().Text(),
            "operation (id=op1) poll fail: rpc error: code = NotFound desc = no op1");
  EXPECT_TRUE(answers.empty());
}

TEST_F(OperationTest, ContextEndInterruptsThePause) {
  OperationPlan plan = DiskPlan();
  plan.pending_polls = 100;
  auto op = Create(plan);
  auto [ctx, cancel] = Ctx().WithCancel();
  std::thread canceller([cancel = cancel] { cancel(); });
  auto disk = op.WaitInterval(ctx, Never());
  canceller.join();
  ASSERT_FALSE(disk.ok());
  // Either the pause or the poll itself saw the end.
  EXPECT_TRUE(disk.error().Text().starts_with("operation (id=" + op.Abstract().ID() + ")"))
      << disk.error();
}

TEST_F(OperationTest, FinishedWithError) {
  OperationPlan plan = DiskPlan();
  plan.operation.clear_response();
  plan.operation.mutable_error()->set_code(9);
  plan.operation.mutable_error()->set_message("quota");
  plan.done_at_once = true;
  auto op = Create(plan);
  std::string id = op.Abstract().ID();
  EXPECT_EQ(op.Abstract().Err().Text(), "rpc error: code = FailedPrecondition desc = quota");
  auto disk = op.Wait(Ctx());
  ASSERT_FALSE(disk.ok());
  EXPECT_EQ(disk.error().Text(),
            "operation (id=" + id + ") failed: rpc error: code = FailedPrecondition desc = quota");
  EXPECT_EQ(errs::CodeOf(disk.error()), errs::StatusCode::kFailedPrecondition);
  EXPECT_EQ(op.Abstract().Response(), nullptr);
  EXPECT_TRUE(fake_.Calls(fakes::FakeCloud::kOperationGet).empty());
}

TEST_F(OperationTest, ResponseChecks) {
  compute::Disk disk;
  compute::DeleteDiskMetadata delete_metadata;
  compute::CreateDiskMetadata create_metadata;

  // A response of another type is recorded, not returned.
  OperationProto wrong;
  wrong.set_id("op1");
  wrong.set_done(true);
  *wrong.mutable_metadata() = PackAny(create_metadata);
  *wrong.mutable_response() = PackAny(delete_metadata);
  auto op = Operation::New(wrong, Kind(kDiskCreate));
  ASSERT_TRUE(op.ok()) << op.error();
  const char* want =
      "expected operation response to be 'tarvon.rozuz.compute.v1.Disk', but got "
      "'tarvon.rozuz.compute.v1.DeleteDiskMetadata'";
  EXPECT_EQ(op->Err().Text(), want);
  EXPECT_EQ(op->Wait(Ctx()).error().Text(), want);

  // No response at all.
  wrong.clear_response();
  EXPECT_EQ(Operation::New(wrong, Kind(kDiskCreate))->Err().Text(),
            "expected operation response to be 'tarvon.rozuz.compute.v1.Disk', but got ''");

  // Empty: an empty response whatever came.
  OperationProto deleted;
  deleted.set_done(true);
  *deleted.mutable_metadata() = PackAny(delete_metadata);
  *deleted.mutable_response() = PackAny(disk);
  auto del = Operation::New(deleted, Kind(kDiskDelete));
  ASSERT_TRUE(del.ok()) << del.error();
  EXPECT_FALSE(del->Err());
  EXPECT_EQ(del->Response()->GetDescriptor()->full_name(), "google.protobuf.Empty");

  // Metadata of another type fails; no metadata passes.
  auto bad = Operation::New(deleted, Kind(kDiskCreate));
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().Text(),
            "expected operation metadata to be 'tarvon.rozuz.compute.v1.CreateDiskMetadata', but "
            "got 'tarvon.rozuz.compute.v1.DeleteDiskMetadata'");
  deleted.clear_metadata();
  EXPECT_TRUE(Operation::New(deleted, Kind(kDiskCreate)).ok());

  // An unknown metadata type is an unpack error.
  OperationProto unknown;
  unknown.mutable_metadata()->set_type_url("type.googleapis.com/no.such.Type");
  EXPECT_EQ(Operation::New(unknown, Kind(kDiskCreate)).error().Text(), "proto: not found");
}

TEST_F(OperationTest, ResourceIdAndClient) {
  OperationPlan plan = DiskPlan();
  plan.operation.set_id("op-7");
  fake_.AddOperation(plan);
  OperationClient client(sdk_);
  tarvon::rozuz::operation::GetOperationRequest get;
  get.set_operation_id("op-7");
  auto proto = client.Get(Ctx(), get);
  ASSERT_TRUE(proto.ok()) << proto.error();
  auto kind = std::make_shared<Concretization>(*Kind(kDiskCreate));
  kind->resource_id = [](const google::protobuf::Message& m) {
    return m.GetReflection()->GetString(m, m.GetDescriptor()->field(0));
  };
  auto op = Operation::New(*proto, kind);
  ASSERT_TRUE(op.ok());
  EXPECT_EQ(op->ResourceID(), "d1");
  EXPECT_EQ(op->CreatedAt().time_since_epoch().count() >= 0, true);

  tarvon::rozuz::operation::CancelOperationRequest cancel;
  cancel.set_operation_id("op-7");
  auto cancelled = client.Cancel(Ctx(), cancel);
  ASSERT_TRUE(cancelled.ok()) << cancelled.error();
  EXPECT_TRUE(cancelled->done());

  // Without an operation endpoint nothing is sent.
  auto bare = sdk_->WithEnpointsResolver(
      testing::PlaintextResolver(fake_.address(), {"tarvon.rozuz.compute"}));
  fake_.ClearCalls();
  auto missing = OperationClient(bare).Get(Ctx(), get);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().Text(),
            "endpoint not found for method 'tarvon.rozuz.operation.OperationService.Get'");
  EXPECT_TRUE(fake_.Calls().empty());
}

TEST(OperationDeathTest, ProgrammerErrors) {
  OperationProto running;
  auto kind = std::make_shared<Concretization>();
  auto op = Operation::New(running, kind);
  ASSERT_TRUE(op.ok());
  EXPECT_DEATH(op->Response(), "getting response from a not completed operation");
  EXPECT_DEATH(op->RawResponse(), "parsing response from a not completed operation");
  EXPECT_DEATH(op->ResourceID(), "this operation's metadata does not have a resource id");
}

}  // namespace
}  // namespace tq::sdk::operation
