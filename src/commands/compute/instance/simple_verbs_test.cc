// The instance group's standard verbs against the fake platform: the requests sent, the printed
// results, --async, and the resource argument's rules.
#include <gmock/gmock.h>
#include <google/protobuf/empty.pb.h>
#include <gtest/gtest.h>

#include "commands/compute/instance/command.h"
#include "commands/compute/instance/instance_test_util.h"
#include "framework/clierrors.h"

namespace tq::commands::compute::instance {
namespace {

using fakes::Reply;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using namespace testing;  // NOLINT

class InstanceVerbsTest : public kit::testing::CommandTest {
 protected:
  kit::testing::RunOutcome Instance(std::vector<std::string> args) {
    args.insert(args.begin(), "instance");
    return Run(Command(), args);
  }
  void ScriptListByName(std::vector<v1::Instance> found) {
    v1::ListInstancesResponse page;
    for (auto& i : found) *page.add_instances() = i;
    ASSERT_TRUE(fake_.Script(kList, Reply::Ok(page)));
  }
};

TEST_F(InstanceVerbsTest, GetOneByIdPrintsTheInstanceWithoutLookup) {
  ASSERT_TRUE(fake_.Script(kGet, Reply::Ok(NewInstance("i1", "web"))));
  auto out = Instance({"get", "--id", "i1"});
  ASSERT_FALSE(out.error) << out.error;
  EXPECT_EQ(out.result().kind(), output::Result::Kind::kMessage);
  auto gets = Requests<v1::GetInstanceRequest>(kGet);
  ASSERT_EQ(gets.size(), 1u);
  EXPECT_EQ(gets[0].instance_id(), "i1");
  EXPECT_EQ(gets[0].view(), v1::BASIC);
  EXPECT_TRUE(fake_.Calls(kList).empty());
}

TEST_F(InstanceVerbsTest, GetSeveralPositionalGivesListInOrderWithFullView) {
  ASSERT_TRUE(fake_.Script(kGet, Reply::Ok(NewInstance("i1"))));
  ScriptListByName({});
  auto out = Instance({"get", "i1", "i1", "i1", "--full"});
  ASSERT_FALSE(out.error) << out.error;
  EXPECT_EQ(out.result().kind(), output::Result::Kind::kMessageList);
  EXPECT_EQ(out.result().messages().size(), 3u);
  int full = 0;
  for (const auto& r : Requests<v1::GetInstanceRequest>(kGet)) full += r.view() == v1::FULL;
  EXPECT_EQ(full, 3);  // the three lookups by ID ask BASIC
}

// The resource argument's own refusals and how lookups decide, through `stop`.
TEST_F(InstanceVerbsTest, ResourceArgumentRules) {
  struct Case {
    std::string name;
    std::vector<std::string> args;
    std::string folder;
    std::optional<Reply> get;
    std::vector<v1::Instance> by_name;
    std::string error;  // empty: resolves and sends Stop
    std::string stop_id;
  };
  const std::vector<Case> cases = {
      {"positional with --id",
       {"x", "--id", "i1"},
       "folder1",
       {},
       {},
       "positional argument 'instance' cannot be used together with --id or --name flags"},
      {"--id and --name",
       {"--id", "i1", "--name", "n"},
       "folder1",
       {},
       {},
       "only one of --id, --name or positional arg should be passed"},
      {"nothing", {}, "folder1", {}, {}, "either --id, --name or positional arg are required"},
      {"--name without folder",
       {"--name", "n"},
       "",
       {},
       {},
       "can't resolve object by name without folder id"},
      {"found both ways",
       {"x"},
       "folder1",
       Reply::Ok(NewInstance("x")),
       {NewInstance("i9", "x")},
       "two 'instance' objects has been found: one with id 'x' and other with name 'x'. Please "
       "specify explicitly which object identifier is assumed using --id or --name flag instead "
       "of positional argument"},
      {"found neither way",
       {"x"},
       "folder1",
       Reply::Error(grpc::StatusCode::NOT_FOUND, "no"),
       {},
       "instance with id or name \"x\" not found"},
      {"id lookup fails for real",
       {"x"},
       "folder1",
       Reply::Error(grpc::StatusCode::INTERNAL, "boom"),
       {NewInstance("i9", "x")},
       "rpc error: code = Internal desc = boom"},
      {"no folder: id lookup only",
       {"x"},
       "",
       Reply::Error(grpc::StatusCode::NOT_FOUND, "gone"),
       {},
       "rpc error: code = NotFound desc = gone"},
      {"permission denied by id, found by name",
       {"x"},
       "folder1",
       Reply::Error(grpc::StatusCode::PERMISSION_DENIED, "no"),
       {NewInstance("i9", "x")},
       "",
       "i9"},
      {"--id alone is not checked", {"--id", "nosuch"}, "folder1", {}, {}, "", "nosuch"},
      {"--name resolves in the folder",
       {"--name", "x"},
       "folder1",
       {},
       {NewInstance("i7", "x")},
       "",
       "i7"},
      {"--name not found is reworded",
       {"--name", "x"},
       "folder1",
       {},
       {},
       "instance with name \"x\" not found: Instance with name \"x\" not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake_.ClearScripts();
    fake_.ClearCalls();
    deps_.profile.folder_id = c.folder;
    if (c.get) ASSERT_TRUE(fake_.Script(kGet, *c.get));
    ScriptListByName(c.by_name);
    ASSERT_TRUE(fake_.Script("tarvon.rozuz.compute.v1.InstanceService.Stop",
                             DoneOperation(google::protobuf::Empty(), v1::StopInstanceMetadata())));
    std::vector<std::string> args = {"stop"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto out = Instance(args);
    auto stops = Requests<v1::StopInstanceRequest>("tarvon.rozuz.compute.v1.InstanceService.Stop");
    if (c.error.empty()) {
      ASSERT_FALSE(out.error) << out.error;
      ASSERT_EQ(stops.size(), 1u);
      EXPECT_EQ(stops[0].instance_id(), c.stop_id);
    } else {
      EXPECT_EQ(ErrorText(out.error), c.error);
      EXPECT_TRUE(stops.empty());
    }
  }
}

TEST_F(InstanceVerbsTest, TooManyPositionalArguments) {
  auto out = Instance({"stop", "a", "b"});
  EXPECT_EQ(ErrorText(out.error), "accepts at most 1 arg(s), received 2");
  EXPECT_TRUE(fake_.Calls().empty() ||
              fake_.Calls("tarvon.rozuz.compute.v1.InstanceService.Stop").empty());
}

TEST_F(InstanceVerbsTest, ListTakesLimitThroughPages) {
  v1::ListInstancesResponse first;
  for (int i = 0; i < 3; ++i) *first.add_instances() = NewInstance("a" + std::to_string(i));
  first.set_next_page_token("p2");
  v1::ListInstancesResponse second;
  for (int i = 0; i < 3; ++i) *second.add_instances() = NewInstance("b" + std::to_string(i));
  ASSERT_TRUE(fake_.Script(kList, Reply::Ok(first)));
  ASSERT_TRUE(fake_.Script(kList, Reply::Ok(second)));
  auto out = Instance({"list", "--limit", "5"});
  ASSERT_FALSE(out.error) << out.error;
  auto items = Items<v1::Instance>(out.result());
  ASSERT_EQ(items.size(), 5u);
  EXPECT_EQ(items[3].id(), "b0");
  auto lists = Requests<v1::ListInstancesRequest>(kList);
  ASSERT_EQ(lists.size(), 2u);
  EXPECT_EQ(lists[0].folder_id(), "folder1");
  EXPECT_EQ(lists[0].page_size(), 5);
  EXPECT_EQ(lists[1].page_size(), 2);
  EXPECT_EQ(lists[1].page_token(), "p2");
}

TEST_F(InstanceVerbsTest, ListLimitZeroReadsAllNegativeNothing) {
  v1::ListInstancesResponse page;
  *page.add_instances() = NewInstance("a");
  ASSERT_TRUE(fake_.Script(kList, Reply::Ok(page)));
  auto all = Instance({"list", "--limit", "0"});
  ASSERT_FALSE(all.error) << all.error;
  EXPECT_EQ(all.result().messages().size(), 1u);
  fake_.ClearCalls();
  auto none = Instance({"list", "--limit", "-1"});
  ASSERT_FALSE(none.error) << none.error;
  EXPECT_EQ(none.result().kind(), output::Result::Kind::kMessageList);
  EXPECT_TRUE(none.result().messages().empty());
  EXPECT_TRUE(fake_.Calls(kList).empty());
}

TEST_F(InstanceVerbsTest, ListRefusesPositionalArguments) {
  auto out = Instance({"list", "x"});
  EXPECT_TRUE(out.error);
  EXPECT_TRUE(fake_.Calls(kList).empty());
}

TEST_F(InstanceVerbsTest, DeleteSeveralWritesProgressAndCollectsOperationsUnderAsync) {
  ASSERT_TRUE(fake_.Script(kGet, Reply::Ok(NewInstance("i1"))));
  ScriptListByName({});
  ASSERT_TRUE(fake_.Script(
      kDelete, DoneOperation(google::protobuf::Empty(), v1::DeleteInstanceMetadata(), "opA")));
  auto out = Instance({"delete", "i1", "i1", "--async"});
  ASSERT_FALSE(out.error) << out.error;
  EXPECT_EQ(out.err, "'i1' is deleting\n'i1' is deleting\n");
  EXPECT_EQ(out.result().kind(), output::Result::Kind::kMessageList);
  EXPECT_EQ(out.result().messages().size(), 2u);
  EXPECT_EQ(out.result().type()->full_name(), "tarvon.rozuz.operation.Operation");
}

TEST_F(InstanceVerbsTest, DeleteOneWaitsAndPrintsNothing) {
  ASSERT_TRUE(fake_.Script(kDelete,
                           DoneOperation(google::protobuf::Empty(), v1::DeleteInstanceMetadata())));
  auto out = Instance({"delete", "--id", "i1"});
  ASSERT_FALSE(out.error) << out.error;
  EXPECT_EQ(out.err.find("is deleting"), std::string::npos);
  EXPECT_FALSE(out.value.has_value() && !out.result().empty());
  auto deletes = Requests<v1::DeleteInstanceRequest>(kDelete);
  ASSERT_EQ(deletes.size(), 1u);
  EXPECT_EQ(deletes[0].instance_id(), "i1");
}

TEST_F(InstanceVerbsTest, DeleteStopsAtTheFirstFailure) {
  ASSERT_TRUE(fake_.Script(kGet, Reply::Ok(NewInstance("i1"))));
  ScriptListByName({});
  ASSERT_TRUE(fake_.Script(kDelete,
                           DoneOperation(google::protobuf::Empty(), v1::DeleteInstanceMetadata())));
  ASSERT_TRUE(fake_.Script(kDelete, Reply::Error(grpc::StatusCode::FAILED_PRECONDITION, "busy")));
  auto out = Instance({"delete", "i1", "i1", "i1"});
  EXPECT_EQ(ErrorText(out.error), "rpc error: code = FailedPrecondition desc = busy");
  EXPECT_EQ(fake_.Calls(kDelete).size(), 2u);
  EXPECT_EQ(out.err, "'i1' is deleting\n'i1' is deleting\n");
}

TEST_F(InstanceVerbsTest, LifecycleResults) {
  const std::string stop = "tarvon.rozuz.compute.v1.InstanceService.Stop";
  const std::string start = "tarvon.rozuz.compute.v1.InstanceService.Start";
  ASSERT_TRUE(
      fake_.Script(stop, DoneOperation(google::protobuf::Empty(), v1::StopInstanceMetadata())));
  ASSERT_TRUE(fake_.Script(
      start, DoneOperation(NewInstance("i1", "web"), v1::StartInstanceMetadata(), "opS")));

  auto stopped = Instance({"stop", "--id", "i1"});
  ASSERT_FALSE(stopped.error) << stopped.error;
  EXPECT_TRUE(stopped.result().empty());

  auto started = Instance({"start", "--id", "i1"});
  ASSERT_FALSE(started.error) << started.error;
  auto instances = Items<v1::Instance>(started.result());
  ASSERT_EQ(instances.size(), 1u);
  EXPECT_EQ(instances[0].name(), "web");

  auto async = Instance({"stop", "--id", "i1", "--async"});
  ASSERT_FALSE(async.error) << async.error;
  ASSERT_EQ(async.result().kind(), output::Result::Kind::kMessage);
  EXPECT_EQ(async.result().type()->full_name(), "tarvon.rozuz.operation.Operation");
  EXPECT_EQ(Requests<v1::StopInstanceRequest>(stop).size(), 2u);
}

TEST_F(InstanceVerbsTest, FailedOperationReportsItsId) {
  fakes::OperationPlan plan;
  plan.operation.set_id("opF");
  *plan.operation.mutable_metadata() = fakes::PackAny(v1::RestartInstanceMetadata());
  plan.operation.mutable_error()->set_code(9);
  plan.operation.mutable_error()->set_message("not running");
  plan.done_at_once = true;
  ASSERT_TRUE(
      fake_.Script("tarvon.rozuz.compute.v1.InstanceService.Restart", Reply::Operation(plan)));
  auto out = Instance({"restart", "--id", "i1"});
  ASSERT_TRUE(out.error);
  EXPECT_THAT(ErrorText(out.error),
              HasSubstr("operation (id=opF) failed: rpc error: code = FailedPrecondition desc = "
                        "not running"));
  EXPECT_EQ(framework::OperationID(out.error), "opF");
}

TEST_F(InstanceVerbsTest, OperationThatFailsWhilePolledReportsItsStatus) {
  fakes::OperationPlan plan;
  plan.operation.set_id("opP");
  *plan.operation.mutable_metadata() = fakes::PackAny(v1::RestartInstanceMetadata());
  plan.operation.mutable_error()->set_code(9);
  plan.operation.mutable_error()->set_message("not running");
  plan.poll_interval = "0";
  ASSERT_TRUE(
      fake_.Script("tarvon.rozuz.compute.v1.InstanceService.Restart", Reply::Operation(plan)));
  auto out = Instance({"restart", "--id", "i1"});
  ASSERT_TRUE(out.error);
  // The operation's own failure, once, not the waiter's wrapping of it.
  EXPECT_EQ(ErrorText(out.error),
            "operation (id=opP) failed: rpc error: code = FailedPrecondition desc = not running; "
            "operation-id: opP");
  EXPECT_EQ(framework::OperationID(out.error), "opP");
}

TEST_F(InstanceVerbsTest, PolledOperationDoneWithEmptyPrintsNothing) {
  // start answers an instance; an operation that ends with Empty instead still succeeded.
  fakes::OperationPlan plan;
  plan.operation.set_id("opE");
  *plan.operation.mutable_metadata() = fakes::PackAny(v1::StartInstanceMetadata());
  *plan.operation.mutable_response() = fakes::PackAny(google::protobuf::Empty());
  plan.poll_interval = "0";
  ASSERT_TRUE(fake_.Script("tarvon.rozuz.compute.v1.InstanceService.Start", Reply::Operation(plan)));
  auto out = Instance({"start", "--id", "i1"});
  ASSERT_FALSE(out.error) << out.error;
  EXPECT_TRUE(out.result().empty());
}

TEST_F(InstanceVerbsTest, SerialPortOutputAsksPortOneByDefault) {
  v1::GetInstanceSerialPortOutputResponse response;
  response.set_contents("boot ok");
  const std::string method = "tarvon.rozuz.compute.v1.InstanceService.GetSerialPortOutput";
  ASSERT_TRUE(fake_.Script(method, Reply::Ok(response)));
  auto out = Instance({"get-serial-port-output", "--id", "i1"});
  ASSERT_FALSE(out.error) << out.error;
  auto sent = Requests<v1::GetInstanceSerialPortOutputRequest>(method);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].port(), 1);
  EXPECT_EQ(Items<v1::GetInstanceSerialPortOutputResponse>(out.result())[0].contents(), "boot ok");
}

TEST_F(InstanceVerbsTest, ListOperationsOfTheInstance) {
  const std::string method = "tarvon.rozuz.compute.v1.InstanceService.ListOperations";
  v1::ListInstanceOperationsResponse page;
  for (int i = 0; i < 7; ++i) page.add_operations()->set_id("o" + std::to_string(i));
  ASSERT_TRUE(fake_.Script(method, Reply::Ok(page)));
  auto out = Instance({"list-operations", "--id", "i1", "--limit", "5"});
  ASSERT_FALSE(out.error) << out.error;
  EXPECT_EQ(out.result().messages().size(), 5u);
  auto sent = Requests<v1::ListInstanceOperationsRequest>(method);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].instance_id(), "i1");
}

TEST_F(InstanceVerbsTest, GroupShape) {
  auto group = Command({{"create", [] { return std::shared_ptr<framework::BindRunner>(); }}});
  EXPECT_EQ(group->use, "instance");
  EXPECT_THAT(group->aliases, ElementsAre("instances"));
  std::vector<std::string> names;
  for (const auto& c : group->sub_commands) names.push_back(framework::CommandName(*c));
  EXPECT_THAT(names,
              ElementsAre("get", "list", "create", "update", "add-metadata", "remove-metadata",
                          "add-labels", "remove-labels", "delete", "get-serial-port-output", "stop",
                          "start", "restart", "simulate-maintenance-event", "move", "relocate",
                          "list-operations"));
  EXPECT_EQ(group->sub_commands[0]->read_rpc, "tarvon.rozuz.compute.v1.InstanceService.Get");
  EXPECT_THAT(group->sub_commands[0]->aliases, ElementsAre("describe", "show"));
  EXPECT_EQ(group->sub_commands[1]->read_rpc, "tarvon.rozuz.compute.v1.InstanceService.List");
}

}  // namespace
}  // namespace tq::commands::compute::instance
