// The generated cloud-router commands of the built tq against a fake platform in this process:
// the v1 tree shown at the root, the v2 tree, lists and their page flags, operations waited for
// and under --async, update masks, --name resolution and the help of both trees.
#include <google/protobuf/empty.pb.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e_util.h"
#include "fakes/fakecloud/fake_cloud.h"
#include "fakes/fakecloud/reply.h"
#include "tarvon/rozuz/cloudrouter/v1/routing_instance_service.pb.h"
#include "tarvon/rozuz/cloudrouter/v1/zonal_shift_service.pb.h"
#include "tarvon/rozuz/cloudrouter/v2/service/peering_service.pb.h"
#include "tarvon/rozuz/cloudrouter/v2/service/routing_instance_service.pb.h"

namespace tq::e2e {
namespace {

namespace fs = std::filesystem;
namespace v1 = tarvon::rozuz::cloudrouter::v1;
namespace v2 = tarvon::rozuz::cloudrouter::v2;
using fakes::Reply;

constexpr char kV1List[] = "tarvon.rozuz.cloudrouter.v1.RoutingInstanceService.List";
constexpr char kV2List[] = "tarvon.rozuz.cloudrouter.v2.RoutingInstanceService.List";
constexpr char kPeerings[] = "tarvon.rozuz.cloudrouter.v2.RoutingInstanceService.ListPeerings";
constexpr char kV2Move[] = "tarvon.rozuz.cloudrouter.v2.RoutingInstanceService.Move";
constexpr char kV2Update[] = "tarvon.rozuz.cloudrouter.v2.RoutingInstanceService.Update";
constexpr char kPeeringList[] = "tarvon.rozuz.cloudrouter.v2.PeeringService.List";
constexpr char kPeeringGet[] = "tarvon.rozuz.cloudrouter.v2.PeeringService.Get";
constexpr char kPeeringDelete[] = "tarvon.rozuz.cloudrouter.v2.PeeringService.Delete";
constexpr char kPeeringCreate[] = "tarvon.rozuz.cloudrouter.v2.PeeringService.Create";
constexpr char kDisable[] = "tarvon.rozuz.cloudrouter.v1.ZonalShiftService.DisableRoutingInstances";
constexpr char kOpGet[] = "tarvon.rozuz.operation.OperationService.Get";

class CloudRouterGeneratedE2ETest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(fake_.Start(&error)) << error;
    const fs::path dir = fs::path(home_.path()) / ".config/tarvon-rozuz";
    fs::create_directories(dir);
    std::ofstream(dir / "config.yaml") << "current: demo\n"
                                          "profiles:\n"
                                          "  demo:\n"
                                          "    token: w0_e2e-oauth-token\n"
                                          "    folder-id: tf1folder\n"
                                          "    endpoint: "
                                       << fake_.address() << "\n";
  }

  Outcome Tq(std::vector<std::string> args) {
    args.insert(args.begin(), {TQ_BIN, "--plaintext"});
    return Spawn(args,
                 {"HOME=" + home_.path(), "PATH=/usr/bin:/bin", "TQ_METADATA_ADDR=127.0.0.1:1"});
  }

  void Script(const std::string& method, const Reply& reply) {
    std::string error;
    ASSERT_TRUE(fake_.Script(method, reply, &error)) << error;
  }

  template <class T>
  std::vector<T> Requests(const std::string& method) {
    std::vector<T> out;
    for (const auto& call : fake_.Calls(method)) {
      T request;
      EXPECT_TRUE(call.RequestAs(&request));
      out.push_back(std::move(request));
    }
    return out;
  }

  TempDir home_;
  fakes::FakeCloud fake_;
};

TEST_F(CloudRouterGeneratedE2ETest, V1ListAtTheRootWithColumnsAndLimit) {
  Script(kV1List, Reply::OkText(R"pb(
    routing_instances {
      id: "ri1" name: "core" status: ACTIVE
      cic_private_connection_info { cic_private_connection_id: "pc1" }
      cic_private_connection_info { cic_private_connection_id: "pc2" }
    }
    routing_instances { id: "ri2" name: "edge" }
    next_page_token: "p2"
  )pb"));
  Outcome r = Tq({"cloudrouter", "routing-instance", "list", "--limit", "2"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out,
            "+-----+------+--------------------+-----------------------+\n"
            "| ID  | NAME |       STATUS       | PRIVATE CONNECTION ID |\n"
            "+-----+------+--------------------+-----------------------+\n"
            "| ri1 | core | ACTIVE             | pc1, pc2              |\n"
            "| ri2 | edge | STATUS_UNSPECIFIED |                       |\n"
            "+-----+------+--------------------+-----------------------+\n"
            "\nNext page token: p2");
  auto requests = Requests<v1::ListRoutingInstancesRequest>(kV1List);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].folder_id(), "tf1folder");
  EXPECT_EQ(requests[0].page_size(), 2);
}

