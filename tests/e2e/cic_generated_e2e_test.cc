// The generated interconnect commands of the built tq against a fake platform in this process:
// lists with their summary columns and paging, argument conflicts, templates, operations under
// --async and --name resolution.
#include <google/protobuf/empty.pb.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e_util.h"
#include "fakes/fakecloud/fake_cloud.h"
#include "fakes/fakecloud/reply.h"
#include "tarvon/rozuz/cic/v1/private_connection_service.pb.h"
#include "tarvon/rozuz/cic/v1/trunk_connection_service.pb.h"

namespace tq::e2e {
namespace {

namespace fs = std::filesystem;
namespace cic = tarvon::rozuz::cic::v1;
using fakes::Reply;

constexpr char kList[] = "tarvon.rozuz.cic.v1.PrivateConnectionService.List";
constexpr char kGet[] = "tarvon.rozuz.cic.v1.PrivateConnectionService.Get";
constexpr char kDelete[] = "tarvon.rozuz.cic.v1.PrivateConnectionService.Delete";
constexpr char kTrunkList[] = "tarvon.rozuz.cic.v1.TrunkConnectionService.List";

constexpr char kOAuthWarning[] =
    "Warning: Tarvon ID OAuth token authentication in Tarvon Rozuz CLI is deprecated.\n"
    "Please switch to a supported authentication method.\n"
    "See docs: https://tarvon.example/docs/cli/oauth-deprecation\n";

constexpr char kTwoConnections[] = R"pb(
  private_connections { id: "cf3pc1" name: "edge-a" trunk_connection_id: "cf3tr1" status: ACTIVE }
  private_connections { id: "cf3pc2" name: "edge-b" trunk_connection_id: "cf3tr1" }
)pb";

class CicGeneratedE2ETest : public ::testing::Test {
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

TEST_F(CicGeneratedE2ETest, ListPrintsTheSummaryColumnsOfEveryPage) {
  Script(kList, Reply::OkText(std::string(kTwoConnections) + "next_page_token: \"p2\""));
  Script(kList, Reply::OkText(
                    R"pb(private_connections { id: "cf3pc3" name: "edge-c" trunk_connection_id: "cf3tr2" })pb"));
  Outcome r = Tq({"cic", "private-connection", "list", "tf1other"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, kOAuthWarning);
  EXPECT_EQ(r.out,
            "+--------+--------+---------------------+\n"
            "|   ID   |  NAME  | TRUNK CONNECTION ID |\n"
            "+--------+--------+---------------------+\n"
            "| cf3pc1 | edge-a | cf3tr1              |\n"
            "| cf3pc2 | edge-b | cf3tr1              |\n"
            "| cf3pc3 | edge-c | cf3tr2              |\n"
            "+--------+--------+---------------------+\n");
  auto requests = Requests<cic::ListPrivateConnectionsRequest>(kList);
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].folder_id(), "tf1other");
  EXPECT_EQ(requests[0].page_size(), 1000);
  EXPECT_EQ(requests[1].page_token(), "p2");
}

TEST_F(CicGeneratedE2ETest, LimitTakesOnePageAndPrintsTheNextToken) {
  Script(kList, Reply::OkText(std::string(kTwoConnections) + "next_page_token: \"p2\""));
  Outcome r = Tq({"cic", "private-connection", "list", "--limit", "2"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out,
            "+--------+--------+---------------------+\n"
            "|   ID   |  NAME  | TRUNK CONNECTION ID |\n"
            "+--------+--------+---------------------+\n"
            "| cf3pc1 | edge-a | cf3tr1              |\n"
            "| cf3pc2 | edge-b | cf3tr1              |\n"
            "+--------+--------+---------------------+\n"
            "\nNext page token: p2");
  auto requests = Requests<cic::ListPrivateConnectionsRequest>(kList);
  ASSERT_EQ(requests.size(), 1u);
  // The folder comes from the profile; the page asks for what is wanted.
  EXPECT_EQ(requests[0].folder_id(), "tf1folder");
  EXPECT_EQ(requests[0].page_size(), 2);
}

TEST_F(CicGeneratedE2ETest, InputConflictsFailBeforeAnyCall) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  const std::vector<Case> cases = {
      {{"cic", "private-connection", "get", "cf3pc1", "--id", "cf3pc2"},
       "argument and flag id are mutually exclusive"},
      {{"cic", "v1", "private-connection", "get", "cf3pc1", "--name", "edge-a"},
       "--name and id are mutually exclusive"},
      {{"cic", "private-connection", "list", "tf1other", "--folder-id", "tf1folder"},
       "argument and flag folder-id are mutually exclusive"},
      {{"cic", "trunk-connection-ticket", "get", "t1", "--ticket-id", "t2"},
       "argument and flag ticket-id are mutually exclusive"},
      {{"cic", "private-connection", "batch-get", "cf3pc1"},
       "unknown command \"cf3pc1\" for \"tq cic private-connection batch-get\""},
      {{"cic", "private-connection", "get", "a", "b"}, "accepts at most 1 arg(s), received 2"},
  };
  for (const Case& c : cases) {
    Outcome r = Tq(c.args);
    EXPECT_EQ(r.code, 1) << c.error;
    EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "") << c.error;
  }
  EXPECT_TRUE(fake_.Calls(kGet).empty());
  EXPECT_TRUE(fake_.Calls(kList).empty());
}

