// instance update, add/remove-metadata, add/remove-labels, move and relocate against the fake
// platform: the request each sends, its update mask, and the refusals before anything is sent.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "commands/compute/instance/command.h"
#include "commands/compute/instance/instance_test_util.h"
#include "tarvon/rozuz/compute/v1/disk.pb.h"
#include "tarvon/rozuz/compute/v1/disk_service.pb.h"
#include "tarvon/rozuz/compute/v1/placement_group_service.pb.h"
#include "tarvon/rozuz/iam/v1/service_account_service.pb.h"
#include "tarvon/rozuz/resourcemanager/v1/folder_service.pb.h"

namespace tq::commands::compute::instance {
namespace {

using fakes::Reply;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::Pair;
using ::testing::UnorderedElementsAre;
using namespace testing;  // NOLINT

std::vector<std::string> Paths(const google::protobuf::FieldMask& mask) {
  return {mask.paths().begin(), mask.paths().end()};
}

class InstanceChangeTest : public kit::testing::CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    ScriptOperations();
  }
  void ScriptOperations() {
    v1::Instance updated = NewInstance("i1");
    ASSERT_TRUE(fake_.Script(kUpdate, DoneOperation(updated, v1::UpdateInstanceMetadata())));
    ASSERT_TRUE(fake_.Script(kUpdateMetadata,
                             DoneOperation(updated, v1::UpdateInstanceMetadataMetadata())));
  }
  kit::testing::RunOutcome Instance(std::vector<std::string> args) {
    args.insert(args.begin(), "instance");
    return Run(Command(), args);
  }
  std::vector<v1::UpdateInstanceRequest> Updates() {
    return Requests<v1::UpdateInstanceRequest>(kUpdate);
  }
  void ScriptCurrent(const v1::Instance& instance) {
    ASSERT_TRUE(fake_.Script(kGet, Reply::Ok(instance)));
  }
};

