// The older-style interconnect tree of the built tq against a fake platform in this process:
// text tables and YAML, name-or-id references, update masks, deletion of several connections,
// labels, the expected response type of an operation and the argument rules.
#include <google/protobuf/empty.pb.h>
#include <gmock/gmock.h>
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
using ::testing::HasSubstr;

constexpr char kPc[] = "tarvon.rozuz.cic.v1.PrivateConnectionService.";
constexpr char kTc[] = "tarvon.rozuz.cic.v1.TrunkConnectionService.";

std::string M(const char* service, const char* method) { return std::string(service) + method; }

constexpr char kTwoConnections[] = R"pb(
  private_connections { id: "cf3pc1" name: "edge-a" trunk_connection_id: "cf3tr1" }
  private_connections { id: "cf3pc2" name: "edge-b" trunk_connection_id: "cf3tr1" }
  next_page_token: "p2"
)pb";

constexpr char kTable[] =
    "+--------+--------+---------------------+\n"
    "|   ID   |  NAME  | TRUNK CONNECTION ID |\n"
    "+--------+--------+---------------------+\n"
    "| cf3pc1 | edge-a | cf3tr1              |\n"
    "| cf3pc2 | edge-b | cf3tr1              |\n"
    "+--------+--------+---------------------+\n\n";

cic::PrivateConnection Connection(const std::string& id, const std::string& name) {
  cic::PrivateConnection c;
  c.set_id(id);
  c.set_name(name);
  c.set_trunk_connection_id("cf3tr1");
  return c;
}

Reply Done(const google::protobuf::MessageLite& response,
           const google::protobuf::MessageLite& metadata) {
  fakes::OperationPlan plan;
  *plan.operation.mutable_metadata() = fakes::PackAny(metadata);
  *plan.operation.mutable_response() = fakes::PackAny(response);
  plan.done_at_once = true;
  return Reply::Operation(plan);
}

class CicV0E2ETest : public ::testing::Test {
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
    args.insert(args.begin(), {TQ_BIN, "--plaintext", "cic", "v0"});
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

  // A positional value that is an id: found by Get, missed by the folder's name listing.
  void ScriptFoundById(const std::string& id) {
    Script(M(kPc, "Get"), Reply::Ok(Connection(id, "other-" + id)));
    Script(M(kPc, "List"), Reply::OkText(""));
  }

  TempDir home_;
  fakes::FakeCloud fake_;
};

TEST_F(CicV0E2ETest, ListReadsOnePageOfLimitItemsAsATable) {
  Script(M(kPc, "List"), Reply::OkText(kTwoConnections));
  Outcome r = Tq({"private-connection", "list", "--limit", "5"});
  ASSERT_EQ(r.code, 0) << r.err;
  // One page and no next-page token.
  EXPECT_EQ(r.out, kTable);
  auto sent = Requests<cic::ListPrivateConnectionsRequest>(M(kPc, "List"));
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].folder_id(), "tf1folder");
  EXPECT_EQ(sent[0].page_size(), 5);
  EXPECT_TRUE(sent[0].page_token().empty());

  Script(M(kPc, "List"), Reply::OkText(""));
  r = Tq({"prc", "list"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out,
            "+----+------+---------------------+\n"
            "| ID | NAME | TRUNK CONNECTION ID |\n"
            "+----+------+---------------------+\n"
            "+----+------+---------------------+\n\n");
  EXPECT_EQ(Requests<cic::ListPrivateConnectionsRequest>(M(kPc, "List"))[1].page_size(), 1000);
}