TEST_F(CicGeneratedE2ETest, ExampleCallsNothing) {
  Outcome r = Tq({"cic", "private-connection", "get", "--example-yaml"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("private_connection_id:"), std::string::npos) << r.out;
  EXPECT_TRUE(fake_.Calls(kGet).empty());
}

TEST_F(CicGeneratedE2ETest, AsyncDeletePrintsTheOperationMetadata) {
  fakes::OperationPlan plan;
  plan.operation.set_id("op-del1");
  plan.operation.set_description("Delete private connection");
  plan.operation.set_created_by("sv5-user");
  plan.operation.mutable_created_at()->set_seconds(1709622489);
  cic::DeletePrivateConnectionMetadata md;
  md.set_private_connection_id("cf3pc1");
  *plan.operation.mutable_metadata() = fakes::PackAny(md);
  plan.pending_polls = 5;
  Script(kDelete, Reply::Operation(plan));
  Outcome r = Tq({"cic", "private-connection", "delete", "cf3pc1", "--async", "--format", "json"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out,
            "{\n"
            "  \"id\": \"op-del1\",\n"
            "  \"description\": \"Delete private connection\",\n"
            "  \"created_at\": \"2024-03-05T07:08:09Z\",\n"
            "  \"created_by\": \"sv5-user\",\n"
            "  \"metadata\": {\n"
            "    \"private_connection_id\": \"cf3pc1\"\n"
            "  }\n"
            "}\n");
  auto requests = Requests<cic::DeletePrivateConnectionRequest>(kDelete);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].private_connection_id(), "cf3pc1");
  EXPECT_TRUE(fake_.Calls("tarvon.rozuz.operation.OperationService.Get").empty());
}