TEST_F(InstanceChangeTest, UpdateMasks) {
  struct Case {
    std::string name;
    std::vector<std::string> flags;
    std::vector<std::string> mask;
  };
  const std::vector<Case> cases = {
      {"new name and labels, sorted", {"--new-name", "b", "--labels", "k=v"}, {"labels", "name"}},
      {"platform twice gives one path",
       {"--platform", "p1", "--platform-id", "p2"},
       {"platform_id"}},
      {"empty description still counts", {"--description="}, {"description"}},
      {"preemptible false counts", {"--preemptible=false"}, {"scheduling_policy.preemptible"}},
      {"metadata options alone",
       {"--metadata-options", "gce-http-token=disabled"},
       {"metadata_options.gce_http_token"}},
      {"metadata options all empty", {"--metadata-options", "gce-http-endpoint="}, {}},
      {"all four resources, then options",
       {"--memory", "8", "--cores", "2", "--core-fraction", "20", "--gpus", "0",
        "--metadata-options", "aws-v1-http-token=enabled", "--labels", "a=b"},
       {"labels", "resources_spec", "metadata_options.aws_v1_http_token"}},
      {"no host affinity rules",
       {"--no-host-affinity-rules"},
       {"placement_policy.host_affinity_rules"}},
      {"maintenance",
       {"--maintenance-policy", "Migrate", "--maintenance-grace-period", "90s"},
       {"maintenance_grace_period", "maintenance_policy"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake_.ClearCalls();
    std::vector<std::string> args = {"update", "--id", "i1"};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    auto out = Instance(args);
    ASSERT_FALSE(out.error) << out.error;
    auto updates = Updates();
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_TRUE(updates[0].has_update_mask());
    EXPECT_EQ(Paths(updates[0].update_mask()), c.mask);
    EXPECT_TRUE(fake_.Calls(kGet).empty());
  }
}

TEST_F(InstanceChangeTest, UpdateRequestFields) {
  auto out = Instance({"update",
                       "--id",
                       "i1",
                       "--memory",
                       "8",
                       "--cores",
                       "2",
                       "--core-fraction",
                       "20",
                       "--gpus",
                       "1",
                       "--description",
                       "d",
                       "--preemptible",
                       "--network-settings",
                       "type=Software_Accelerated",
                       "--serial-port-settings",
                       "ssh-authorization=os-login",
                       "--maintenance-policy",
                       "restart",
                       "--maintenance-grace-period",
                       "1m30s",
                       "--metadata-options",
                       "gce-http-token=disabled"});
  ASSERT_FALSE(out.error) << out.error;
  auto updates = Updates();
  ASSERT_EQ(updates.size(), 1u);
  const auto& r = updates[0];
  EXPECT_EQ(r.instance_id(), "i1");
  EXPECT_EQ(r.resources_spec().memory(), int64_t{8} << 30);
  EXPECT_EQ(r.resources_spec().cores(), 2);
  EXPECT_EQ(r.resources_spec().core_fraction(), 20);
  EXPECT_EQ(r.resources_spec().gpus(), 1);
  EXPECT_EQ(r.description(), "d");
  EXPECT_TRUE(r.scheduling_policy().preemptible());
  EXPECT_EQ(r.network_settings().type(), v1::NetworkSettings::SOFTWARE_ACCELERATED);
  EXPECT_EQ(r.serial_port_settings().ssh_authorization(), v1::SerialPortSettings::OS_LOGIN);
  EXPECT_EQ(r.maintenance_policy(), v1::RESTART);
  EXPECT_EQ(r.maintenance_grace_period().seconds(), 90);
  EXPECT_EQ(r.metadata_options().gce_http_token(), v1::DISABLED);
  EXPECT_EQ(r.metadata_options().gce_http_endpoint(), v1::METADATA_OPTION_UNSPECIFIED);
  EXPECT_TRUE(r.has_placement_policy());
  EXPECT_TRUE(fake_.Calls(kGet).empty());
  // The updated instance is the result.
  EXPECT_EQ(Items<v1::Instance>(out.result()).at(0).id(), "i1");
}

TEST_F(InstanceChangeTest, UpdatePartialResourcesKeepTheRest) {
  v1::Instance current = NewInstance("i1");
  current.mutable_resources()->set_memory(int64_t{4} << 30);
  current.mutable_resources()->set_cores(2);
  current.mutable_resources()->set_core_fraction(50);
  current.mutable_resources()->set_gpus(1);
  ScriptCurrent(current);
  auto out = Instance({"update", "--id", "i1", "--cores", "4"});
  ASSERT_FALSE(out.error) << out.error;
  auto r = Updates().at(0);
  EXPECT_THAT(Paths(r.update_mask()), ElementsAre("resources_spec"));
  EXPECT_EQ(r.resources_spec().cores(), 4);
  EXPECT_EQ(r.resources_spec().memory(), int64_t{4} << 30);
  EXPECT_EQ(r.resources_spec().core_fraction(), 50);
  EXPECT_EQ(r.resources_spec().gpus(), 1);
}

TEST_F(InstanceChangeTest, UpdateHostAffinityRules) {
  auto out = Instance({"update", "--id", "i1", "--host-group-id", "hg1", "--host-id", "h1"});
  ASSERT_FALSE(out.error) << out.error;
  auto rules = Updates().at(0).placement_policy().host_affinity_rules();
  ASSERT_EQ(rules.size(), 2);
  EXPECT_EQ(rules[0].key(), "tq.hostGroupId");
  EXPECT_EQ(rules[0].op(), v1::PlacementPolicy::HostAffinityRule::IN);
  EXPECT_THAT(rules[0].values(), ElementsAre("hg1"));
  EXPECT_EQ(rules[1].key(), "tq.hostId");
  EXPECT_THAT(rules[1].values(), ElementsAre("h1"));
}

TEST_F(InstanceChangeTest, UpdateRefusalsSendNothing) {
  struct Case {
    std::string name;
    std::vector<std::string> flags;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"nothing to change", {}, "no fields to update"},
      {"partition without group",
       {"--placement-group-partition", "2"},
       "empty placement-group-id or placement-group-name cannot be used with "
       "--placement-group-partition"},
      {"rules with no-rules",
       {"--host-group-id", "hg1", "--host-id", "h1", "--no-host-affinity-rules"},
       "--host-group-id, --host-group-name, --host-id are incompatible with "
       "--no-host-affinity-rules"},
      {"empty host id", {"--host-id="}, "empty host-id"},
      {"empty host group name", {"--host-group-name="}, "empty host-group-id or host-group-name"},
      {"missing metadata file",
       {"--metadata-from-file", "k=/nope"},
       "unable to read file '/nope': "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake_.ClearCalls();
    std::vector<std::string> args = {"update", "--id", "i1"};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    auto out = Instance(args);
    EXPECT_THAT(ErrorText(out.error), HasSubstr(c.error));
    EXPECT_TRUE(Updates().empty());
  }
}

TEST_F(InstanceChangeTest, UpdateBadEnumIsRefusedByTheParser) {
  auto out = Instance({"update", "--id", "i1", "--network-settings", "type=fast"});
  EXPECT_THAT(out.error.Text(), HasSubstr("Unexpected enum value, possible values:"));
  EXPECT_TRUE(Updates().empty());
}

TEST_F(InstanceChangeTest, UpdateResolvesNamesInTheFolder) {
  v1::ListPlacementGroupsResponse groups;
  auto* g = groups.add_placement_groups();
  g->set_id("pg7");
  g->set_name("spread");
  ASSERT_TRUE(
      fake_.Script("tarvon.rozuz.compute.v1.PlacementGroupService.List", Reply::Ok(groups)));
  tarvon::rozuz::iam::v1::ListServiceAccountsResponse accounts;
  auto* sa = accounts.add_service_accounts();
  sa->set_id("sa5");
  sa->set_name("robot");
  ASSERT_TRUE(fake_.Script("tarvon.rozuz.iam.v1.ServiceAccountService.List", Reply::Ok(accounts)));
  auto out = Instance({"update", "--id", "i1", "--placement-group-id", "ignored",
                       "--placement-group-name", "spread", "--placement-group-partition", "3",
                       "--service-account-id", "ignored", "--service-account-name", "robot"});
  ASSERT_FALSE(out.error) << out.error;
  auto r = Updates().at(0);
  EXPECT_EQ(r.placement_policy().placement_group_id(), "pg7");
  EXPECT_EQ(r.placement_policy().placement_group_partition(), 3);
  EXPECT_EQ(r.service_account_id(), "sa5");
  EXPECT_THAT(Paths(r.update_mask()),
              ElementsAre("placement_policy.placement_group_id",
                          "placement_policy.placement_group_partition", "service_account_id"));
  auto lists = Requests<v1::ListPlacementGroupsRequest>(
      "tarvon.rozuz.compute.v1.PlacementGroupService.List");
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(lists[0].folder_id(), "folder1");
}

TEST_F(InstanceChangeTest, MetadataFromFileWinsAndExpandsVariables) {
  ASSERT_FALSE(fs_.MkdirAll("/tmp", 0700));
  ASSERT_FALSE(fs_.WriteFile("/tmp/ud", "home=$HOME ${UNSET_VAR:-dflt} $$ ${NOPE}", 0600));
  deps_.env["HOME"] = "/home/u";
  auto out = Instance({"add-metadata", "--id", "i1", "--metadata", "user-data=inline,a=1",
                       "--metadata-from-file", "user-data=/tmp/ud"});
  ASSERT_FALSE(out.error) << out.error;
  auto sent = Requests<v1::UpdateInstanceMetadataRequest>(kUpdateMetadata);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].instance_id(), "i1");
  EXPECT_THAT(sent[0].upsert(),
              UnorderedElementsAre(Pair("a", "1"), Pair("user-data", "home=/home/u dflt $ ")));
}

