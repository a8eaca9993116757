// The standard verb runners over another family than instances: a placement-group group built
// from ResourceSpec alone.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <google/protobuf/empty.pb.h>

#include "cli/args.h"
#include "commands/kit/command_test_util.h"
#include "commands/kit/resource_verbs.h"
#include "fakes/fakecloud/reply.h"
#include "sdk/services/compute/compute.h"

namespace tq::commands::kit {
namespace {

using fakes::Reply;
using sdk::services::compute::PlacementGroupService;
namespace v1 = tarvon::rozuz::compute::v1;

constexpr char kGet[] = "tarvon.rozuz.compute.v1.PlacementGroupService.Get";
constexpr char kList[] = "tarvon.rozuz.compute.v1.PlacementGroupService.List";
constexpr char kUpdate[] = "tarvon.rozuz.compute.v1.PlacementGroupService.Update";

ResourceSpec Spec() {
  return {"placement-group", "Placement group id.", "Placement group name.",
          "placement_group_id", StandardLookup<PlacementGroupService>("placement_group_id")};
}

framework::CommandPtr Group() {
  using S = PlacementGroupService;
  return kit::Group("placement-group", {}, "",
                    {GetVerb<S>({.use = "get", .positional = Positional::kAny}, Spec()),
                     ListVerb<S>({.use = "list"}),
                     LabelsVerb<S>({.use = "add-labels"}, Spec(), false)});
}

v1::PlacementGroup NewGroup(const std::string& id, const std::string& name) {
  v1::PlacementGroup g;
  g.set_id(id);
  g.set_name(name);
  return g;
}

class ResourceVerbsTest : public kit::testing::CommandTest {};

TEST_F(ResourceVerbsTest, GetByNameResolvesInTheFolder) {
  v1::ListPlacementGroupsResponse page;
  *page.add_placement_groups() = NewGroup("pg1", "spread");
  ASSERT_TRUE(fake_.Script(kList, Reply::Ok(page)));
  ASSERT_TRUE(fake_.Script(kGet, Reply::Ok(NewGroup("pg1", "spread"))));
  auto out = Run(Group(), {"placement-group", "get", "--name", "spread"});
  ASSERT_FALSE(out.error) << out.error;
  EXPECT_EQ(out.result().kind(), output::Result::Kind::kMessage);
  auto lists = Requests<v1::ListPlacementGroupsRequest>(kList);
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(lists[0].folder_id(), "folder1");
  EXPECT_EQ(lists[0].filter(), "name = \"spread\"");
  auto gets = Requests<v1::GetPlacementGroupRequest>(kGet);
  ASSERT_EQ(gets.size(), 1u);
  EXPECT_EQ(gets[0].placement_group_id(), "pg1");
}

TEST_F(ResourceVerbsTest, ListSendsTheFolderEvenWhenEmpty) {
  deps_.profile.folder_id.clear();
  ASSERT_TRUE(fake_.Script(kList, Reply::Ok(v1::ListPlacementGroupsResponse())));
  auto out = Run(Group(), {"placement-group", "list"});
  ASSERT_FALSE(out.error) << out.error;
  EXPECT_TRUE(out.result().messages().empty());
  auto lists = Requests<v1::ListPlacementGroupsRequest>(kList);
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(lists[0].folder_id(), "");
  EXPECT_EQ(lists[0].page_size(), 1000);
}

TEST_F(ResourceVerbsTest, AddLabelsUpdatesWithTheLabelsMask) {
  v1::PlacementGroup current = NewGroup("pg1", "spread");
  (*current.mutable_labels())["a"] = "0";
  ASSERT_TRUE(fake_.Script(kGet, Reply::Ok(current)));
  fakes::OperationPlan plan;
  plan.operation.set_id("op1");
  *plan.operation.mutable_metadata() = fakes::PackAny(v1::UpdatePlacementGroupMetadata());
  *plan.operation.mutable_response() = fakes::PackAny(current);
  plan.done_at_once = true;
  ASSERT_TRUE(fake_.Script(kUpdate, Reply::Operation(plan)));
  auto out = Run(Group(), {"placement-group", "add-labels", "--id", "pg1", "--labels", "b=1"});
  ASSERT_FALSE(out.error) << out.error;
  auto updates = Requests<v1::UpdatePlacementGroupRequest>(kUpdate);
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_EQ(updates[0].placement_group_id(), "pg1");
  ASSERT_EQ(updates[0].update_mask().paths_size(), 1);
  EXPECT_EQ(updates[0].update_mask().paths(0), "labels");
  EXPECT_EQ(updates[0].labels().size(), 2u);
  EXPECT_EQ(updates[0].labels().at("b"), "1");
}

}  // namespace
}  // namespace tq::commands::kit
