// Verb rows: flag rows and their values, checks before any call, the single-page list policy,
// related-resource pairs and resolution left to the run function.
#include "commands/kit/verb.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "commands/kit/command_test_util.h"
#include "commands/kit/resource_verbs.h"
#include "fakes/fakecloud/reply.h"
#include "google/protobuf/empty.pb.h"
#include "framework/clierrors.h"
#include "sdk/services/compute/compute.h"
#include "sdk/services/resourcemanager/resourcemanager.h"
#include "tarvon/rozuz/compute/v1/placement_group_service.pb.h"
#include "tarvon/rozuz/resourcemanager/v1/folder_service.pb.h"

namespace tq::commands::kit {
namespace {

using fakes::Reply;
using S = sdk::services::compute::PlacementGroupService;
namespace v1 = tarvon::rozuz::compute::v1;

constexpr char kGet[] = "tarvon.rozuz.compute.v1.PlacementGroupService.Get";
constexpr char kList[] = "tarvon.rozuz.compute.v1.PlacementGroupService.List";

ResourceSpec Spec() {
  return {"placement-group", "Placement group id.", "Placement group name.",
          "placement_group_id", StandardLookup<S>("placement_group_id")};
}

class VerbTest : public testing::CommandTest {
 protected:
  testing::RunOutcome RunVerb(Verb verb, const std::vector<std::string>& args) {
    std::vector<std::string> full = {"g", CommandName(verb.use)};
    full.insert(full.end(), args.begin(), args.end());
    return Run(Group("g", {}, "", {std::move(verb)}), full);
  }
  static std::string CommandName(const std::string& use) { return use.substr(0, use.find(' ')); }
  // The flags as the run function saw them.
  std::string seen_;
};

TEST_F(VerbTest, FlagRowsBindTheirDefaultsAndValues) {
  auto show = [this](Call& c) -> lib::errors::Result<framework::Value> {
    seen_ = std::to_string(c.flags.Bool("on")) + "|" + c.flags.String("text") + "|" +
            std::to_string(c.flags.Int("port")) + "|" + std::to_string(c.flags.Strings("keys").size()) +
            "|" + std::to_string(c.flags.Map("labels").size()) + "|" +
            std::to_string(c.flags.Changed("port")) + "|" +
            std::to_string(c.flags.Strings("nets").size());
    return framework::Value();
  };
  Verb verb{.use = "show",
            .flags = {{"on", FlagKind::kBool, "On."},
                      {"text", FlagKind::kString, "Text.", "dflt"},
                      {"port", FlagKind::kInt64, "Port.", "1"},
                      {"keys", FlagKind::kStrings, "Keys."},
                      {"labels", FlagKind::kMap, "Labels."},
                      {"nets", FlagKind::kStringArray, "Networks."}},
            .run = show};
  ASSERT_FALSE(RunVerb(verb, {}).error);
  EXPECT_EQ(seen_, "0|dflt|1|0|0|0|0");
  auto out = RunVerb(verb, {"--on", "--text", "t", "--port", "4", "--keys", "a,b", "--labels",
                            "x=1,y=2", "--nets", "id=n1,ipv4-prefixes=[a,b]", "--nets", "id=n2"});
  ASSERT_FALSE(out.error) << out.error;
  // A string-array flag keeps the commas of each occurrence.
  EXPECT_EQ(seen_, "1|t|4|2|2|1|2");
}

TEST_F(VerbTest, StringArrayKeepsEachOccurrenceWhole) {
  std::vector<std::string> seen;
  Verb verb{.use = "nets",
            .flags = {{"net", FlagKind::kStringArray, "Net."}, {"keys", FlagKind::kStrings, "K."}},
            .run = [&](Call& c) -> lib::errors::Result<framework::Value> {
              seen = c.flags.Strings("net");
              seen.push_back(std::to_string(c.flags.Strings("keys").size()));
              return framework::Value();
            }};
  auto out = RunVerb(verb, {"--net", "id=a,zone=z,p=[1,2]", "--net", "b", "--keys", "x,y"});
  ASSERT_FALSE(out.error) << out.error;
  EXPECT_EQ(seen, (std::vector<std::string>{"id=a,zone=z,p=[1,2]", "b", "2"}));
}

TEST_F(VerbTest, FlagsBindInTheRowsOrder) {
  auto names = [](Verb verb) {
    cli::FlagSet fs("t");
    fs.SetSortFlags(false);  // as the framework lists them
    EXPECT_TRUE(RunnerOf(std::move(verb))->BindFlags(fs, nullptr).ok());
    std::vector<std::string> out;
    for (const auto& flag : fs.OrderedFlags()) out.push_back(flag->name);
    return out;
  };
  Verb verb{.use = "set", .ref = Spec(), .async = true, .flags = {{"x", FlagKind::kString, "X."}}};
  EXPECT_EQ(names(verb), (std::vector<std::string>{"id", "name", "async", "x"}));
  verb.flags.push_back(AsyncRow());
  verb.lead_flags = {{"update-mask", FlagKind::kStrings, "Mask."}};
  EXPECT_EQ(names(verb), (std::vector<std::string>{"update-mask", "id", "name", "x", "async"}));
}

TEST_F(VerbTest, SizeEnumAndDurationRowsReadTheirValues) {
  auto show = [this](Call& c) -> lib::errors::Result<framework::Value> {
    const auto* grace = c.flags.Duration("grace");
    seen_ = std::to_string(c.flags.Bytes("memory")) + "|" +
            std::to_string(c.flags.Enum("policy")) + "|" +
            (grace ? std::to_string(grace->seconds()) : "none");
    return framework::Value();
  };
  Verb verb{.use = "size",
            .flags = {{"memory", FlagKind::kByteSize, "Memory.", "2147483648"},
                      EnumRow("policy", "tarvon.rozuz.compute.v1.MaintenancePolicy", "Policy."),
                      {"grace", FlagKind::kDuration, "Grace."}},
            .run = show};
  ASSERT_FALSE(RunVerb(verb, {}).error);
  EXPECT_EQ(seen_, "2147483648|0|none");
  // Bare sizes are in GB; the enum takes a value's name.
  auto out = RunVerb(verb, {"--memory", "4", "--policy", "migrate", "--grace", "90s"});
  ASSERT_FALSE(out.error) << out.error;
  EXPECT_EQ(seen_, "4294967296|2|90");
  EXPECT_TRUE(RunVerb(verb, {"--policy", "no-such-policy"}).error);
  EXPECT_TRUE(RunVerb(verb, {"--memory", "1.5GB"}).error);
}

TEST_F(VerbTest, ChecksRunBeforeTheResourceIsLookedUp) {
  Verb verb{.use = "touch",
            .ref = Spec(),
            .check = [](const Flags&) { return framework::Newf("--labels flag is required"); },
            .run = [](Call&) -> lib::errors::Result<framework::Value> { return framework::Value(); }};
  auto out = RunVerb(verb, {"pg1"});
  ASSERT_TRUE(out.error);
  EXPECT_THAT(out.error.Text(), ::testing::HasSubstr("--labels flag is required"));
  EXPECT_TRUE(fake_.Calls(kGet).empty());
  EXPECT_TRUE(fake_.Calls(kList).empty());
}

TEST_F(VerbTest, LateReferenceIsResolvedWhenTheRunAsks) {
  ASSERT_TRUE(fake_.Script(kGet, Reply::OkText("id: \"pg1\"")));
  std::vector<std::string> steps;
  Verb verb{.use = "touch",
            .ref = Spec(),
            .late_ref = true,
            .run = [&](Call& c) -> lib::errors::Result<framework::Value> {
              steps.push_back("before:" + std::to_string(fake_.Calls(kGet).size()));
              auto id = c.Resolve();
              if (!id.ok()) return id.error();
              steps.push_back("id:" + *id);
              return framework::Value();
            }};
  auto out = RunVerb(verb, {"--id", "pg1"});
  ASSERT_FALSE(out.error) << out.error;
  EXPECT_EQ(steps, (std::vector<std::string>{"before:0", "id:pg1"}));
}

TEST_F(VerbTest, SinglePageListSendsTheLimitAsPageSize) {
  v1::ListPlacementGroupsResponse page;
  page.add_placement_groups()->set_id("pg1");
  page.set_next_page_token("more");
  ASSERT_TRUE(fake_.Script(kList, Reply::Ok(page)));
  Verb verb = ListVerb<S>({.use = "list", .list = {.single_page = true}});
  auto out = RunVerb(verb, {"--limit", "7"});
  ASSERT_FALSE(out.error) << out.error;
  EXPECT_EQ(out.result().messages().size(), 1u);
  auto lists = Requests<v1::ListPlacementGroupsRequest>(kList);
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(lists[0].page_size(), 7);
  EXPECT_EQ(lists[0].folder_id(), "folder1");

  out = RunVerb(verb, {"--limit", "-1"});
  ASSERT_FALSE(out.error) << out.error;
  EXPECT_TRUE(out.result().messages().empty());
  EXPECT_EQ(Requests<v1::ListPlacementGroupsRequest>(kList).size(), 1u);
}

TEST_F(VerbTest, TakeListReadsPagesUpToTheLimit) {
  v1::ListPlacementGroupsResponse first;
  first.add_placement_groups()->set_id("pg1");
  first.set_next_page_token("p2");
  v1::ListPlacementGroupsResponse second;
  second.add_placement_groups()->set_id("pg2");
  ASSERT_TRUE(fake_.Script(kList, Reply::Ok(first)));
  ASSERT_TRUE(fake_.Script(kList, Reply::Ok(second)));
  auto out = RunVerb(ListVerb<S>({.use = "list"}), {});
  ASSERT_FALSE(out.error) << out.error;
  EXPECT_EQ(out.result().messages().size(), 2u);
  EXPECT_EQ(Requests<v1::ListPlacementGroupsRequest>(kList).size(), 2u);
}

TEST_F(VerbTest, RelatedPairTakesTheIdOrResolvesTheName) {
  using Folders = sdk::services::resourcemanager::FolderService;
  const std::string list = "tarvon.rozuz.resourcemanager.v1.FolderService.List";
  tarvon::rozuz::resourcemanager::v1::ListFoldersResponse found;
  found.add_folders()->set_id("f9");
  found.mutable_folders(0)->set_name("prod");
  ASSERT_TRUE(fake_.Script(list, Reply::Ok(found)));
  deps_.profile.rozuz_id = "cloud1";
  std::string got;
  Verb verb{.use = "move",
            .flags = PairRows("destination-folder", "Destination folder id.",
                              "Destination folder name."),
            .run = [&](Call& c) -> lib::errors::Result<framework::Value> {
              auto folder = c.Related<Folders>("destination-folder", NameScope::kCloud);
              if (!folder.ok()) return folder.error();
              got = *folder;
              return framework::Value();
            }};
  ASSERT_FALSE(RunVerb(verb, {"--destination-folder-id", "f1"}).error);
  EXPECT_EQ(got, "f1");
  EXPECT_TRUE(fake_.Calls(list).empty());
  auto out = RunVerb(verb, {"--destination-folder-name", "prod"});
  ASSERT_FALSE(out.error) << out.error;
  EXPECT_EQ(got, "f9");
  auto sent = Requests<tarvon::rozuz::resourcemanager::v1::ListFoldersRequest>(list);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].rozuz_id(), "cloud1");
}