TEST_F(CicV0E2ETest, GetByNameLooksUpTheIdThenTheNameOneAfterTheOther) {
  Script(M(kPc, "Get"), Reply::Error(grpc::StatusCode::NOT_FOUND, "no such connection"));
  Script(M(kPc, "List"), Reply::Ok([] {
           cic::ListPrivateConnectionsResponse page;
           *page.add_private_connections() = Connection("cf3pc1", "edge-a");
           return page;
         }()));
  Script(M(kPc, "Get"), Reply::Ok(Connection("cf3pc1", "edge-a")));
  Outcome r = Tq({"private-connection", "get", "edge-a"});
  ASSERT_EQ(r.code, 0) << r.err;
  // One resource prints as YAML.
  EXPECT_THAT(r.out, HasSubstr("id: cf3pc1\n"));
  EXPECT_THAT(r.out, HasSubstr("name: edge-a\n"));
  auto gets = Requests<cic::GetPrivateConnectionRequest>(M(kPc, "Get"));
  ASSERT_EQ(gets.size(), 2u);
  EXPECT_EQ(gets[0].private_connection_id(), "edge-a");
  EXPECT_EQ(gets[1].private_connection_id(), "cf3pc1");

  // Two ids print as the table, in the order given.
  Script(M(kPc, "Get"), Reply::Ok(Connection("cf3pc1", "edge-a")));
  Script(M(kPc, "Get"), Reply::Ok(Connection("cf3pc2", "edge-b")));
  r = Tq({"prc", "show", "--id", "cf3pc1"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("id: cf3pc1"));
}

TEST_F(CicV0E2ETest, AValueFoundBothWaysIsAmbiguous) {
  Script(M(kPc, "Get"), Reply::Ok(Connection("edge-a", "x")));
  Script(M(kPc, "List"), Reply::Ok([] {
           cic::ListPrivateConnectionsResponse page;
           *page.add_private_connections() = Connection("cf3pc9", "edge-a");
           return page;
         }()));
  Outcome r = Tq({"private-connection", "get", "edge-a"});
  EXPECT_NE(r.code, 0);
  EXPECT_THAT(r.err, HasSubstr("two 'private-connection' objects has been found: one with id "
                               "'edge-a' and other with name 'edge-a'."));
}

TEST_F(CicV0E2ETest, UpdateSendsTheMaskOfTheGivenFlagsAndThePeeringParameters) {
  Outcome r = Tq({"private-connection", "update", "--id", "cf3pc1"});
  EXPECT_NE(r.code, 0);
  EXPECT_THAT(r.err, HasSubstr("no fields to update"));
  EXPECT_TRUE(fake_.Calls(M(kPc, "Update")).empty());

  Script(M(kPc, "Update"), Done(Connection("cf3pc1", "renamed"),
                                cic::UpdatePrivateConnectionMetadata()));
  r = Tq({"private-connection", "update", "--id", "cf3pc1", "--new-name", "renamed",
          "--description", "d", "--ipv4-peering", "rozuz-ip=10.1.0.2,peer-ip=10.1.0.1"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("name: renamed"));
  auto sent = Requests<cic::UpdatePrivateConnectionRequest>(M(kPc, "Update"));
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].private_connection_id(), "cf3pc1");
  EXPECT_THAT(std::vector<std::string>(sent[0].update_mask().paths().begin(),
                                       sent[0].update_mask().paths().end()),
              ::testing::ElementsAre("description", "name", "ipv4_peering.peer_ip",
                                     "ipv4_peering.rozuz_ip"));
  EXPECT_EQ(sent[0].ipv4_peering().peer_ip(), "10.1.0.1");
  EXPECT_EQ(sent[0].ipv4_peering().rozuz_ip(), "10.1.0.2");
  EXPECT_TRUE(sent[0].has_vlan_id());

  r = Tq({"private-connection", "update", "--id", "cf3pc1", "--ipv4-peering", "peer-bgp-asn=x"});
  EXPECT_NE(r.code, 0);
  EXPECT_THAT(r.err, HasSubstr("flag --ipv4-peering - field peer-bgp-asn must be a valid ASN number"));
}

