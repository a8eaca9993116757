// The interconnect and cloud-router clients against the fake platform: every
// paged list pages through 2,500 items, every resolver finds a name and every
// operation is waited for to its typed response; the connection resolver
// escapes the name in its filter and reads every page before it decides.
#include <gtest/gtest.h>

#include "sdk/services/clients_test_util.h"

namespace tq::sdk::services {
namespace {

namespace pb = google::protobuf;
using acceptance::ClientsTest;
using acceptance::GetInt;
using acceptance::GetString;
using acceptance::ListPage;
using acceptance::Method;
using fakes::Reply;

TEST_F(ClientsTest, Cic) {
  Counts n = Accept<cic::Services>();
  EXPECT_EQ(n.services, 6);
  EXPECT_EQ(n.resolvers, 3);
  EXPECT_EQ(n.single_page, 0);
  EXPECT_EQ(n.operations, 12);
  EXPECT_EQ(n.paged, 11);
}

TEST_F(ClientsTest, CloudRouter) {
  Counts n = Accept<cloudrouter::Services>();
  EXPECT_EQ(n.services, 2);
  EXPECT_EQ(n.resolvers, 1);
  EXPECT_EQ(n.operations, 13);
  EXPECT_EQ(n.paged, 3);
}

TEST_F(ClientsTest, CloudRouterV2) {
  Counts n = Accept<cloudrouter::v2::Services>();
  EXPECT_EQ(n.services, 2);
  EXPECT_EQ(n.resolvers, 2);
  EXPECT_EQ(n.operations, 8);
  EXPECT_EQ(n.paged, 5);
}

// The operations whose metadata names no single resource carry no resource id.
static_assert(cic::TrunkConnectionTicketService::Create::kResourceIdField.empty());
static_assert(cic::TrunkConnectionTicketService::Revoke::kResourceIdField.empty());
static_assert(cloudrouter::ZonalShiftService::DisableRoutingInstances::kResourceIdField.empty());
static_assert(cloudrouter::ZonalShiftService::EnableRoutingInstances::kResourceIdField.empty());
static_assert(cloudrouter::RoutingInstanceService::MovePrefix::kResourceIdField ==
              "routing_instance_id");

// A name with a quote and a backslash goes into the filter escaped; the match
// on the second page is found only after the first page, which holds names
// that merely look alike.
TEST_F(ClientsTest, ConnectionResolverEscapesAndReadsEveryPage) {
  const std::string method = "tarvon.rozuz.cic.v1.PrivateConnectionService.List";
  const pb::MethodDescriptor* m = Method(method);
  ASSERT_NE(m, nullptr);
  const std::string name = "edge\"1\\x";
  ASSERT_TRUE(fake_.Script(
      method, Reply::Ok(*ListPage(m, {{"id-1", "Edge\"1\\x"}, {"id-2", "edge"}}, "p2"))));
  ASSERT_TRUE(fake_.Script(method, Reply::Ok(*ListPage(m, {{"id-3", name}}, ""))));
  cic::PrivateConnectionResolver resolver(name, cic::PrivateConnectionClient(sdk_),
                                          {resolvers::FolderID("f1")});
  ASSERT_FALSE(resolver.Run(Ctx()));
  EXPECT_EQ(resolver.ID(), "id-3");
  auto calls = fake_.Calls(method);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(GetString(*calls[0].request(), "filter"), "name = \"edge\\\"1\\\\x\"");
  EXPECT_EQ(GetString(*calls[0].request(), "folder_id"), "f1");
  EXPECT_EQ(GetInt(*calls[0].request(), "page_size"), 100);
  EXPECT_EQ(GetString(*calls[1].request(), "page_token"), "p2");
}

// Two routing instances of one name in the folder fail the resolver.
TEST_F(ClientsTest, RoutingInstanceResolverRefusesTwoMatches) {
  const std::string method = "tarvon.rozuz.cloudrouter.v1.RoutingInstanceService.List";
  ASSERT_TRUE(fake_.Script(
      method, Reply::Ok(*ListPage(Method(method), {{"r1", "edge"}, {"r2", "edge"}}, ""))));
  cloudrouter::RoutingInstanceResolver resolver("edge", cloudrouter::RoutingInstanceClient(sdk_),
                                                {resolvers::FolderID("f1")});
  auto err = resolver.Run(Ctx());
  ASSERT_TRUE(err);
  EXPECT_EQ(err.Text(),
            "multiple RoutingInstance items with name \"edge\" found in the folder \"f1\"");
}

}  // namespace
}  // namespace tq::sdk::services