TEST_F(CloudRouterGeneratedE2ETest, ListPeeringsTakesPageSize) {
  Script(kPeerings, Reply::OkText(R"pb(
    peerings { id: "pr1" name: "to-pc" description: "first" }
    peerings { id: "pr2" name: "to-vrf" }
    next_page_token: "t2"
  )pb"));
  Outcome r = Tq({"cloudrouter", "v2", "routing-instance", "list-peerings", "ri1", "--page-size",
                  "2", "--format", "json"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("\"id\": \"pr2\""), std::string::npos) << r.out;
  EXPECT_TRUE(r.out.ends_with("\nNext page token: t2")) << r.out;
  auto requests = Requests<v2::ListRoutingInstancePeeringsRequest>(kPeerings);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].routing_instance_id(), "ri1");
  EXPECT_EQ(requests[0].page_size(), 2);

  // Without columns of its own the summary shows the generic id, name and description.
  Script(kPeerings, Reply::OkText(R"pb(peerings { id: "pr1" name: "to-pc" description: "first" })pb"));
  Outcome summary = Tq({"cloudrouter", "v2", "routing-instance", "list-peerings", "ri1"});
  EXPECT_EQ(summary.code, 0) << summary.err;
  EXPECT_EQ(summary.out,
            "+-----+-------+-------------+\n"
            "| ID  | NAME  | DESCRIPTION |\n"
            "+-----+-------+-------------+\n"
            "| pr1 | to-pc | first       |\n"
            "+-----+-------+-------------+\n");

  // The page flag of list-peerings is not --limit; list's is.
  Outcome limit = Tq({"cloudrouter", "v2", "routing-instance", "list-peerings", "ri1", "--limit",
                      "2"});
  EXPECT_EQ(limit.code, 1);
  EXPECT_NE(limit.err.find("unknown flag: --limit"), std::string::npos) << limit.err;

  // Without it every page is read, 1000 a page, and no next-page line follows.
  Script(kV2List, Reply::OkText(R"pb(routing_instances { id: "ri1" name: "core" }
                                     next_page_token: "n2")pb"));
  Script(kV2List, Reply::OkText(R"pb(routing_instances { id: "ri2" status: ACTIVE })pb"));
  Outcome all = Tq({"cloudrouter", "v2", "routing-instance", "list", "tf1other"});
  EXPECT_EQ(all.code, 0) << all.err;
  EXPECT_EQ(all.out,
            "+-----+------+--------------------+\n"
            "| ID  | NAME |       STATUS       |\n"
            "+-----+------+--------------------+\n"
            "| ri1 | core | STATUS_UNSPECIFIED |\n"
            "| ri2 |      | ACTIVE             |\n"
            "+-----+------+--------------------+\n");
  auto lists = Requests<v2::ListRoutingInstancesRequest>(kV2List);
  ASSERT_EQ(lists.size(), 2u);
  EXPECT_EQ(lists[0].folder_id(), "tf1other");
  EXPECT_EQ(lists[0].page_size(), 1000);
  EXPECT_EQ(lists[1].page_token(), "n2");
}

TEST_F(CloudRouterGeneratedE2ETest, GetPrintsEnumsByName) {
  Script(kPeeringGet, Reply::OkText(R"pb(
    id: "pr1" name: "to-pc" status: WAIT_FOR_CONFIRMATION_FROM_PEER routing_instance_id: "ri1"
    peer_type: CIC_PRIVATE_CONNECTION peer_id: "pc1"
  )pb"));
  Outcome r = Tq({"cloudrouter", "v2", "peering", "get", "pr1", "--format", "yaml"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out,
            "id: pr1\n"
            "name: to-pc\n"
            "status: WAIT_FOR_CONFIRMATION_FROM_PEER\n"
            "routing_instance_id: ri1\n"
            "peer_type: CIC_PRIVATE_CONNECTION\n"
            "peer_id: pc1\n");
  auto gets = Requests<v2::GetPeeringRequest>(kPeeringGet);
  ASSERT_EQ(gets.size(), 1u);
  EXPECT_EQ(gets[0].peering_id(), "pr1");
}

TEST_F(CloudRouterGeneratedE2ETest, MoveWaitsOrReturnsAtOnceUnderAsync) {
  fakes::OperationPlan plan;
  plan.operation.set_id("op-mv1");
  plan.operation.set_description("Move routing instance");
  plan.operation.set_created_by("sv5-user");
  plan.operation.mutable_created_at()->set_seconds(1709622489);
  v2::MoveRoutingInstanceMetadata md;
  md.set_routing_instance_id("ri1");
  *plan.operation.mutable_metadata() = fakes::PackAny(md);
  plan.pending_polls = 1;
  v2::RoutingInstance moved;
  moved.set_id("ri1");
  moved.set_folder_id("tf1new");
  moved.set_status(v2::RoutingInstance::ACTIVE);
  *plan.operation.mutable_response() = fakes::PackAny(moved);
  Script(kV2Move, Reply::Operation(plan));
  Outcome waited = Tq({"cloudrouter", "v2", "routing-instance", "move", "ri1",
                       "--destination-folder-id", "tf1new", "--format", "json"});
  EXPECT_EQ(waited.code, 0) << waited.err;
  EXPECT_EQ(waited.out,
            "{\n"
            "  \"id\": \"ri1\",\n"
            "  \"folder_id\": \"tf1new\",\n"
            "  \"status\": \"ACTIVE\"\n"
            "}\n");
  EXPECT_EQ(fake_.Calls(kOpGet).size(), 2u);

  Script(kV2Move, Reply::Operation(plan));
  Outcome async = Tq({"cloudrouter", "v2", "routing-instance", "move", "ri1",
                      "--destination-folder-id", "tf1new", "--async", "--format", "json"});
  EXPECT_EQ(async.code, 0) << async.err;
  EXPECT_EQ(async.out,
            "{\n"
            "  \"id\": \"op-mv1\",\n"
            "  \"description\": \"Move routing instance\",\n"
            "  \"created_at\": \"2024-03-05T07:08:09Z\",\n"
            "  \"created_by\": \"sv5-user\",\n"
            "  \"metadata\": {\n"
            "    \"routing_instance_id\": \"ri1\"\n"
            "  }\n"
            "}\n");
  EXPECT_EQ(fake_.Calls(kOpGet).size(), 2u);
  auto moves = Requests<v2::MoveRoutingInstanceRequest>(kV2Move);
  ASSERT_EQ(moves.size(), 2u);
  EXPECT_EQ(moves[1].destination_folder_id(), "tf1new");
}

TEST_F(CloudRouterGeneratedE2ETest, NameResolvesThePeeringInTheProfileFolder) {
  Script(kPeeringList, Reply::OkText(R"pb(peerings { id: "pr7" name: "to-vrf" })pb"));
  fakes::OperationPlan plan;
  plan.operation.set_id("op-del7");
  v2::DeletePeeringMetadata md;
  md.set_peering_id("pr7");
  *plan.operation.mutable_metadata() = fakes::PackAny(md);
  *plan.operation.mutable_response() = fakes::PackAny(google::protobuf::Empty());
  Script(kPeeringDelete, Reply::Operation(plan));
  Outcome r = Tq({"cloudrouter", "v2", "peering", "delete", "--name", "to-vrf"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "{}\n");
  auto lists = Requests<v2::ListPeeringsRequest>(kPeeringList);
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(lists[0].folder_id(), "tf1folder");
  EXPECT_EQ(lists[0].filter(), "name = \"to-vrf\"");
  EXPECT_EQ(lists[0].page_size(), 100);
  auto deletes = Requests<v2::DeletePeeringRequest>(kPeeringDelete);
  ASSERT_EQ(deletes.size(), 1u);
  EXPECT_EQ(deletes[0].peering_id(), "pr7");
}

TEST_F(CloudRouterGeneratedE2ETest, UpdateSendsTheMaskOfTheFlagsGiven) {
  fakes::OperationPlan plan;
  plan.operation.set_id("op-up1");
  v2::UpdateRoutingInstanceMetadata md;
  md.set_routing_instance_id("ri1");
  *plan.operation.mutable_metadata() = fakes::PackAny(md);
  Script(kV2Update, Reply::Operation(plan));
  // --name of an update is the new name: no lookup.
  Outcome r = Tq({"cloudrouter", "v2", "routing-instance", "update", "ri1", "--name", "core2",
                  "--labels", "env=prod", "--async"});
  EXPECT_EQ(r.code, 0) << r.err;
  auto updates = Requests<v2::UpdateRoutingInstanceRequest>(kV2Update);
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_EQ(updates[0].routing_instance_id(), "ri1");
  EXPECT_EQ(updates[0].name(), "core2");
  EXPECT_EQ(updates[0].labels().at("env"), "prod");
  EXPECT_EQ(std::vector<std::string>(updates[0].update_mask().paths().begin(),
                                     updates[0].update_mask().paths().end()),
            (std::vector<std::string>{"labels", "name"}));
  EXPECT_TRUE(fake_.Calls(kV2List).empty());
}

TEST_F(CloudRouterGeneratedE2ETest, CreateAndZonalShiftRequests) {
  fakes::OperationPlan plan;
  plan.operation.set_id("op-c1");
  v2::CreatePeeringMetadata md;
  md.set_peering_id("pr9");
  *plan.operation.mutable_metadata() = fakes::PackAny(md);
  Script(kPeeringCreate, Reply::Operation(plan));
  Outcome create = Tq({"cloudrouter", "v2", "peering", "create", "--routing-instance-id", "ri1",
                       "--peer-type", "cic-private-connection", "--peer-id", "pc1", "--async"});
  EXPECT_EQ(create.code, 0) << create.err;
  auto creates = Requests<v2::CreatePeeringRequest>(kPeeringCreate);
  ASSERT_EQ(creates.size(), 1u);
  EXPECT_EQ(creates[0].folder_id(), "tf1folder");
  EXPECT_EQ(creates[0].peer_type(), v2::CIC_PRIVATE_CONNECTION);

  fakes::OperationPlan shift;
  shift.operation.set_id("op-zs1");
  v1::RoutingInstanceZonalShiftMetadata zmd;
  zmd.set_zone_id("zone-a");
  *shift.operation.mutable_metadata() = fakes::PackAny(zmd);
  Script(kDisable, Reply::Operation(shift));
  Outcome disable = Tq({"cloudrouter", "zonal-shift", "disable-routing-instances", "zone-a",
                        "--routing-instance-ids", "ids=[ri1,ri2]", "--async"});
  EXPECT_EQ(disable.code, 0) << disable.err;
  auto shifts = Requests<v1::RoutingInstanceZonalShiftRequest>(kDisable);
  ASSERT_EQ(shifts.size(), 1u);
  EXPECT_EQ(shifts[0].zone_id(), "zone-a");
  ASSERT_EQ(shifts[0].routing_instance_ids().ids_size(), 2);
  EXPECT_EQ(shifts[0].routing_instance_ids().ids(1), "ri2");

  Outcome both = Tq({"cloudrouter", "zonal-shift", "disable-routing-instances", "zone-a",
                     "--cloud-ids", "ids=[c1]", "--routing-instance-ids", "ids=[ri1]"});
  EXPECT_EQ(both.code, 1);
  EXPECT_NE(both.err.find("flags are mutually exclusive: --cloud-ids, --folder-ids, "
                          "--routing-instance-ids"),
            std::string::npos)
      << both.err;
  EXPECT_EQ(fake_.Calls(kDisable).size(), 1u);
}

TEST_F(CloudRouterGeneratedE2ETest, InputConflictsFailBeforeAnyCall) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  const std::vector<Case> cases = {
      {{"cloudrouter", "routing-instance", "get-by-vpc-network-id", "n1", "--vpc-id", "n2"},
       "argument and flag vpc-id are mutually exclusive"},
      {{"cloudrouter", "v2", "peering", "get", "pr1", "--name", "x"},
       "--name and id are mutually exclusive"},
      {{"cloudrouter", "v2", "peering", "create", "tf1other", "--folder-id", "tf1folder"},
       "argument and flag folder-id are mutually exclusive"},
      {{"cloudrouter", "routing-instance", "get-by-vpc-network-id", "n1", "--name", "x"},
       "unknown flag: --name"},
      {{"cloudrouter", "zonal-shift", "list-disabled-routing-instances", "z"},
       "unknown command \"z\" for \"tq cloudrouter zonal-shift list-disabled-routing-instances\""},
  };
  for (const Case& c : cases) {
    Outcome r = Tq(c.args);
    EXPECT_EQ(r.code, 1) << c.error;
    EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "") << c.error;
  }
  EXPECT_TRUE(fake_.Calls(kPeeringGet).empty());
  EXPECT_TRUE(fake_.Calls(kPeeringCreate).empty());
}

TEST_F(CloudRouterGeneratedE2ETest, HelpListsTheGroupsInOrder) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> groups;
  };
  for (const Case& c : std::vector<Case>{
           // The legacy v0 tree, now holding its groups, is listed first.
           {{"cloudrouter", "--help"}, {"v0", "v1", "v2", "routing-instance", "zonal-shift"}},
           {{"cloudrouter", "v1", "--help"}, {"routing-instance", "zonal-shift"}},
           {{"cloudrouter", "v2", "--help"}, {"peering", "routing-instance"}},
       }) {
    Outcome r = Tq(c.args);
    EXPECT_EQ(r.code, 0) << r.err;
    size_t at = 0;
    for (const std::string& g : c.groups) {
      size_t found = r.out.find("\n  " + g + " ", at);
      ASSERT_NE(found, std::string::npos) << g << "\n" << r.out;
      at = found + 1;
    }
  }
  Outcome v2 = Tq({"cloudrouter", "v2", "--help"});
  EXPECT_NE(v2.out.find("[PREVIEW] Manage Rozuz Router resources"), std::string::npos) << v2.out;
}

}  // namespace
}  // namespace tq::e2e
