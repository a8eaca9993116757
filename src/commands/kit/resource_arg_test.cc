// The resource argument: which lookup failures count as "not found", and the policy knobs of the
// families (miss rule, no-folder behaviour, order of the lookups, flag names).
#include "commands/kit/resource_arg.h"

#include <gtest/gtest.h>

#include <mutex>
#include <sstream>

#include "commands/kit/test_run_services.h"
#include "framework/logger.h"
#include "lib/clock/fake_clock.h"
#include "lib/fs/mem_file_system.h"

#include "lib/errors/status_error.h"
#include "sdk/resolvers.h"

namespace tq::commands::kit {
namespace {

namespace errs = lib::errors;

TEST(IgnorableResolutionErrorTest, CodesAndNotFound) {
  struct Case {
    std::string name;
    errs::Error err;
    bool ignorable;
  };
  const std::vector<Case> cases = {
      {"none", errs::Error(), false},
      {"invalid argument", errs::NewStatusError(errs::StatusCode::kInvalidArgument, "x"), true},
      {"not found", errs::NewStatusError(errs::StatusCode::kNotFound, "x"), true},
      {"permission denied", errs::NewStatusError(errs::StatusCode::kPermissionDenied, "x"), true},
      {"unavailable", errs::NewStatusError(errs::StatusCode::kUnavailable, "x"), true},
      {"internal", errs::NewStatusError(errs::StatusCode::kInternal, "x"), false},
      {"unauthenticated", errs::NewStatusError(errs::StatusCode::kUnauthenticated, "x"), false},
      {"plain text", errs::New("boom"), false},
      {"wrapped status",
       errs::Errorf("call: %w", errs::NewStatusError(errs::StatusCode::kNotFound, "x")), true},
      {"wrapped resolver miss",
       errs::Errorf("instance with name %q not found: %w", "a",
                    sdk::resolvers::NewErrNotFound("Instance with name \"a\" not found")),
       true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IgnorableResolutionError(c.err), c.ignorable) << c.name;
  }
}

// One table per knob of the reference policy: miss rule, no-folder behaviour, order of the
// lookups and flag names; each case names its lookups' answers and the outcome.
struct LookupScript {
  errs::Result<std::string> by_id = errs::NewStatusError(errs::StatusCode::kNotFound, "no id");
  errs::Result<std::string> by_name = errs::NewStatusError(errs::StatusCode::kNotFound, "no name");
};

class ArgPolicyTest : public ::testing::Test {
 protected:
  // Resolves `args` (or the flags `flag_args`) under `policy` with scripted lookups, recording
  // the order of the lookups in `calls_`.
  errs::Result<std::string> Resolve(const ArgPolicy& policy, const LookupScript& script,
                                    const std::vector<std::string>& args,
                                    const std::vector<std::string>& flag_args = {}) {
    calls_.clear();
    Arg arg;
    arg.policy = policy;
    cli::FlagSet fs("t");
    arg.Bind(fs, "widget", "Widget id.", "Widget name.");
    EXPECT_TRUE(fs.Parse(flag_args).ok());
    Lookup lookup;
    lookup.get_id = [&](kit::Run&, const std::string&) {
      Record("id");
      return script.by_id;
    };
    lookup.resolve_name = [&](kit::Run&, const std::string&, const std::string&) {
      Record("name");
      return script.by_name;
    };
    kit::Run run(framework::Context::Background(), &deps_);
    return arg.Resolve(run, args, lookup);
  }

  void Record(const std::string& what) {
    std::lock_guard<std::mutex> lock(mu_);
    calls_.push_back(what);
  }