// An awaited operation must answer with the verb's expected type; without one any type goes.
TEST_F(VerbTest, WaitPolicyChecksTheResponseType) {
  const std::string update = "tarvon.rozuz.compute.v1.PlacementGroupService.Update";
  auto done = [](const google::protobuf::MessageLite& response) {
    fakes::OperationPlan plan;
    plan.operation.set_id("op1");
    *plan.operation.mutable_metadata() = fakes::PackAny(v1::UpdatePlacementGroupMetadata());
    *plan.operation.mutable_response() = fakes::PackAny(response);
    plan.done_at_once = true;
    return Reply::Operation(plan);
  };
  auto verb = [](std::string expected) {
    return Verb{.use = "touch",
                .run = [](Call& c) {
                  v1::UpdatePlacementGroupRequest r;
                  r.set_placement_group_id("pg1");
                  return c.On<S>().SendAndWait<S::Update>(r);
                },
                .wait = {.expected_type = std::move(expected)}};
  };
  v1::PlacementGroup group;
  group.set_id("pg1");
  struct Case {
    google::protobuf::MessageLite* response;
    std::string expected;
    std::string error;  // empty: succeeds
  };
  google::protobuf::Empty empty;
  const Case cases[] = {
      {&group, "tarvon.rozuz.compute.v1.PlacementGroup", ""},
      {&group, "", ""},
      {&empty, "", ""},
      {&empty, "tarvon.rozuz.compute.v1.PlacementGroup",
       "unexpected response type: google.protobuf.Empty, but "
       "tarvon.rozuz.compute.v1.PlacementGroup expected"},
      {&group, "tarvon.rozuz.compute.v1.Instance",
       "unexpected response type: tarvon.rozuz.compute.v1.PlacementGroup, but "
       "tarvon.rozuz.compute.v1.Instance expected"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.response->GetTypeName() + " / " + c.expected);
    ASSERT_TRUE(fake_.Script(update, done(*c.response)));
    auto out = RunVerb(verb(c.expected), {});
    if (c.error.empty()) {
      EXPECT_FALSE(out.error) << out.error;
    } else {
      ASSERT_TRUE(out.error);
      EXPECT_THAT(out.error.Text(), ::testing::HasSubstr(c.error));
    }
  }
}