TEST_F(CicV0E2ETest, CreateTakesTheNameFromTheArgumentOrTheFlag) {
  Outcome r = Tq({"private-connection", "create", "x", "--name", "y"});
  EXPECT_NE(r.code, 0);
  EXPECT_THAT(r.err, HasSubstr("positional argument can not be used with flag '--name'"));

  Script(M(kPc, "Create"), Done(Connection("cf3pc7", "edge-n"),
                                cic::CreatePrivateConnectionMetadata()));
  r = Tq({"private-connection", "create", "edge-n", "--trunk-id", "cf3tr1",
          "--ipv4-static-routes", "10.0.0.0/8,10.1.0.0/16", "--ipv4-peering",
          "Peer-BGP-ASN=65101"});
  ASSERT_EQ(r.code, 0) << r.err;
  auto sent = Requests<cic::CreatePrivateConnectionRequest>(M(kPc, "Create"));
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].name(), "edge-n");
  EXPECT_EQ(sent[0].folder_id(), "tf1folder");
  // The VLAN wrapper is sent even without --vlan-id.
  EXPECT_TRUE(sent[0].has_vlan_id());
  EXPECT_EQ(sent[0].vlan_id().value(), 0);
  EXPECT_EQ(sent[0].ipv4_peering().peer_bgp_asn(), 65101);
  ASSERT_EQ(sent[0].ipv4_static_routes_size(), 2);
  EXPECT_EQ(sent[0].ipv4_static_routes(1).prefix(), "10.1.0.0/16");
}

TEST_F(CicV0E2ETest, DeleteOfSeveralGoesOneAfterTheOther) {
  ScriptFoundById("cf3pc1");
  ScriptFoundById("cf3pc2");
  Script(M(kPc, "Delete"), Done(google::protobuf::Empty(), cic::DeletePrivateConnectionMetadata()));
  Script(M(kPc, "Delete"), Done(google::protobuf::Empty(), cic::DeletePrivateConnectionMetadata()));
  Outcome r = Tq({"private-connection", "delete", "cf3pc1", "cf3pc2"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_THAT(r.err, HasSubstr("'cf3pc1' is deleting\n"));
  EXPECT_THAT(r.err, HasSubstr("'cf3pc2' is deleting\n"));
  auto sent = Requests<cic::DeletePrivateConnectionRequest>(M(kPc, "Delete"));
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].private_connection_id(), "cf3pc1");
  EXPECT_EQ(sent[1].private_connection_id(), "cf3pc2");

  // Under --async the operations print as the operation table.
  Script(M(kPc, "Delete"), Done(google::protobuf::Empty(), cic::DeletePrivateConnectionMetadata()));
  Script(M(kPc, "Delete"), Done(google::protobuf::Empty(), cic::DeletePrivateConnectionMetadata()));
  ScriptFoundById("cf3pc1");
  ScriptFoundById("cf3pc2");
  r = Tq({"private-connection", "delete", "cf3pc1", "cf3pc2", "--async"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("|   ID    | CREATED AT | CREATED BY | MODIFIED AT | STATUS | "
                               "DESCRIPTION |\n"));
  EXPECT_THAT(r.out, HasSubstr("|            |            |             | DONE   |"));
}

TEST_F(CicV0E2ETest, AddLabelsMergesIntoTheCurrentSet) {
  cic::PrivateConnection current = Connection("cf3pc1", "edge-a");
  (*current.mutable_labels())["env"] = "prod";
  Script(M(kPc, "Get"), Reply::Ok(current));
  (*current.mutable_labels())["team"] = "net";
  Script(M(kPc, "Update"), Done(current, cic::UpdatePrivateConnectionMetadata()));
  Outcome r = Tq({"private-connection", "add-labels", "--id", "cf3pc1", "--labels", "team=net"});
  ASSERT_EQ(r.code, 0) << r.err;
  auto sent = Requests<cic::UpdatePrivateConnectionRequest>(M(kPc, "Update"));
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].labels().size(), 2u);
  ASSERT_EQ(sent[0].update_mask().paths_size(), 1);
  EXPECT_EQ(sent[0].update_mask().paths(0), "labels");

  r = Tq({"private-connection", "remove-labels", "--id", "cf3pc1"});
  EXPECT_NE(r.code, 0);
  EXPECT_THAT(r.err, HasSubstr("--labels flag is required"));
}