TEST_F(InstanceChangeTest, MetadataFileThatCannotBeReadSendsNothing) {
  auto out = Instance({"add-metadata", "--id", "i1", "--metadata-from-file", "k=/missing"});
  EXPECT_THAT(ErrorText(out.error), HasSubstr("unable to read file '/missing': "));
  EXPECT_TRUE(fake_.Calls(kUpdateMetadata).empty());
}

TEST_F(InstanceChangeTest, RemoveMetadata) {
  auto keys = Instance({"remove-metadata", "--id", "i1", "--keys", "a,b", "--keys", "c"});
  ASSERT_FALSE(keys.error) << keys.error;
  auto sent = Requests<v1::UpdateInstanceMetadataRequest>(kUpdateMetadata);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_THAT(sent[0].delete_(), ElementsAre("a", "b", "c"));
  EXPECT_TRUE(sent[0].upsert().empty());

  fake_.ClearCalls();
  auto all = Instance({"remove-metadata", "--id", "i1", "--all", "--keys", "a"});
  ASSERT_FALSE(all.error) << all.error;
  EXPECT_TRUE(fake_.Calls(kUpdateMetadata).empty());
  auto updates = Updates();
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_THAT(Paths(updates[0].update_mask()), ElementsAre("metadata"));
  EXPECT_TRUE(updates[0].metadata().empty());
}

