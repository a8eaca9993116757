// The hand-written interconnect commands of the built tq against a fake platform in this process:
// where they stand in the groups, the requests and masks they send, static routes and labels.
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

constexpr char kPc[] = "tarvon.rozuz.cic.v1.PrivateConnectionService.";
constexpr char kTc[] = "tarvon.rozuz.cic.v1.TrunkConnectionService.";
constexpr char kOpGet[] = "tarvon.rozuz.operation.OperationService.Get";

std::string Pc(const std::string& method) { return kPc + method; }
std::string Tc(const std::string& method) { return kTc + method; }

std::vector<std::string> Paths(const google::protobuf::FieldMask& mask) {
  return {mask.paths().begin(), mask.paths().end()};
}

class CicCustomE2ETest : public ::testing::Test {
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

  // An operation with `metadata` that is done after one poll with `response` (none: pending
  // for ever, for --async).
  template <class M>
  void Operation(const std::string& method, const M& metadata,
                 const google::protobuf::MessageLite* response) {
    fakes::OperationPlan plan;
    plan.operation.set_id("op-c1");
    plan.operation.set_description("interconnect change");
    plan.operation.mutable_created_at()->set_seconds(1709622489);
    *plan.operation.mutable_metadata() = fakes::PackAny(metadata);
    if (response != nullptr) {
      *plan.operation.mutable_response() = fakes::PackAny(*response);
      plan.pending_polls = 1;
    } else {
      plan.pending_polls = 100;
    }
    Script(method, Reply::Operation(plan));
  }

  // The connection cf3pc1 exists (the id check of every command that names it).
  void Connection(const std::string& text = R"pb(id: "cf3pc1" name: "edge-a")pb") {
    Script(Pc("Get"), Reply::OkText(text));
  }

  // The verbs of `group`'s help, in their order.
  std::vector<std::string> HelpVerbs(const std::vector<std::string>& args) {
    Outcome r = Tq(args);
    EXPECT_EQ(r.code, 0) << r.err;
    std::vector<std::string> verbs;
    std::istringstream in(r.out);
    bool in_commands = false;
    for (std::string line; std::getline(in, line);) {
      if (line == "Commands:") {
        in_commands = true;
      } else if (in_commands && line.rfind("  ", 0) == 0) {
        verbs.push_back(line.substr(2, line.find(' ', 2) - 2));
      } else if (in_commands) {
        break;
      }
    }
    return verbs;
  }

  TempDir home_;
  fakes::FakeCloud fake_;
};

TEST_F(CicCustomE2ETest, HelpListsTheVerbsInTheirOrder) {
  const std::vector<std::string> private_verbs = {"get",
                                                  "batch-get",
                                                  "list",
                                                  "create",
                                                  "update",
                                                  "add-labels",
                                                  "remove-labels",
                                                  "upsert-static-routes",
                                                  "remove-static-routes",
                                                  "delete",
                                                  "move",
                                                  "list-operations"};
  const std::vector<std::string> trunk_verbs = {"get",
                                                "list",
                                                "update",
                                                "add-labels",
                                                "remove-labels",
                                                "delete",
                                                "move",
                                                "list-private-connections",
                                                "list-public-connections",
                                                "list-operations",
                                                "batch-get"};
  EXPECT_EQ(HelpVerbs({"cic", "private-connection", "--help"}), private_verbs);
  EXPECT_EQ(HelpVerbs({"cic", "v1", "private-connection", "--help"}), private_verbs);
  EXPECT_EQ(HelpVerbs({"cic", "trunk-connection", "--help"}), trunk_verbs);
  EXPECT_EQ(HelpVerbs({"cic", "v1", "trunk-connection", "--help"}), trunk_verbs);
}

