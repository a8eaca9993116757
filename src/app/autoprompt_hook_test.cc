// The generated sets' id listers in the auto-prompt: a value typed for an id flag of a
// generated command lists the ids of the platform.
#include "app/autoprompt_hook.h"

#include <gtest/gtest.h>

#include <sstream>

#include "autoprompt/model.h"
#include "autoprompt/parser.h"
#include "autoprompt/suggesters/registry.h"
#include "autoprompt/suggesters/resourceid.h"
#include "commands/generated/set.h"
#include "commands/generated/tree.h"
#include "fakes/fakecloud/reply.h"
#include "framework/basic_dependencies.h"
#include "lib/clock/clock.h"
#include "lib/fs/mem_file_system.h"
#include "sdk/sdk_test_util.h"

namespace tq::app {
namespace {

using fakes::Reply;
namespace gen = commands::generated;

class GeneratedSuggestersTest : public sdk::testing::FakeCloudTest {
 protected:
  std::shared_ptr<sdk::Sdk> Sdk() {
    sdk::PrefixToEndpoint map;
    for (const char* prefix : {"tarvon.rozuz.cic.v1", "tarvon.rozuz.cloudrouter.v1",
                               "tarvon.rozuz.cloudrouter.v2"}) {
      map.Set(prefix, std::make_shared<sdk::EndpointParams>(
                          fake_.address(), std::vector{sdk::PlaintextOption()}));
    }
    return *sdk::Sdk::Build(
        Ctx(), {sdk::WithCredentials(sdk::NoCredentials()), sdk::WithPlaintext(),
                sdk::WithEndpointsResolver(std::make_shared<sdk::PrefixEndpointsResolver>(map))});
  }

  // The rows the composer offers for `line` (cursor at its end) over the groups of a set.
  std::vector<autoprompt::Suggestion> Rows(const std::string& service, const std::string& version,
                                           const std::string& line, const std::string& folder) {
    auto root = std::make_shared<framework::Command>();
    root->use = "tq";
    root->deps = &deps_;
    const framework::CommandPtr tree = gen::SetCommand(*gen::FindSet(service, version));
    root->sub_commands = tree->sub_commands;
    std::shared_ptr<cli::Command> parser = root->ParserCommand(framework::Context::Background());
    autoprompt::Cursor cursor =
        autoprompt::ParseAt(line, static_cast<int>(line.size()), parser.get());
    autoprompt::ValueInputs in;
    in.registry = std::make_shared<autoprompt::suggesters::Registry>();
    in.has_deps = true;
    in.sdk = Sdk();
    in.scope = autoprompt::Scope{"", folder, ""};
    auto [rows, info] = autoprompt::ValueSuggestionsWithDebug(in, cursor);
    info_ = info;
    return rows;
  }

  std::ostringstream out_;
  lib::fs::MemFileSystem fs_;
  lib::clock::RealClock clock_;
  framework::BasicDependencies deps_{out_, out_, fs_, clock_};
  std::string info_;
};

TEST_F(GeneratedSuggestersTest, IdFlagListsTheIdsOfTheFolder) {
  RegisterGeneratedSuggesters();
  RegisterGeneratedSuggesters();  // once
  ASSERT_TRUE(fake_.Script("tarvon.rozuz.cic.v1.PrivateConnectionService.List",
                           Reply::OkText(R"pb(
                             private_connections { id: "cf3pc1" name: "edge-a" status: ACTIVE }
                             private_connections { id: "cf3pc2" name: "edge-b" }
                             private_connections { id: "zz9pc3" }
                           )pb")));
  auto rows = Rows("cic", "v1", "private-connection get --id cf3", "tf1folder");
  ASSERT_EQ(rows.size(), 2u) << info_;
  EXPECT_EQ(rows[0].insert, "cf3pc1");
  EXPECT_EQ(rows[0].description, "edge-a  ACTIVE");
  EXPECT_EQ(rows[1].insert, "cf3pc2");
  EXPECT_EQ(rows[1].description, "edge-b  STATUS_UNSPECIFIED");
  auto calls = fake_.Calls("tarvon.rozuz.cic.v1.PrivateConnectionService.List");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].request()->DebugString(), "folder_id: \"tf1folder\"\npage_size: 200\n");
}

TEST_F(GeneratedSuggestersTest, LaterSetKeepsTheSharedKey) {
  RegisterGeneratedSuggesters();
  // Both cloud-router versions list routing instances under one key: the v2 lister serves
  // the id flags of both trees.
  ASSERT_TRUE(fake_.Script("tarvon.rozuz.cloudrouter.v2.RoutingInstanceService.List",
                           Reply::OkText(R"pb(
                             routing_instances { id: "ri1" name: "core" status: ACTIVE }
                           )pb")));
  auto rows = Rows("cloudrouter", "v1", "routing-instance delete --id ", "tf1folder");
  ASSERT_EQ(rows.size(), 1u) << info_;
  EXPECT_EQ(rows[0].insert, "ri1");
  EXPECT_EQ(rows[0].description, "core  ACTIVE");
  EXPECT_TRUE(fake_.Calls("tarvon.rozuz.cloudrouter.v1.RoutingInstanceService.List").empty());

  // Without a folder a failed list gives the scope hint.
  ASSERT_TRUE(fake_.Script("tarvon.rozuz.cloudrouter.v2.PeeringService.List",
                           Reply::Error(grpc::StatusCode::INVALID_ARGUMENT, "folder_id")));
  auto hint = Rows("cloudrouter", "v2", "peering get --id ", "");
  ASSERT_EQ(hint.size(), 1u) << info_;
  EXPECT_TRUE(hint[0].hint);
  EXPECT_EQ(hint[0].display, "<set --folder-id to see live results>");
}

}  // namespace
}  // namespace tq::app