  std::ostringstream out_, err_;
  lib::fs::MemFileSystem fs_;
  lib::clock::FakeClock clock_;
  testing::TestRunDependencies deps_{out_, err_, fs_, clock_};
  std::mutex mu_;
  std::vector<std::string> calls_;
};

std::string Text(const errs::Result<std::string>& r) { return r.ok() ? *r : r.error().Text(); }

TEST_F(ArgPolicyTest, MissRules) {
  const errs::Error denied = errs::NewStatusError(errs::StatusCode::kPermissionDenied, "denied");
  struct Case {
    std::string name;
    ArgPolicy policy;
    LookupScript script;
    std::string want;
  };
  ArgPolicy narrow;
  narrow.ignorable = NotFoundOnly;
  const std::vector<Case> cases = {
      {"id only", {}, {"i1"}, "i1"},
      {"name only", {}, {.by_name = std::string("i2")}, "i2"},
      {"both", {}, {"i1", std::string("i2")},
       "two 'widget' objects has been found: one with id 'w' and other with name 'w'. Please "
       "specify explicitly which object identifier is assumed using --id or --name flag instead "
       "of positional argument"},
      {"neither", {}, {}, "widget with id or name \"w\" not found"},
      {"denied counts as a miss", {}, {denied}, "widget with id or name \"w\" not found"},
      {"denied is an error under NOT_FOUND only", narrow, {denied}, denied.Text()},
      {"NOT_FOUND only still misses", narrow, {}, "widget with id or name \"w\" not found"},
  };
  deps_.profile.folder_id = "f1";
  for (const Case& c : cases) {
    EXPECT_EQ(Text(Resolve(c.policy, c.script, {"w"})), c.want) << c.name;
  }
}

TEST_F(ArgPolicyTest, NoFolder) {
  struct Case {
    std::string name;
    NoFolder rule;
    LookupScript script;
    std::string want;
  };
  const std::vector<Case> cases = {
      {"id only: the id lookup's failure unchanged", NoFolder::kIdOnly, {}, "rpc error: code = NotFound desc = no id"},
      {"id only: found", NoFolder::kIdOnly, {"i1"}, "i1"},
      {"name misses: not found", NoFolder::kNameMisses, {}, "widget with id or name \"w\" not found"},
      {"name misses: found by id", NoFolder::kNameMisses, {"i1"}, "i1"},
  };
  deps_.profile.folder_id.clear();
  for (const Case& c : cases) {
    ArgPolicy policy;
    policy.no_folder = c.rule;
    EXPECT_EQ(Text(Resolve(policy, c.script, {"w"})), c.want) << c.name;
    EXPECT_EQ(calls_, std::vector<std::string>{"id"}) << c.name;
  }
  EXPECT_EQ(Text(Resolve({}, {}, {}, {"--name", "w"})),
            "can't resolve object by name without folder id");
}

TEST_F(ArgPolicyTest, SequentialLookupsRunIdFirst) {
  deps_.profile.folder_id = "f1";
  ArgPolicy policy;
  policy.concurrent = false;
  EXPECT_EQ(Text(Resolve(policy, {"i1"}, {"w"})), "i1");
  EXPECT_EQ(calls_, (std::vector<std::string>{"id", "name"}));
}

TEST_F(ArgPolicyTest, FlagNamesAreTheFamilys) {
  deps_.profile.folder_id = "f1";
  ArgPolicy policy;
  policy.id_flag = "cluster-id";
  policy.name_flag = "cluster-name";
  EXPECT_EQ(Text(Resolve(policy, {}, {}, {"--cluster-id", "c1"})), "c1");
  EXPECT_TRUE(calls_.empty());
  EXPECT_EQ(Text(Resolve(policy, {}, {"w"}, {"--cluster-id", "c1"})),
            "positional argument 'widget' cannot be used together with --cluster-id or "
            "--cluster-name flags");
  EXPECT_EQ(Text(Resolve(policy, {}, {}, {"--cluster-id", "c1", "--cluster-name", "n"})),
            "only one of --cluster-id, --cluster-name or positional arg should be passed");
  EXPECT_EQ(Text(Resolve(policy, {}, {})),
            "either --cluster-id, --cluster-name or positional arg are required");
}

TEST_F(ArgPolicyTest, IdOrName) {
  const errs::Error internal = errs::NewStatusError(errs::StatusCode::kInternal, "boom");
  const errs::Error denied = errs::NewStatusError(errs::StatusCode::kPermissionDenied, "denied");
  struct Case {
    std::string name;
    std::vector<std::string> args;
    std::vector<std::string> flags;
    LookupScript script;
    std::string want;
    std::vector<std::string> calls;
  };
  const std::vector<Case> cases = {
      {"an id is checked and returned as given", {"w"}, {}, {"other"}, "w", {"id"}},
      {"--id is checked too", {}, {"--id", "w"}, {"x"}, "w", {"id"}},
      {"an unknown id is looked up as a name", {"w"}, {}, {.by_name = std::string("n1")}, "n1",
       {"id", "name"}},
      {"another failure of the check is no miss", {"w"}, {}, {internal},
       "calling Get: " + internal.Text(), {"id"}},
      {"permission denied is no miss either", {"w"}, {}, {denied},
       "calling Get: " + denied.Text(), {"id"}},
      {"a name that is not there", {"w"}, {}, {}, "resolving id by name: " +
       errs::NewStatusError(errs::StatusCode::kNotFound, "no name").Text(), {"id", "name"}},
      {"--name goes to the folder at once", {}, {"--name", "n"}, {"x", std::string("n1")}, "n1",
       {"name"}},
      {"argument and --id", {"w"}, {"--id", "w"}, {}, "argument and flag id are mutually exclusive",
       {}},
      {"an empty --id is not given", {"w"}, {"--id="}, {"x"}, "w", {"id"}},
      {"--name and an argument", {"w"}, {"--name", "n"}, {},
       "--name and id are mutually exclusive", {}},
      {"--name and --id", {}, {"--name", "n", "--id", "i"}, {},
       "--name and id are mutually exclusive", {}},
      {"nothing", {}, {}, {}, "widget id is required", {}},
  };
  deps_.profile.folder_id = "f1";
  for (const Case& c : cases) {
    EXPECT_EQ(Text(Resolve(IdOrNamePolicy("widget id is required"), c.script, c.args, c.flags)),
              c.want)
        << c.name;
    EXPECT_EQ(calls_, c.calls) << c.name;
  }
  // Without the id check an id is taken as given.
  ArgPolicy unchecked = IdOrNamePolicy("widget id is required");
  unchecked.check_id = false;
  EXPECT_EQ(Text(Resolve(unchecked, {}, {"w"})), "w");
  EXPECT_TRUE(calls_.empty());
  EXPECT_EQ(Text(Resolve(unchecked, {"x", std::string("n1")}, {}, {"--name", "n"})), "n1");
}

// The name lookups of the id-or-name rule leave debug entries with the name, folder and id.
class RecordingLogger final : public framework::Logger {
 public:
  void Debug(std::string_view message, const framework::LogFields& fields) override {
    std::string line(message);
    for (const auto& f : fields) line += " " + f.key + "=" + std::get<std::string>(f.value);
    lines.push_back(std::move(line));
  }
  void Error(std::string_view, const framework::LogFields&) override {}
  std::vector<std::string> lines;
};

TEST_F(ArgPolicyTest, IdOrNameLogsTheNameLookups) {
  RecordingLogger log;
  deps_.framework::BasicDependencies::logger = &log;
  deps_.profile.folder_id = "f1";
  const ArgPolicy policy = IdOrNamePolicy("widget id is required");
  EXPECT_EQ(Text(Resolve(policy, {"x", std::string("n1")}, {}, {"--name", "n"})), "n1");
  // An unknown id taken as a name logs the same way; a failed lookup logs only its start.
  EXPECT_EQ(Text(Resolve(policy, {.by_name = std::string("n2")}, {"w"})), "n2");
  EXPECT_FALSE(Resolve(policy, {}, {}, {"--name", "gone"}).ok());
  EXPECT_EQ(log.lines, (std::vector<std::string>{
                           "Resolving --name kind=FolderID name=n scope_id=f1",
                           "Resolved --name name=n id=n1",
                           "Resolving --name kind=FolderID name=w scope_id=f1",
                           "Resolved --name name=w id=n2",
                           "Resolving --name kind=FolderID name=gone scope_id=f1"}));
  deps_.framework::BasicDependencies::logger = nullptr;
}

}  // namespace
}  // namespace tq::commands::kit
