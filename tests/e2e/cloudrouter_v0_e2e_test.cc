// The older-style routing-instance tree of the built tq against a fake platform in this process:
// its table, network values, update masks, deletion of several instances and the checks made
// before any call.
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
#include "tarvon/rozuz/cloudrouter/v1/routing_instance_service.pb.h"

namespace tq::e2e {
namespace {

namespace fs = std::filesystem;
namespace cr = tarvon::rozuz::cloudrouter::v1;
using fakes::Reply;
using ::testing::HasSubstr;

std::string M(const char* method) {
  return std::string("tarvon.rozuz.cloudrouter.v1.RoutingInstanceService.") + method;
}

cr::RoutingInstance Instance(const std::string& id, const std::string& name) {
  cr::RoutingInstance ri;
  ri.set_id(id);
  ri.set_name(name);
  ri.set_status(cr::RoutingInstance::ACTIVE);
  return ri;
}

Reply Done(const google::protobuf::MessageLite& response,
           const google::protobuf::MessageLite& metadata) {
  fakes::OperationPlan plan;
  *plan.operation.mutable_metadata() = fakes::PackAny(metadata);
  *plan.operation.mutable_response() = fakes::PackAny(response);
  plan.done_at_once = true;
  return Reply::Operation(plan);
}

class RouterV0E2ETest : public ::testing::Test {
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
    args.insert(args.begin(), {TQ_BIN, "--plaintext", "cloudrouter", "v0", "routing-instance"});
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

TEST_F(RouterV0E2ETest, ListPrintsOnePageAsATable) {
  cr::ListRoutingInstancesResponse page;
  *page.add_routing_instances() = Instance("ri1", "core");
  page.mutable_routing_instances(0)->add_cic_private_connection_info()
      ->set_cic_private_connection_id("pc1");
  page.mutable_routing_instances(0)->add_cic_private_connection_info()
      ->set_cic_private_connection_id("pc2");
  page.set_next_page_token("p2");
  Script(M("List"), Reply::Ok(page));
  Outcome r = Tq({"list", "--limit", "5"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out,
            "+-----+------+--------+-----------------------+\n"
            "| ID  | NAME | STATUS | PRIVATE CONNECTION ID |\n"
            "+-----+------+--------+-----------------------+\n"
            "| ri1 | core | ACTIVE | pc1, pc2              |\n"
            "+-----+------+--------+-----------------------+\n\n");
  auto sent = Requests<cr::ListRoutingInstancesRequest>(M("List"));
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].page_size(), 5);
  EXPECT_EQ(sent[0].folder_id(), "tf1folder");
}

TEST_F(RouterV0E2ETest, UpsertPrefixesTakesOneNetworkWithItsZones) {
  Script(M("UpsertPrefixes"), Done(Instance("ri1", "core"), cr::UpdateRoutingInstanceMetadata()));
  Outcome r = Tq({"upsert-prefixes", "--id", "ri1", "--vpc-net",
                  "id=net1,zone=za,ipv4-prefixes=[10.0.0.0/24,10.0.1.0/24]", "--vpc-net",
                  "id=net1,zone=zb,ipv4-prefixes=[10.1.0.0/24]"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("id: ri1"));
  auto sent = Requests<cr::UpsertPrefixesRequest>(M("UpsertPrefixes"));
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].vpc_network_id(), "net1");
  ASSERT_EQ(sent[0].vpc_az_info_prefixes_size(), 2);
  EXPECT_EQ(sent[0].vpc_az_info_prefixes(0).prefixes_size(), 2);
  EXPECT_EQ(sent[0].vpc_az_info_prefixes(1).az_id(), "zb");

  struct Case {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{"remove-prefixes", "--id", "ri1", "--vpc-net", "id=a,zone=z,ipv4-prefixes=[x]",
        "--vpc-net", "id=b,zone=z,ipv4-prefixes=[y]"},
       "flag --vpc-net - only single VPC network should be updated"},
      {{"upsert-prefixes", "--id", "ri1"}, "flag --vpc-net is missing"},
      {{"update-networks", "--id", "ri1"},
       "At least one of --add-vpc-net, --update-vpc-net, or --delete-vpc-net-id flags must be "
       "specified"},
      {{"update", "--id", "ri1"}, "no fields to update"},
      {{"create", "x", "--name", "y"}, "positional argument can not be used with flag '--name'"},
      {{"add-labels", "--id", "ri1"}, "--labels flag is required"},
      {{"move", "--id", "ri1"},
       "either --destination-folder-id or --destination-folder-name are required"},
      {{"get", "ri1", "--id", "ri2"},
       "positional argument 'routing-instance' cannot be used together with --id or --name flags"},
  };
  for (const Case& c : cases) {
    Outcome refused = Tq(c.args);
    EXPECT_NE(refused.code, 0) << c.error;
    EXPECT_THAT(refused.err, HasSubstr(c.error));
  }
  // None of them reached the service.
  EXPECT_EQ(fake_.Calls(M("UpsertPrefixes")).size(), 1u);
  EXPECT_TRUE(fake_.Calls(M("RemovePrefixes")).empty());
  EXPECT_TRUE(fake_.Calls(M("Update")).empty());
  EXPECT_TRUE(fake_.Calls(M("Get")).empty());
}

TEST_F(RouterV0E2ETest, UpdateMaskNamesTheGivenFlagsSorted) {
  Script(M("Update"), Done(Instance("ri1", "edge"), cr::UpdateRoutingInstanceMetadata()));
  Outcome r = Tq({"update", "--id", "ri1", "--new-name", "edge", "--labels", "a=b"});
  ASSERT_EQ(r.code, 0) << r.err;
  auto sent = Requests<cr::UpdateRoutingInstanceRequest>(M("Update"));
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_THAT(std::vector<std::string>(sent[0].update_mask().paths().begin(),
                                       sent[0].update_mask().paths().end()),
              ::testing::ElementsAre("labels", "name"));
  EXPECT_EQ(sent[0].name(), "edge");
}

TEST_F(RouterV0E2ETest, DeleteOfSeveralUnderAsyncPrintsTheOperations) {
  for (const char* id : {"ri1", "ri2"}) {
    Script(M("Get"), Reply::Ok(Instance(id, std::string("n-") + id)));
    Script(M("List"), Reply::OkText(""));
    Script(M("Delete"), Done(google::protobuf::Empty(), cr::DeleteRoutingInstanceMetadata()));
  }
  Outcome r = Tq({"delete", "ri1", "ri2", "--async"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_THAT(r.err, HasSubstr("'ri1' is deleting\n'ri2' is deleting\n"));
  EXPECT_THAT(r.out, HasSubstr("| CREATED AT | CREATED BY | MODIFIED AT | STATUS | DESCRIPTION |"));

  // Awaited: the empty response prints nothing.
  Script(M("Delete"), Done(google::protobuf::Empty(), cr::DeleteRoutingInstanceMetadata()));
  r = Tq({"delete", "--id", "ri3"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_THAT(r.err, ::testing::Not(HasSubstr("is deleting")));
}

}  // namespace
}  // namespace tq::e2e