TEST_F(VerbTest, AtLeastOnePositionalIsRequired) {
  Verb verb{.use = "get",
            .positional = Positional::kAtLeastOne,
            .run = [](Call&) -> lib::errors::Result<framework::Value> { return framework::Value(); }};
  auto out = RunVerb(verb, {});
  ASSERT_TRUE(out.error);
  EXPECT_THAT(out.error.Text(), ::testing::HasSubstr("requires at least 1 arg(s), only received 0"));
  EXPECT_FALSE(RunVerb(verb, {"a", "b"}).error);
}


// A verb with a request type: the request-file flags, the template instead of the run, and a
// file's values handed to the run function.
class RequestVerbTest : public VerbTest {
 protected:
  Verb Update() {
    return {.use = "update",
            .ref = Spec(),
            .async = true,
            .flags = {{"new-name", FlagKind::kString, "New name."}, AsyncRow()},
            .lead_flags = {{"update-mask", FlagKind::kStrings, "Mask."}},
            .check = [](const Flags&) { return framework::Newf("checked"); },
            .run = [this](Call& c) -> lib::errors::Result<framework::Value> {
              ++runs_;
              v1::UpdatePlacementGroupRequest request;
              if (!c.FromFile(&request)) return framework::Newf("no file");
              auto id = c.FileId(request.placement_group_id());
              if (!id.ok()) return id.error();
              std::string mask;
              for (const std::string& path : c.FileUpdateMask()) mask += path + ";";
              seen_ = *id + "|" + request.name() + "|" + mask;
              return framework::Value();
            },
            .request_type = "tarvon.rozuz.compute.v1.UpdatePlacementGroupRequest"};
  }
  int runs_ = 0;
};

