// The live suggester of generated groups against the fake platform.
#include "commands/generated/suggester.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "fakes/fakecloud/reply.h"
#include "sdk/sdk_test_util.h"

namespace tq::commands::generated {
namespace {

using fakes::Reply;

class SuggesterTest : public sdk::testing::FakeCloudTest {
 protected:
  std::shared_ptr<sdk::Sdk> Sdk() {
    sdk::PrefixToEndpoint map;
    map.Set("tarvon.rozuz.cic.v1", std::make_shared<sdk::EndpointParams>(
                                       fake_.address(), std::vector{sdk::PlaintextOption()}));
    return *sdk::Sdk::Build(
        Ctx(), {sdk::WithCredentials(sdk::NoCredentials()), sdk::WithPlaintext(),
                sdk::WithEndpointsResolver(std::make_shared<sdk::PrefixEndpointsResolver>(map))});
  }

  // The group of the set whose suggester has `key`.
  static int GroupOf(const std::string& key) {
    const cmdspec::CommandSet& spec = FindSet("cic", "v1")->spec();
    for (int g = 0; g < spec.group_size(); ++g) {
      if (spec.group(g).suggester().key() == key) return g;
    }
    return -1;
  }

  lib::errors::Result<std::vector<SuggestItem>> Suggest(const std::string& key,
                                                       const std::string& folder,
                                                       bool with_sdk = true) {
    std::shared_ptr<sdk::Sdk> sdk = with_sdk ? Sdk() : nullptr;
    return SuggestIds(*FindSet("cic", "v1"), GroupOf(key), sdk.get(), Ctx(), folder);
  }
};

TEST_F(SuggesterTest, ItemsCarryIdAndDescription) {
  ASSERT_TRUE(fake_.Script("tarvon.rozuz.cic.v1.PrivateConnectionService.List",
                           Reply::OkText(R"pb(
                             private_connections { id: "pc1" name: "edge" status: ACTIVE }
                             private_connections { id: "pc2" status: ACTIVE }
                           )pb")));
  auto items = Suggest("cic.private_connection", "tf1folder");
  ASSERT_TRUE(items.ok()) << items.error().Text();
  ASSERT_EQ(items->size(), 2u);
  EXPECT_EQ((*items)[0].insert, "pc1");
  EXPECT_EQ((*items)[0].display, "pc1");
  EXPECT_EQ((*items)[0].description, "edge  ACTIVE");
  EXPECT_EQ((*items)[1].description, "ACTIVE");
  auto calls = fake_.Calls("tarvon.rozuz.cic.v1.PrivateConnectionService.List");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_NE(calls[0].request()->DebugString().find("page_size: 200"), std::string::npos);
  EXPECT_NE(calls[0].request()->DebugString().find("folder_id: \"tf1folder\""), std::string::npos);
}

TEST_F(SuggesterTest, FailuresByScope) {
  for (const char* method : {"tarvon.rozuz.cic.v1.PrivateConnectionService.List",
                             "tarvon.rozuz.cic.v1.PartnerService.List"}) {
    ASSERT_TRUE(fake_.Script(method, Reply::Error(grpc::StatusCode::INVALID_ARGUMENT, "no")));
  }
  // A folder-scoped list without a folder: the hint alone.
  auto hint = Suggest("cic.private_connection", "");
  ASSERT_TRUE(hint.ok());
  ASSERT_EQ(hint->size(), 1u);
  EXPECT_TRUE((*hint)[0].hint);
  EXPECT_EQ((*hint)[0].insert, "");
  EXPECT_EQ((*hint)[0].display, "<set --folder-id to see live results>");
  EXPECT_EQ((*hint)[0].description, "scope required: --folder-id");
  // With a folder, and for catalogues without scope, the error itself.
  EXPECT_FALSE(Suggest("cic.private_connection", "tf1folder").ok());
  EXPECT_FALSE(Suggest("cic.partner", "").ok());
  // Without an SDK: nothing, no call.
  auto none = Suggest("cic.partner", "", false);
  ASSERT_TRUE(none.ok());
  EXPECT_TRUE(none->empty());
}

TEST_F(SuggesterTest, DescriptionRules) {
  ASSERT_TRUE(fake_.Script("tarvon.rozuz.cic.v1.PointOfPresenceService.List",
                           Reply::OkText(R"pb(point_of_presences { id: "pop1" name: "west" })pb")));
  ASSERT_TRUE(fake_.Script(
      "tarvon.rozuz.cic.v1.TrunkConnectionTicketService.List",
      Reply::OkText(R"pb(trunk_connection_tickets { id: "t1" status: STATUS_APPROVED })pb")));
  auto pops = Suggest("cic.point_of_presence", "");
  ASSERT_TRUE(pops.ok());
  EXPECT_EQ((*pops)[0].description, "west");
  auto tickets = Suggest("cic.trunk_connection_ticket", "tf1folder");
  ASSERT_TRUE(tickets.ok());
  EXPECT_EQ((*tickets)[0].description, "STATUS_APPROVED");
  // Every set's, in file order: the later of two registrations under one key is the one kept.
  std::vector<std::string> keys;
  for (const SuggesterRef& ref : AllSuggesters()) {
    if (ref.set == FindSet("cic", "v1") || ref.set->spec().service() == "cloudrouter") {
      keys.push_back(ref.key);
    }
  }
  EXPECT_EQ(keys, (std::vector<std::string>{
                      "cic.partner", "cic.point_of_presence", "cic.private_connection",
                      "cic.public_connection", "cic.trunk_connection",
                      "cic.trunk_connection_ticket", "cloudrouter.routing_instance",
                      "cloudrouter.peering", "cloudrouter.routing_instance"}));
  std::vector<SuggesterRef> refs = AllSuggesters();
  auto last = std::find_if(refs.rbegin(), refs.rend(), [](const SuggesterRef& r) {
    return r.key == "cloudrouter.routing_instance";
  });
  ASSERT_NE(last, refs.rend());
  EXPECT_EQ(last->set, FindSet("cloudrouter", "v2"));
}

}  // namespace
}  // namespace tq::commands::generated