TEST_F(CicCustomE2ETest, HelpListsTheFlagsInBindingOrder) {
  Outcome r = Tq({"cic", "trunk-connection", "update", "--help"});
  EXPECT_EQ(r.code, 0) << r.err;
  std::vector<std::string> flags;
  std::istringstream in(r.out);
  for (std::string line; std::getline(in, line);) {
    if (line == "Global Flags:") break;
    // "      --name type" or "  -r, --name type"; help lines are indented further.
    const size_t at = line.find("--");
    if (at != 6 && !(at == 6 && line[2] == '-')) continue;
    flags.push_back(line.substr(at + 2, line.find(' ', at) - at - 2));
  }
  EXPECT_EQ(flags, (std::vector<std::string>{"update-mask", "id", "name", "new-name", "description",
                                             "labels", "deletion-protection", "async",
                                             // the help's own block of the request flags
                                             "request-file", "example-json", "example-yaml"}))
      << r.out;
}

TEST_F(CicCustomE2ETest, CreateSendsTheFlagsAndPrintsTheConnection) {
  cic::CreatePrivateConnectionMetadata md;
  md.set_private_connection_id("cf3pc7");
  cic::PrivateConnection created;
  created.set_id("cf3pc7");
  created.set_name("edge-n");
  Operation(Pc("Create"), md, &created);
  Outcome r =
      Tq({"cic", "private-connection", "create", "edge-n", "--trunk-id", "cf3tr1", "--labels",
          "a=1", "--labels", "b=2,a=3", "--ipv4-peering", "Peer-IP=10.1.0.1,peer-bgp-asn=+65001",
          "--ipv4-static-routes", "10.0.0.0/8,10.2.0.0/16", "--format", "json"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out,
            "{\n  \"id\": \"cf3pc7\",\n  \"name\": \"edge-n\",\n"
            "  \"status\": \"STATUS_UNSPECIFIED\"\n}\n");
  auto requests = Requests<cic::CreatePrivateConnectionRequest>(Pc("Create"));
  ASSERT_EQ(requests.size(), 1u);
  const auto& q = requests[0];
  EXPECT_EQ(q.folder_id(), "tf1folder");
  EXPECT_EQ(q.name(), "edge-n");
  EXPECT_EQ(q.trunk_connection_id(), "cf3tr1");
  // Always present, 0 when not given.
  EXPECT_TRUE(q.has_vlan_id());
  EXPECT_EQ(q.vlan_id().value(), 0);
  EXPECT_EQ(q.labels().size(), 2u);
  EXPECT_EQ(q.labels().at("a"), "3");
  EXPECT_EQ(q.labels().at("b"), "2");
  EXPECT_EQ(q.ipv4_peering().peer_ip(), "10.1.0.1");
  EXPECT_EQ(q.ipv4_peering().peer_bgp_asn(), 65001);
  ASSERT_EQ(q.ipv4_static_routes_size(), 2);
  EXPECT_EQ(q.ipv4_static_routes(1).prefix(), "10.2.0.0/16");
}

TEST_F(CicCustomE2ETest, ExampleTemplatesCallNothing) {
  Outcome create = Tq({"cic", "private-connection", "create", "edge-n", "--example-yaml",
                       "--request-file", "/no/such/file.yaml"});
  EXPECT_EQ(create.code, 0) << create.err;
  EXPECT_NE(create.out.find("trunk_connection_id:"), std::string::npos) << create.out;
  Outcome update = Tq({"cic", "private-connection", "update", "cf3pc1", "--example-json"});
  EXPECT_EQ(update.code, 0) << update.err;
  EXPECT_NE(update.out.find("\"private_connection_id\""), std::string::npos) << update.out;
  EXPECT_TRUE(fake_.Calls(Pc("Create")).empty());
  EXPECT_TRUE(fake_.Calls(Pc("Get")).empty());
  EXPECT_TRUE(fake_.Calls(Pc("Update")).empty());
}

TEST_F(CicCustomE2ETest, RequestFileCreatesAConnection) {
  cic::CreatePrivateConnectionMetadata md;
  md.set_private_connection_id("cf3pc8");
  cic::PrivateConnection created;
  created.set_id("cf3pc8");
  created.set_name("edge-f");
  Operation(Pc("Create"), md, &created);
  const std::string file = home_.path() + "/create.yaml";
  std::ofstream(file) << "name: edge-f\n"
                         "description: from the file\n"
                         "trunk_connection_id: cf3tr2\n"
                         "labels:\n  team: net\n"
                         "ipv4_static_routes:\n  - prefix: 10.9.0.0/16\n";
  // The content flags are ignored beside a file.
  Outcome r = Tq({"cic", "private-connection", "create", "-r", file, "--description", "flag",
                  "--format", "json"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out,
            "{\n  \"id\": \"cf3pc8\",\n  \"name\": \"edge-f\",\n  \"status\": "
            "\"STATUS_UNSPECIFIED\"\n}\n");
  auto requests = Requests<cic::CreatePrivateConnectionRequest>(Pc("Create"));
  ASSERT_EQ(requests.size(), 1u);
  const auto& q = requests[0];
  EXPECT_EQ(q.folder_id(), "tf1folder");
  EXPECT_EQ(q.name(), "edge-f");
  EXPECT_EQ(q.description(), "from the file");
  EXPECT_EQ(q.trunk_connection_id(), "cf3tr2");
  EXPECT_EQ(q.labels().at("team"), "net");
  ASSERT_EQ(q.ipv4_static_routes_size(), 1);
  EXPECT_EQ(q.ipv4_static_routes(0).prefix(), "10.9.0.0/16");

  // A name in the file and an argument clash; no name at all is refused.
  Outcome both = Tq({"cic", "private-connection", "create", "edge-x", "-r", file});
  EXPECT_NE(both.code, 0);
  EXPECT_NE(both.err.find("argument and name in request file are mutually exclusive"),
            std::string::npos)
      << both.err;
  const std::string nameless = home_.path() + "/nameless.yaml";
  std::ofstream(nameless) << "description: d\n";
  Outcome none = Tq({"cic", "private-connection", "create", "-r", nameless});
  EXPECT_NE(none.code, 0);
  EXPECT_NE(none.err.find("name is required"), std::string::npos) << none.err;
  EXPECT_EQ(fake_.Calls(Pc("Create")).size(), 1u);
}

TEST_F(CicCustomE2ETest, RequestFileUpdatesWithTheFilesMask) {
  Connection();
  cic::UpdatePrivateConnectionMetadata md;
  md.set_private_connection_id("cf3pc1");
  cic::PrivateConnection updated;
  updated.set_id("cf3pc1");
  Operation(Pc("Update"), md, &updated);
  const std::string file = home_.path() + "/update.yaml";
  std::ofstream(file) << "private_connection_id: cf3pc1\n"
                         "description: new text\n"
                         "update_mask:\n  paths: [description]\n";
  Outcome r =
      Tq({"cic", "private-connection", "update", "cf3pc1", "-r", file, "--new-name", "ignored"});
  EXPECT_EQ(r.code, 0) << r.err;
  auto requests = Requests<cic::UpdatePrivateConnectionRequest>(Pc("Update"));
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].private_connection_id(), "cf3pc1");
  EXPECT_EQ(requests[0].description(), "new text");
  EXPECT_EQ(requests[0].name(), "");
  EXPECT_EQ(Paths(requests[0].update_mask()), (std::vector<std::string>{"description"}));

  Outcome other = Tq({"cic", "private-connection", "update", "--id", "cf3pc2", "-r", file});
  EXPECT_NE(other.code, 0);
  EXPECT_NE(other.err.find("id in request file and positional/flag id disagree"), std::string::npos)
      << other.err;
  EXPECT_EQ(fake_.Calls(Pc("Update")).size(), 1u);
}