TEST_F(RequestVerbTest, RequestFlagsStandBeforeThePlacedAsync) {
  cli::FlagSet fs("t");
  fs.SetSortFlags(false);
  ASSERT_TRUE(RunnerOf(Update())->BindFlags(fs, nullptr).ok());
  std::vector<std::string> names;
  for (const auto& flag : fs.OrderedFlags()) names.push_back(flag->name);
  EXPECT_EQ(names, (std::vector<std::string>{"update-mask", "id", "name", "new-name",
                                             "request-file", "example-json", "example-yaml",
                                             "async"}));
  EXPECT_EQ(fs.Lookup("request-file")->shorthand, "r");
  EXPECT_EQ(fs.Lookup("example-yaml")->shorthand, "e");
}

TEST_F(RequestVerbTest, TemplateIsPrintedAndNothingRuns) {
  for (const char* flag : {"--example-yaml", "-e", "--example-json"}) {
    out_.str("");
    auto out = RunVerb(Update(), {flag, "--request-file", "/missing.yaml", "pg1"});
    ASSERT_FALSE(out.error) << flag << ": " << out.error;
    EXPECT_THAT(out_.str(), ::testing::HasSubstr("placement_group_id")) << flag;
  }
  EXPECT_EQ(runs_, 0);
  EXPECT_TRUE(fake_.Calls(kGet).empty());
}

TEST_F(RequestVerbTest, FileValuesReachTheRun) {
  ASSERT_FALSE(fs_.WriteFile("/req.yaml",
                             "placement_group_id: pg1\nname: renamed\nupdate_mask:\n"
                             "  paths: [name]\n",
                             0600));
  // The file path skips the flags' check; the file's own mask is taken.
  auto out = RunVerb(Update(), {"--id", "pg1", "-r", "/req.yaml", "--new-name", "ignored"});
  ASSERT_FALSE(out.error) << out.error;
  EXPECT_EQ(seen_, "pg1|renamed|name;");
  // --update-mask wins over the file's mask.
  out = RunVerb(Update(), {"--id", "pg1", "-r", "/req.yaml", "--update-mask", "new-name, description"});
  ASSERT_FALSE(out.error) << out.error;
  EXPECT_EQ(seen_, "pg1|renamed|new_name;description;");
  // The file and the resolved id must agree.
  out = RunVerb(Update(), {"--id", "pg2", "-r", "/req.yaml"});
  ASSERT_TRUE(out.error);
  EXPECT_THAT(out.error.Text(),
              ::testing::EndsWith(": id in request file and positional/flag id disagree"));
  // Without a file the check runs first.
  out = RunVerb(Update(), {"--id", "pg1", "--new-name", "n"});
  ASSERT_TRUE(out.error);
  EXPECT_THAT(out.error.Text(), ::testing::EndsWith(": checked"));
  // A file that does not parse.
  ASSERT_FALSE(fs_.WriteFile("/bad.yaml", "no_such_field: 1\n", 0600));
  out = RunVerb(Update(), {"--id", "pg1", "-r", "/bad.yaml"});
  ASSERT_TRUE(out.error);
  EXPECT_THAT(out.error.Text(), ::testing::HasSubstr("run command: loading request: "));
  out = RunVerb(Update(), {"--id", "pg1", "-r", "/missing.yaml"});
  ASSERT_TRUE(out.error);
  EXPECT_THAT(out.error.Text(), ::testing::HasSubstr("run command: loading request: "));
}

}  // namespace
}  // namespace tq::commands::kit