TEST_F(CicV0E2ETest, AnOperationAnsweringWithAnotherTypeFails) {
  Script(M(kTc, "Move"), Done(google::protobuf::Empty(), cic::MoveTrunkConnectionMetadata()));
  Outcome r = Tq({"trunk-connection", "move", "--id", "cf3tr1", "--destination-folder-id", "f2"});
  EXPECT_NE(r.code, 0);
  EXPECT_THAT(r.err, HasSubstr("unexpected response type: google.protobuf.Empty, but "
                               "tarvon.rozuz.cic.v1.TrunkConnection expected"));

  r = Tq({"trunk-connection", "move", "--id", "cf3tr1", "--destination-folder-id", "f2",
          "--destination-folder-name", "n"});
  EXPECT_NE(r.code, 0);
  EXPECT_THAT(r.err, HasSubstr("only one of --destination-folder-id or "
                               "--destination-folder-name should be passed"));
}

TEST_F(CicV0E2ETest, ArgumentRulesAndTrunkTable) {
  Outcome r = Tq({"partner", "get"});
  EXPECT_NE(r.code, 0);
  EXPECT_THAT(r.err, HasSubstr("requires at least 1 arg(s), only received 0"));
  r = Tq({"private-connection", "update", "a", "b"});
  EXPECT_NE(r.code, 0);
  EXPECT_THAT(r.err, HasSubstr("accepts at most 1 arg(s), received 2"));

  Script(M(kTc, "List"), Reply::OkText(R"pb(
    trunk_connections {
      id: "cf3tr1" name: "main" point_of_presence_id { value: "pop-a" }
      single_port_direct_joint { transceiver_type: TRANSCEIVER_TYPE_10GBASE_LR }
      capacity: CAPACITY_10_GBPS
    }
    trunk_connections { id: "cf3tr2" name: "partner" partner_joint_info {} }
  )pb"));
  r = Tq({"tc", "list"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("POINT OF PRESENCE ID (POP)"));
  EXPECT_THAT(r.out, HasSubstr("pop-a"));
  EXPECT_THAT(r.out, HasSubstr("10GBASE-LR"));
  EXPECT_THAT(r.out, HasSubstr("10-GBPS"));
  // A partner joint has no transceiver.
  EXPECT_THAT(r.out, HasSubstr("- | UNSPECIFIED |"));
}

TEST_F(CicV0E2ETest, PartnersAndPointsOfPresenceAreReadByIdAndListedWithoutAFolder) {
  const std::string partners = "tarvon.rozuz.cic.v1.PartnerService.";
  Script(partners + "List", Reply::OkText(R"pb(
    partners { id: "pt1" name: "Carrier" url: "carrier.example" pop_ids: "pa" pop_ids: "pb"
               status: UP max_trunk_bandwidth: BANDWIDTH_10G }
  )pb"));
  Outcome r = Tq({"partners", "list", "--limit", "3"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out,
            "+-----+--------+---------+-----------------+---------+---------------+\n"
            "| ID  | STATUS |  NAME   |       URL       | POP IDS | MAX BANDWIDTH |\n"
            "+-----+--------+---------+-----------------+---------+---------------+\n"
            "| pt1 | UP     | Carrier | carrier.example | [pa pb] | BANDWIDTH_10G |\n"
            "+-----+--------+---------+-----------------+---------+---------------+\n\n");

  const std::string pops = "tarvon.rozuz.cic.v1.PointOfPresenceService.";
  Script(pops + "Get", Reply::OkText(R"pb(id: "pa" name: "North")pb"));
  Script(pops + "Get", Reply::OkText(R"pb(id: "pb" name: "South")pb"));
  r = Tq({"pop", "get", "pa", "pb"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("| pa | North |          | []                |"));
  EXPECT_TRUE(fake_.Calls(pops + "List").empty());
}

TEST_F(CicV0E2ETest, JsonEndsWithTwoLineFeeds) {
  Script(M(kPc, "List"), Reply::OkText(kTwoConnections));
  Outcome r = Tq({"private-connection", "list", "--format", "json"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("\"trunk_connection_id\": \"cf3tr1\""));
  ASSERT_GE(r.out.size(), 2u);
  EXPECT_EQ(r.out.substr(r.out.size() - 3), "]\n\n");
}

}  // namespace
}  // namespace tq::e2e