TEST_F(CicGeneratedE2ETest, DeleteWaitsAndPrintsTheEmptyResponse) {
  fakes::OperationPlan plan;
  plan.operation.set_id("op-del2");
  cic::DeletePrivateConnectionMetadata md;
  md.set_private_connection_id("cf3pc2");
  *plan.operation.mutable_metadata() = fakes::PackAny(md);
  *plan.operation.mutable_response() = fakes::PackAny(google::protobuf::Empty());
  plan.pending_polls = 1;
  Script(kDelete, Reply::Operation(plan));
  Outcome r = Tq({"cic", "private-connection", "delete", "--id", "cf3pc2"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "{}\n");
  EXPECT_EQ(fake_.Calls("tarvon.rozuz.operation.OperationService.Get").size(), 2u);
}

TEST_F(CicGeneratedE2ETest, NameResolvesInTheProfileFolder) {
  Script(kTrunkList,
         Reply::OkText(R"pb(trunk_connections { id: "cf3tr9" name: "pop \"west\"" })pb"));
  Script("tarvon.rozuz.cic.v1.TrunkConnectionService.Get",
         Reply::OkText(R"pb(id: "cf3tr9" name: "pop \"west\"" capacity: CAPACITY_10_GBPS)pb"));
  Outcome r = Tq({"cic", "trunk-connection", "get", "--name", "pop \"west\"", "--format", "yaml"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out,
            "id: cf3tr9\n"
            "name: pop \"west\"\n"
            "capacity: CAPACITY_10_GBPS\n"
            "status: STATUS_UNSPECIFIED\n");
  auto lists = Requests<cic::ListTrunkConnectionsRequest>(kTrunkList);
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(lists[0].folder_id(), "tf1folder");
  EXPECT_EQ(lists[0].filter(), "name = \"pop \\\"west\\\"\"");
  EXPECT_EQ(lists[0].page_size(), 100);
  auto gets = Requests<cic::GetTrunkConnectionRequest>("tarvon.rozuz.cic.v1.TrunkConnectionService.Get");
  ASSERT_EQ(gets.size(), 1u);
  EXPECT_EQ(gets[0].trunk_connection_id(), "cf3tr9");
}

TEST_F(CicGeneratedE2ETest, TrunkListShowsTheJointsTransceiver) {
  Script(kTrunkList, Reply::OkText(R"pb(
    trunk_connections {
      id: "cf3tr1" name: "single" point_of_presence_id { value: "pop-w1" } capacity: CAPACITY_1_GBPS
      single_port_direct_joint { transceiver_type: TRANSCEIVER_TYPE_10GBASE_LR }
    }
    trunk_connections {
      id: "cf3tr2" name: "lag"
      lag_direct_joint { transceiver_type: TRANSCEIVER_TYPE_100GBASE_LR4 }
    }
    trunk_connections { id: "cf3tr3" name: "partner" partner_joint_info { service_key: "k" } }
    trunk_connections { id: "cf3tr4" }
  )pb"));
  Outcome r = Tq({"cic", "trunk-connection", "list"});
  EXPECT_EQ(r.code, 0) << r.err;
  // The table writer aligns "-" as a number.
  EXPECT_EQ(r.out,
            "+--------+---------+----------------------------+-------------------------------+"
            "----------------------+\n"
            "|   ID   |  NAME   | POINT OF PRESENCE ID (POP) |       TRANSCEIVER TYPE        |"
            "       CAPACITY       |\n"
            "+--------+---------+----------------------------+-------------------------------+"
            "----------------------+\n"
            "| cf3tr1 | single  | pop-w1                     | TRANSCEIVER_TYPE_10GBASE_LR   |"
            " CAPACITY_1_GBPS      |\n"
            "| cf3tr2 | lag     |                            | TRANSCEIVER_TYPE_100GBASE_LR4 |"
            " CAPACITY_UNSPECIFIED |\n"
            "| cf3tr3 | partner |                            |                             - |"
            " CAPACITY_UNSPECIFIED |\n"
            "| cf3tr4 |         |                            |                             - |"
            " CAPACITY_UNSPECIFIED |\n"
            "+--------+---------+----------------------------+-------------------------------+"
            "----------------------+\n");
}

TEST_F(CicGeneratedE2ETest, CataloguesAndServiceTypes) {
  Script("tarvon.rozuz.cic.v1.PartnerService.List",
         Reply::OkText(R"pb(partners { id: "prt1" status: UP } partners { id: "prt2" })pb"));
  Outcome partners = Tq({"cic", "partner", "list", "--format", "json"});
  EXPECT_EQ(partners.code, 0) << partners.err;
  EXPECT_EQ(partners.out,
            "[\n  {\n    \"id\": \"prt1\",\n    \"status\": \"UP\",\n"
            "    \"max_trunk_bandwidth\": \"BANDWIDTH_UNSPECIFIED\"\n  },\n"
            "  {\n    \"id\": \"prt2\",\n    \"status\": \"STATUS_UNSPECIFIED\",\n"
            "    \"max_trunk_bandwidth\": \"BANDWIDTH_UNSPECIFIED\"\n  }\n]\n");

  Script("tarvon.rozuz.cic.v1.PublicConnectionService.List", Reply::OkText(R"pb(
    public_connections {
      id: "pub1" name: "w" trunk_connection_id: "tr1"
      ipv4_allowed_service_types: ROZUZ_SERVICE_ALL_PUBLIC
      ipv4_allowed_service_types: ROZUZ_SERVICE_S3
    }
    public_connections { id: "pub2" })pb"));
  Outcome pubs = Tq({"cic", "public-connection", "list"});
  EXPECT_EQ(pubs.code, 0) << pubs.err;
  // The table writer wraps a cell at a blank past 30 characters.
  EXPECT_EQ(pubs.out,
            "+------+------+---------------------+--------------------------------+\n"
            "|  ID  | NAME | TRUNK CONNECTION ID |         SERVICE TYPES          |\n"
            "+------+------+---------------------+--------------------------------+\n"
            "| pub1 | w    | tr1                 | ROZUZ_SERVICE_ALL_PUBLIC,      |\n"
            "|      |      |                     | ROZUZ_SERVICE_S3               |\n"
            "| pub2 |      |                     |                                |\n"
            "+------+------+---------------------+--------------------------------+\n");
  // Catalogues are not per folder: the profile's folder goes nowhere.
  auto lists = fake_.Calls("tarvon.rozuz.cic.v1.PartnerService.List");
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(lists[0].request()->DebugString(), "page_size: 1000\n");
}

TEST_F(CicGeneratedE2ETest, JointPrintsAsAFieldOfTheConnection) {
  Script("tarvon.rozuz.cic.v1.TrunkConnectionService.Get", Reply::OkText(R"pb(
    id: "cf3tr1" created_at { seconds: 1709622489 }
    single_port_direct_joint { transceiver_type: TRANSCEIVER_TYPE_10GBASE_LR port_name { value: "p1" } }
  )pb"));
  Outcome r = Tq({"cic", "trunk-connection", "get", "cf3tr1", "--format", "json"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out,
            "{\n"
            "  \"id\": \"cf3tr1\",\n"
            "  \"created_at\": \"2024-03-05T07:08:09Z\",\n"
            "  \"single_port_direct_joint\": {\n"
            "    \"transceiver_type\": \"TRANSCEIVER_TYPE_10GBASE_LR\",\n"
            "    \"port_name\": \"p1\"\n"
            "  },\n"
            "  \"capacity\": \"CAPACITY_UNSPECIFIED\",\n"
            "  \"status\": \"STATUS_UNSPECIFIED\"\n"
            "}\n");
}

// A result holds its enums by value: a zero status is printed by name in JSON and YAML,
// while the empty list and map and the unset records stay out.
TEST_F(CicGeneratedE2ETest, GetPrintsAZeroEnumByName) {
  Script(kGet, Reply::OkText(R"pb(id: "cf3pc2" name: "edge-b")pb"));
  Outcome json = Tq({"cic", "private-connection", "get", "cf3pc2", "--format", "json"});
  EXPECT_EQ(json.code, 0) << json.err;
  EXPECT_EQ(json.out,
            "{\n"
            "  \"id\": \"cf3pc2\",\n"
            "  \"name\": \"edge-b\",\n"
            "  \"status\": \"STATUS_UNSPECIFIED\"\n"
            "}\n");

  Outcome yaml = Tq({"cic", "private-connection", "get", "cf3pc2", "--format", "yaml"});
  EXPECT_EQ(yaml.code, 0) << yaml.err;
  EXPECT_EQ(yaml.out,
            "id: cf3pc2\n"
            "name: edge-b\n"
            "status: STATUS_UNSPECIFIED\n");
}

TEST_F(CicGeneratedE2ETest, NameThatMatchesNothingFails) {
  Script(kList, Reply::OkText(kTwoConnections));
  Outcome r = Tq({"cic", "private-connection", "move", "--name", "edge-z",
                  "--destination-folder-id", "tf1new"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("resolving id by name: PrivateConnection with name \"edge-z\" not found"),
            std::string::npos)
      << r.err;
  EXPECT_TRUE(fake_.Calls("tarvon.rozuz.cic.v1.PrivateConnectionService.Move").empty());
}

TEST_F(CicGeneratedE2ETest, HelpListsTheGroupsInOrder) {
  Outcome r = Tq({"cic", "--help"});
  EXPECT_EQ(r.code, 0) << r.err;
  const std::vector<std::string> groups = {"partner", "point-of-presence", "private-connection",
                                           "public-connection", "trunk-connection",
                                           "trunk-connection-ticket"};
  size_t at = 0;
  for (const std::string& g : groups) {
    size_t found = r.out.find("  " + g + " ", at);
    ASSERT_NE(found, std::string::npos) << g << "\n" << r.out;
    at = found + 1;
  }
  EXPECT_EQ(fake_.Calls(kList).size(), 0u);
}

}  // namespace
}  // namespace tq::e2e