TEST_F(InstanceChangeTest, Labels) {
  struct Case {
    std::string name;
    std::vector<std::string> args;
    std::map<std::string, std::string> current;
    std::map<std::string, std::string> sent;
  };
  const std::vector<Case> cases = {
      {"add over existing",
       {"add-labels", "--labels", "a=1"},
       {{"a", "0"}, {"b", "2"}},
       {{"a", "1"}, {"b", "2"}}},
      {"add to none", {"add-labels", "--labels", "a=1"}, {}, {{"a", "1"}}},
      {"remove absent key", {"remove-labels", "--labels", "zz"}, {{"a", "0"}}, {{"a", "0"}}},
      {"remove keys",
       {"remove-labels", "--labels", "a,b"},
       {{"a", "0"}, {"b", "1"}, {"c", "2"}},
       {{"c", "2"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake_.ClearCalls();
    v1::Instance current = NewInstance("i1");
    current.mutable_labels()->insert(c.current.begin(), c.current.end());
    fake_.ClearScripts();
    ScriptOperations();
    ScriptCurrent(current);
    std::vector<std::string> args = c.args;
    args.push_back("--id=i1");
    auto out = Instance(args);
    ASSERT_FALSE(out.error) << out.error;
    auto updates = Updates();
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_THAT(Paths(updates[0].update_mask()), ElementsAre("labels"));
    std::map<std::string, std::string> sent(updates[0].labels().begin(), updates[0].labels().end());
    EXPECT_EQ(sent, c.sent);
  }
}

TEST_F(InstanceChangeTest, LabelsFlagIsRequiredBeforeAnyRequest) {
  for (const char* verb : {"add-labels", "remove-labels"}) {
    auto out = Instance({verb, "i1"});
    EXPECT_EQ(ErrorText(out.error), "--labels flag is required");
  }
  EXPECT_TRUE(fake_.Calls(kGet).empty());
  EXPECT_TRUE(fake_.Calls(kList).empty());
}

TEST_F(InstanceChangeTest, MoveResolvesTheFolderInTheCloud) {
  const std::string move = "tarvon.rozuz.compute.v1.InstanceService.Move";
  ASSERT_TRUE(fake_.Script(move, DoneOperation(NewInstance("i1"), v1::MoveInstanceMetadata())));
  tarvon::rozuz::resourcemanager::v1::ListFoldersResponse folders;
  auto* f = folders.add_folders();
  f->set_id("f9");
  f->set_name("prod");
  ASSERT_TRUE(
      fake_.Script("tarvon.rozuz.resourcemanager.v1.FolderService.List", Reply::Ok(folders)));
  deps_.profile.rozuz_id = "cloud1";
  auto out = Instance(
      {"move", "--id", "i1", "--destination-folder-id", "fX", "--destination-folder-name", "prod"});
  ASSERT_FALSE(out.error) << out.error;
  auto sent = Requests<v1::MoveInstanceRequest>(move);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].destination_folder_id(), "f9");
  auto lists = Requests<tarvon::rozuz::resourcemanager::v1::ListFoldersRequest>(
      "tarvon.rozuz.resourcemanager.v1.FolderService.List");
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(lists[0].rozuz_id(), "cloud1");

  fake_.ClearCalls();
  ASSERT_FALSE(Instance({"move", "--id", "i1", "--destination-folder-id", "fX"}).error);
  EXPECT_EQ(Requests<v1::MoveInstanceRequest>(move).at(0).destination_folder_id(), "fX");
}

TEST_F(InstanceChangeTest, RelocatePlacements) {
  const std::string relocate = "tarvon.rozuz.compute.v1.InstanceService.Relocate";
  ASSERT_TRUE(
      fake_.Script(relocate, DoneOperation(NewInstance("i1"), v1::RelocateInstanceMetadata())));
  v1::ListDisksResponse disks;
  auto* d = disks.add_disks();
  d->set_id("d5");
  d->set_name("data");
  ASSERT_TRUE(fake_.Script("tarvon.rozuz.compute.v1.DiskService.List", Reply::Ok(disks)));

  auto plain = Instance({"relocate", "--id", "i1", "--destination-zone-id", "z2",
                         "--boot-disk-placement-group-partition", "4"});
  ASSERT_FALSE(plain.error) << plain.error;
  auto r = Requests<v1::RelocateInstanceRequest>(relocate).at(0);
  EXPECT_EQ(r.destination_zone_id(), "z2");
  EXPECT_FALSE(r.has_boot_disk_placement());
  EXPECT_TRUE(r.network_interface_specs().empty());
  EXPECT_TRUE(r.secondary_disk_placements().empty());

  fake_.ClearCalls();
  auto placed =
      Instance({"relocate", "--id", "i1", "--boot-disk-placement-group-id", "g1",
                "--boot-disk-placement-group-partition", "4", "--secondary-disk-placement",
                "disk-id=d1", "--secondary-disk-placement",
                "disk-name=data,disk-placement-group-id=g2,disk-placement-group-partition=2"});
  ASSERT_FALSE(placed.error) << placed.error;
  r = Requests<v1::RelocateInstanceRequest>(relocate).at(0);
  EXPECT_EQ(r.boot_disk_placement().placement_group_id(), "g1");
  EXPECT_EQ(r.boot_disk_placement().placement_group_partition(), 4);
  ASSERT_EQ(r.secondary_disk_placements().size(), 2);
  EXPECT_EQ(r.secondary_disk_placements(0).disk_id(), "d1");
  EXPECT_FALSE(r.secondary_disk_placements(0).has_disk_placement_policy());
  EXPECT_EQ(r.secondary_disk_placements(1).disk_id(), "d5");
  EXPECT_EQ(r.secondary_disk_placements(1).disk_placement_policy().placement_group_id(), "g2");
  EXPECT_EQ(r.secondary_disk_placements(1).disk_placement_policy().placement_group_partition(), 2);
}

TEST_F(InstanceChangeTest, RelocateDiskNeedsExactlyOneOfIdAndName) {
  const std::string relocate = "tarvon.rozuz.compute.v1.InstanceService.Relocate";
  for (const char* value : {"disk-id=d1,disk-name=x", "disk-placement-group-id=g"}) {
    SCOPED_TRACE(value);
    auto out = Instance({"relocate", "--id", "i1", "--secondary-disk-placement", value});
    EXPECT_EQ(ErrorText(out.error), "exactly one of 'disk-name' or 'disk-id' should be set");
  }
  EXPECT_TRUE(fake_.Calls(relocate).empty());
}

}  // namespace
}  // namespace tq::commands::compute::instance