TEST_F(CicCustomE2ETest, CreateRefusalsSendNothing) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  const std::vector<Case> cases = {
      {{"edge-n", "--name", "other"}, "argument and flag name are mutually exclusive"},
      {{}, "name is required"},
      {{"edge-n", "--ipv4-peering", "Peer-Asn=1"},
       "flag --ipv4-peering - field Peer-Asn is not supported"},
      {{"edge-n", "--labels", "k"}, "invalid key-value pair 'k'"},
      {{"a", "b"}, "accepts at most 1 arg(s), received 2"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"cic", "private-connection", "create"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Outcome r = Tq(args);
    EXPECT_EQ(r.code, 1) << c.error;
    EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
  }
  EXPECT_TRUE(fake_.Calls(Pc("Create")).empty());
}

TEST_F(CicCustomE2ETest, UpdateMasksNameWhatWasGiven) {
  struct Case {
    std::string name;
    std::vector<std::string> flags;
    std::vector<std::string> mask;
  };
  const std::vector<Case> cases = {
      {"--update-mask has no say", {"--new-name", "n2", "--update-mask", "description"}, {"name"}},
      {"peering parameters by their sub-paths",
       {"--ipv4-peering", "peer-ip=10.1.0.1,peer-bgp-asn=65002", "--new-name", "n2"},
       {"ipv4_peering.peer_bgp_asn", "ipv4_peering.peer_ip", "name"}},
      {"an empty peering keeps the whole path", {"--ipv4-peering", ""}, {"ipv4_peering"}},
      {"vlan 0 given", {"--vlan-id", "0", "--labels", ""}, {"labels", "vlan_id"}},
  };
  cic::UpdatePrivateConnectionMetadata md;
  md.set_private_connection_id("cf3pc1");
  cic::PrivateConnection updated;
  updated.set_id("cf3pc1");
  Operation(Pc("Update"), md, &updated);
  Connection();
  for (const Case& c : cases) {
    fake_.ClearCalls();
    std::vector<std::string> args = {"cic", "private-connection", "update", "cf3pc1"};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    Outcome r = Tq(args);
    ASSERT_EQ(r.code, 0) << c.name << ": " << r.err;
    auto requests = Requests<cic::UpdatePrivateConnectionRequest>(Pc("Update"));
    ASSERT_EQ(requests.size(), 1u) << c.name;
    EXPECT_EQ(requests[0].private_connection_id(), "cf3pc1") << c.name;
    EXPECT_EQ(Paths(requests[0].update_mask()), c.mask) << c.name;
    if (c.name == "peering parameters by their sub-paths") {
      EXPECT_EQ(requests[0].ipv4_peering().peer_bgp_asn(), 65002);
      EXPECT_EQ(requests[0].ipv4_peering().peering_subnet(), "");
      EXPECT_FALSE(requests[0].has_vlan_id());
    }
    if (c.name == "an empty peering keeps the whole path") {
      EXPECT_FALSE(requests[0].has_ipv4_peering());
    }
    if (c.name == "vlan 0 given") EXPECT_TRUE(requests[0].has_vlan_id());
  }
}

