// The generic runner's update verbs against the fake platform: where --update-mask sits among
// the flags and which mask goes out for flags, --update-mask and request files.
#include "commands/generated/runner.h"

#include <gtest/gtest.h>

#include <sstream>

#include "commands/generated/run_env.h"
#include "fakes/fakecloud/reply.h"
#include "framework/basic_dependencies.h"
#include "lib/clock/clock.h"
#include "lib/fs/mem_file_system.h"
#include "sdk/sdk_test_util.h"
#include "tarvon/rozuz/cloudrouter/v2/service/peering_service.pb.h"

namespace tq::commands::generated {
namespace {

using fakes::Reply;
namespace v2 = tarvon::rozuz::cloudrouter::v2;

constexpr char kUpdate[] = "tarvon.rozuz.cloudrouter.v2.PeeringService.Update";

// A container that is its own run environment, over the fake platform.
class TestDeps final : public framework::BasicDependencies, public RunEnv {
 public:
  TestDeps(std::ostream& out, lib::fs::FileSystem& fs, lib::clock::Clock& clock,
           std::shared_ptr<sdk::Sdk> sdk)
      : BasicDependencies(out, out, fs, clock), sdk_(std::move(sdk)) {}

  lib::errors::Result<std::shared_ptr<const sdk::Connector>> SDK() override {
    return std::shared_ptr<const sdk::Connector>(sdk_);
  }
  sdk::Context CallContext() override { return sdk::Context::Background(); }
  void Propagate(const sdk::Context&, google::protobuf::Message*) override {}
  std::string FolderID() override { return "tf1folder"; }
  std::istream* Stdin() override { return &stdin_; }

  std::istringstream stdin_;

 private:
  std::shared_ptr<sdk::Sdk> sdk_;
};

int GroupOf(const CommandSet& set, const std::string& service) {
  for (int g = 0; g < set.spec().group_size(); ++g) {
    if (set.spec().group(g).service() == service) return g;
  }
  return -1;
}

int VerbOf(const CommandSet& set, int group, const std::string& rpc) {
  for (int v = 0; v < set.spec().group(group).verb_size(); ++v) {
    if (set.spec().group(group).verb(v).rpc() == rpc) return v;
  }
  return -1;
}

class UpdateMaskTest : public sdk::testing::FakeCloudTest {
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

  // Runs `peering update` of a set (the v2 set unless given) with the words and stdin; the
  // error text, "" on success.
  std::string Run(const std::vector<std::string>& words, const std::string& stdin_text = "",
                  const CommandSet* set = nullptr) {
    if (set == nullptr) set = FindSet("cloudrouter", "v2");
    const int g = GroupOf(*set, "tarvon.rozuz.cloudrouter.v2.PeeringService");
    GenericRunner runner(set, g, VerbOf(*set, g, "Update"));
    std::ostringstream out;
    lib::fs::MemFileSystem fs;
    lib::clock::RealClock clock;
    TestDeps deps(out, fs, clock, Sdk());
    deps.stdin_.str(stdin_text);
    cli::FlagSet flags("update");
    flags.SetSortFlags(false);
    auto load = runner.BindFlags(flags, &deps);
    if (!load.ok()) return load.error().Text();
    flag_order_.clear();
    flags.VisitAll([this](cli::Flag& f) { flag_order_.push_back(f.name); });
    // --async: the mask is the point, not the wait.
    std::vector<std::string> args = words;
    args.push_back("--async");
    if (cli::Error err = flags.Parse(args); !err.ok()) return err.message();
    if (*load) {
      if (lib::errors::Error err = (*load)()) return err.Text();
    }
    auto value = runner.Run(framework::Context::Background(), &deps, flags.Args());
    return value.ok() ? "" : value.error().Text();
  }

  // The mask of the last update the fake received.
  std::vector<std::string> SentMask() {
    auto calls = fake_.Calls(kUpdate);
    if (calls.empty()) return {"<no call>"};
    v2::UpdatePeeringRequest request;
    EXPECT_TRUE(calls.back().RequestAs(&request));
    last_ = request;
    return {request.update_mask().paths().begin(), request.update_mask().paths().end()};
  }

  void ScriptUpdate() {
    fakes::OperationPlan plan;
    plan.operation.set_id("op-up1");
    v2::UpdatePeeringMetadata md;
    md.set_peering_id("pr1");
    *plan.operation.mutable_metadata() = fakes::PackAny(md);
    ASSERT_TRUE(fake_.Script(kUpdate, Reply::Operation(plan)));
  }

  std::vector<std::string> flag_order_;
  v2::UpdatePeeringRequest last_;
};

TEST_F(UpdateMaskTest, MaskBySource) {
  using Paths = std::vector<std::string>;
  struct Case {
    const char* what;
    std::vector<std::string> words;
    std::string stdin_text;
    Paths mask;
  };
  const std::vector<Case> cases = {
      // The id never enters the mask; --name is the new name, not a lookup.
      {"changed flags", {"pr1", "--name", "edge", "--labels", "a=b"}, "", {"labels", "name"}},
      {"flag id alone", {"--id", "pr1", "--description", "d"}, "", {"description"}},
      {"nothing changed", {"pr1"}, "", {}},
      {"--update-mask wins, hyphens become underscores",
       {"pr1", "--name", "edge", "--update-mask", "description,some-path"},
       "",
       {"description", "some_path"}},
      {"file keys", {"-r", "-"}, R"({"peering_id": "pr1", "labels": {"a": "b"}})", {"labels"}},
      {"file mask",
       {"-r", "-"},
       R"({"peering_id": "pr1", "name": "x", "update_mask": {"paths": ["description"]}})",
       {"description"}},
  };
  for (const Case& c : cases) {
    ScriptUpdate();
    ASSERT_EQ(Run(c.words, c.stdin_text), "") << c.what;
    EXPECT_EQ(SentMask(), c.mask) << c.what;
    EXPECT_EQ(last_.peering_id(), "pr1") << c.what;
  }
  // --update-mask comes before the request-file flags, --async last.
  ASSERT_GE(flag_order_.size(), 3u);
  EXPECT_EQ(flag_order_.front(), "update-mask");
  EXPECT_EQ(flag_order_[1], "request-file");
  EXPECT_EQ(flag_order_.back(), "async");
  EXPECT_TRUE(fake_.Calls("tarvon.rozuz.cloudrouter.v2.PeeringService.List").empty());
}

TEST_F(UpdateMaskTest, ProfileWithoutMaskBindsNoFlag) {
  cmdspec::CommandSet spec = FindSet("cloudrouter", "v2")->FullSpec();
  spec.mutable_profile()->set_update_mask("none");
  CommandSet plain(std::move(spec));
  ScriptUpdate();
  EXPECT_NE(Run({"pr1", "--update-mask", "name"}, "", &plain).find("update-mask"),
            std::string::npos);
  ScriptUpdate();
  ASSERT_EQ(Run({"pr1", "--name", "edge"}, "", &plain), "");
  EXPECT_EQ(SentMask(), std::vector<std::string>{});
  EXPECT_FALSE(last_.has_update_mask());
}

}  // namespace
}  // namespace tq::commands::generated