TEST_F(CicCustomE2ETest, UpdateRefusals) {
  Connection();
  Outcome none = Tq({"cic", "private-connection", "update", "cf3pc1"});
  EXPECT_EQ(none.code, 1);
  EXPECT_NE(none.err.find("no fields to update"), std::string::npos) << none.err;
  // A bad peering key fails before the connection is looked up.
  fake_.ClearCalls();
  Outcome bad = Tq({"cic", "private-connection", "update", "cf3pc1", "--ipv4-peering", "x=1"});
  EXPECT_EQ(bad.code, 1);
  EXPECT_NE(bad.err.find("flag --ipv4-peering - field x is not supported"), std::string::npos);
  EXPECT_TRUE(fake_.Calls(Pc("Get")).empty());
  Outcome missing = Tq({"cic", "private-connection", "update", "--new-name", "n"});
  EXPECT_NE(missing.err.find("private connection id is required"), std::string::npos);
  EXPECT_TRUE(fake_.Calls(Pc("Update")).empty());
}

TEST_F(CicCustomE2ETest, AsyncUpdatePrintsTheOperation) {
  cic::UpdatePrivateConnectionMetadata md;
  md.set_private_connection_id("cf3pc1");
  Operation(Pc("Update"), md, nullptr);
  Connection();
  Outcome r = Tq({"cic", "private-connection", "update", "--id", "cf3pc1", "--description", "d",
                  "--async", "--format", "json"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out,
            "{\n"
            "  \"id\": \"op-c1\",\n"
            "  \"description\": \"interconnect change\",\n"
            "  \"created_at\": \"2024-03-05T07:08:09Z\",\n"
            "  \"created_by\": \"\",\n"
            "  \"metadata\": {\n"
            "    \"private_connection_id\": \"cf3pc1\"\n"
            "  }\n"
            "}\n");
  EXPECT_TRUE(fake_.Calls(kOpGet).empty());
}

TEST_F(CicCustomE2ETest, TrunkUpdateMask) {
  Script(Tc("Get"), Reply::OkText(R"pb(id: "cf3tr1")pb"));
  cic::UpdateTrunkConnectionMetadata md;
  md.set_trunk_connection_id("cf3tr1");
  cic::TrunkConnection updated;
  updated.set_id("cf3tr1");
  Operation(Tc("Update"), md, &updated);
  Outcome r = Tq({"cic", "trunk-connection", "update", "cf3tr1", "--deletion-protection",
                  "--new-name", "t2", "--description", "d"});
  EXPECT_EQ(r.code, 0) << r.err;
  auto requests = Requests<cic::UpdateTrunkConnectionRequest>(Tc("Update"));
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(Paths(requests[0].update_mask()),
            (std::vector<std::string>{"deletion_protection", "description", "name"}));
  EXPECT_TRUE(requests[0].deletion_protection());
  EXPECT_EQ(requests[0].name(), "t2");
}

TEST_F(CicCustomE2ETest, StaticRoutesReadTheConnectionAfterwards) {
  Connection(R"pb(id: "cf3pc1"
                  name: "edge-a"
                  ipv4_static_routes { prefix: "10.0.0.0/8" })pb");
  cic::UpsertStaticRouteMetadata md;
  md.set_private_connection_id("cf3pc1");
  google::protobuf::Empty empty;
  Operation(Pc("UpsertStaticRoute"), md, &empty);
  Outcome r = Tq({"cic", "private-connection", "upsert-static-routes", "cf3pc1",
                  "--ipv4-static-routes=10.0.0.0/8", "--ipv4-static-routes", "10.0.1.0/24",
                  "--format", "yaml"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out,
            "id: cf3pc1\nname: edge-a\nipv4_static_routes:\n  - prefix: 10.0.0.0/8\n"
            "status: STATUS_UNSPECIFIED\n");
  auto requests = Requests<cic::UpsertStaticRouteRequest>(Pc("UpsertStaticRoute"));
  ASSERT_EQ(requests.size(), 1u);
  ASSERT_EQ(requests[0].ipv4_static_routes_size(), 2);
  EXPECT_EQ(requests[0].ipv4_static_routes(0).prefix(), "10.0.0.0/8");
  EXPECT_EQ(requests[0].ipv4_static_routes(1).prefix(), "10.0.1.0/24");
  // The id check, then the read after the operation.
  EXPECT_EQ(fake_.Calls(Pc("Get")).size(), 2u);

  // Under --async the connection is read at once.
  fake_.ClearCalls();
  cic::RemoveStaticRouteMetadata removing;
  removing.set_private_connection_id("cf3pc1");
  Operation(Pc("RemoveStaticRoute"), removing, nullptr);
  Outcome a = Tq({"cic", "private-connection", "remove-static-routes", "cf3pc1", "--async",
                  "--format", "yaml"});
  EXPECT_EQ(a.code, 0) << a.err;
  EXPECT_EQ(a.out,
            "id: cf3pc1\nname: edge-a\nipv4_static_routes:\n  - prefix: 10.0.0.0/8\n"
            "status: STATUS_UNSPECIFIED\n");
  EXPECT_EQ(fake_.Calls(Pc("Get")).size(), 2u);
  EXPECT_TRUE(fake_.Calls(kOpGet).empty());
  auto removed = Requests<cic::RemoveStaticRouteRequest>(Pc("RemoveStaticRoute"));
  ASSERT_EQ(removed.size(), 1u);
  EXPECT_EQ(removed[0].ipv4_static_routes_size(), 0);
}

TEST_F(CicCustomE2ETest, StaticRoutesWithoutAConnectionIdPrintTheOperation) {
  Connection();
  cic::UpsertStaticRouteMetadata md;
  Operation(Pc("UpsertStaticRoute"), md, nullptr);
  Outcome r = Tq({"cic", "private-connection", "upsert-static-routes", "cf3pc1", "--async",
                  "--format", "json"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("\"id\": \"op-c1\""), std::string::npos) << r.out;
  EXPECT_EQ(fake_.Calls(Pc("Get")).size(), 1u);
}

TEST_F(CicCustomE2ETest, LabelsSendTheWholeMap) {
  struct Case {
    std::vector<std::string> args;
    std::map<std::string, std::string> want;
  };
  const std::vector<Case> cases = {
      {{"add-labels", "cf3pc1", "--labels", "env=prod"}, {{"env", "prod"}, {"team", "net"}}},
      {{"add-labels", "cf3pc1", "--labels", "team=core"}, {{"team", "core"}}},
      {{"remove-labels", "cf3pc1", "--labels", "team,zone"}, {}},
  };
  Connection(R"pb(id: "cf3pc1"
                  labels { key: "team" value: "net" })pb");
  cic::UpdatePrivateConnectionMetadata md;
  md.set_private_connection_id("cf3pc1");
  cic::PrivateConnection updated;
  updated.set_id("cf3pc1");
  Operation(Pc("Update"), md, &updated);
  for (const Case& c : cases) {
    fake_.ClearCalls();
    std::vector<std::string> args = {"cic", "private-connection"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Outcome r = Tq(args);
    ASSERT_EQ(r.code, 0) << r.err;
    auto requests = Requests<cic::UpdatePrivateConnectionRequest>(Pc("Update"));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(Paths(requests[0].update_mask()), std::vector<std::string>{"labels"});
    std::map<std::string, std::string> got(requests[0].labels().begin(),
                                           requests[0].labels().end());
    EXPECT_EQ(got, c.want) << c.args[0] << " " << c.args.back();
    EXPECT_EQ(requests[0].name(), "");
  }
}

TEST_F(CicCustomE2ETest, LabelsAreRequiredBeforeAnyCall) {
  for (const std::string group : {"private-connection", "trunk-connection"}) {
    for (const std::string verb : {"add-labels", "remove-labels"}) {
      Outcome r = Tq({"cic", group, verb, "nowhere"});
      EXPECT_EQ(r.code, 1);
      EXPECT_NE(r.err.find("--labels flag is required"), std::string::npos) << r.err;
    }
  }
  EXPECT_TRUE(fake_.Calls().empty() ||
              fake_.Calls(Pc("Get")).empty() && fake_.Calls(Tc("Get")).empty());
}

TEST_F(CicCustomE2ETest, ANameIsLookedUpWhenTheIdIsUnknown) {
  Script(Tc("Get"), Reply::Error(grpc::StatusCode::NOT_FOUND, "no such trunk"));
  Script(Tc("Get"), Reply::OkText(R"pb(id: "cf3tr9"
                                       labels { key: "a" value: "1" })pb"));
  Script(Tc("List"), Reply::OkText(R"pb(trunk_connections { id: "cf3tr9" name: "west" })pb"));
  cic::UpdateTrunkConnectionMetadata md;
  md.set_trunk_connection_id("cf3tr9");
  cic::TrunkConnection updated;
  updated.set_id("cf3tr9");
  Operation(Tc("Update"), md, &updated);
  Outcome r = Tq({"cic", "trunk-connection", "remove-labels", "west", "--labels", "a"});
  EXPECT_EQ(r.code, 0) << r.err;
  auto lists = Requests<cic::ListTrunkConnectionsRequest>(Tc("List"));
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(lists[0].folder_id(), "tf1folder");
  auto requests = Requests<cic::UpdateTrunkConnectionRequest>(Tc("Update"));
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].trunk_connection_id(), "cf3tr9");
  EXPECT_TRUE(requests[0].labels().empty());

  // Any other failure of the check is the command's.
  fake_.ClearScripts();
  Script(Tc("Get"), Reply::Error(grpc::StatusCode::PERMISSION_DENIED, "not yours"));
  Outcome denied = Tq({"cic", "trunk-connection", "update", "cf3tr1", "--new-name", "x"});
  EXPECT_EQ(denied.code, 1);
  EXPECT_NE(denied.err.find("calling Get: "), std::string::npos) << denied.err;
}

}  // namespace
}  // namespace tq::e2e
