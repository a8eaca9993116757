#include "cli/command.h"

#include <gtest/gtest.h>

#include "cli/args.h"

namespace tq::cli {
namespace {

using Strings = std::vector<std::string>;

// tq [--profile p] [--debug] [-h]
//   compute [--zone z]
//     instance
//       list                 (no arguments)
//       get <ID>             (at most one argument, --name)
//       create               (required --name and --folder)
//   version                  (no arguments)
//   completion <SHELL>       (hidden, exactly one argument)
//   raw                      (flags not parsed)
//   vm-tools, alias vt
class Tree : public testing::Test {
 protected:
  void SetUp() override {
    root_ = Command::New({.use = "tq", .short_help = "Root"});
    FlagSet& g = root_->PersistentFlags();
    g.StringVarP(&profile_, "profile", "", "", "Set the custom profile.");
    g.BoolVarP(&debug_, "debug", "", false, "Debug logging.");
    g.BoolVarP(&help_, "help", "h", false, "Display help for the command.");
    root_->spec().persistent_pre_run = Hook("root.ppre");
    root_->spec().persistent_post_run = Hook("root.ppost");
    root_->spec().silence_errors = true;
    root_->spec().silence_usage = true;

    compute_ = Command::New({.use = "compute", .short_help = "Manage compute"});
    compute_->PersistentFlags().StringVarP(&zone_, "zone", "", "", "zone");
    compute_->spec().persistent_pre_run = Hook("compute.ppre");
    root_->AddCommand(compute_);

    auto instance = Command::New({.use = "instance", .short_help = "Manage instances"});
    compute_->AddCommand(instance);

    list_ = Command::New({.use = "list", .short_help = "List instances", .args = NoArgs});
    list_->spec().pre_run = Hook("list.pre");
    list_->spec().run = Hook("list.run");
    list_->spec().post_run = Hook("list.post");
    instance->AddCommand(list_);

    get_ =
        Command::New({.use = "get <ID>", .short_help = "Get an instance", .args = MaximumNArgs(1)});
    get_->PersistentFlags().StringVarP(&name_, "name", "", "", "instance name");
    get_->spec().run = Hook("get.run");
    instance->AddCommand(get_);

    create_ = Command::New({.use = "create", .short_help = "Create an instance"});
    create_->PersistentFlags().StringVarP(nullptr, "name", "", "", "name");
    create_->PersistentFlags().StringVarP(nullptr, "folder", "", "", "folder");
    create_->MarkPersistentFlagRequired("name");
    create_->MarkPersistentFlagRequired("folder");
    create_->spec().run = Hook("create.run");
    instance->AddCommand(create_);

    auto version = Command::New({.use = "version", .args = NoArgs});
    version->spec().run = Hook("version.run");
    root_->AddCommand(version);

    auto completion = Command::New({.use = "completion <SHELL>", .args = ExactArgs(1)});
    completion->spec().hidden = true;
    completion->spec().run = Hook("completion.run");
    root_->AddCommand(completion);

    raw_ = Command::New({.use = "raw", .short_help = "Raw"});
    raw_->spec().disable_flag_parsing = true;
    raw_->spec().run = Hook("raw.run");
    root_->AddCommand(raw_);

    auto tools = Command::New({.use = "vm-tools", .aliases = {"vt"}, .short_help = "Tools"});
    tools->spec().run = Hook("tools.run");
    root_->AddCommand(tools);
  }

  RunFunc Hook(std::string name) {
    return [this, name](Command& cmd, const Args& args) {
      std::string event = name + "(" + cmd.Name();
      for (const std::string& a : args) event += " " + a;
      events_.push_back(event + ")");
      return fail_at_ == name ? Error::Failure(name + " failed") : Error();
    };
  }

  Command::Executed Run(const Strings& argv) {
    out_.str("");
    err_.str("");
    events_.clear();
    return root_->ExecuteC(argv, Streams{nullptr, &out_, &err_});
  }

  std::shared_ptr<Command> root_, compute_, list_, get_, create_, raw_;
  std::string profile_, zone_, name_;
  bool debug_ = false, help_ = false;
  std::string fail_at_;
  Strings events_;
  std::ostringstream out_, err_;
};

TEST_F(Tree, FindWalksWordsAndSkipsFlags) {
  struct Case {
    Strings argv;
    std::string_view path;
    Strings rest;
  };
  const Case cases[] = {
      {{}, "tq", {}},
      {{"compute", "instance", "list"}, "tq compute instance list", {}},
      {{"--profile", "p", "compute", "instance", "list"},
       "tq compute instance list",
       {"--profile", "p"}},
      {{"compute", "--zone", "z", "instance", "get", "id1"},
       "tq compute instance get",
       {"--zone", "z", "id1"}},
      {{"--debug", "compute"}, "tq compute", {"--debug"}},
      {{"--debug=true", "compute"}, "tq compute", {"--debug=true"}},
      {{"-h", "compute"}, "tq compute", {"-h"}},
      {{"vt"}, "tq vm-tools", {}},
      {{"compute", "instance", "get", "list"}, "tq compute instance get", {"list"}},
      // An unknown flag without "=" takes the next word as its value.
      {{"--unknown", "compute", "instance"}, "tq", {"--unknown", "compute", "instance"}},
      {{"compute", "--", "instance"}, "tq compute", {"--", "instance"}},
      {{"comp"}, "tq", {"comp"}},
      {{"Compute"}, "tq", {"Compute"}},
  };
  for (const Case& c : cases) {
    Command::Found found = root_->Find(c.argv);
    ASSERT_NE(found.command, nullptr);
    EXPECT_EQ(found.command->CommandPath(), c.path) << testing::PrintToString(c.argv);
    EXPECT_EQ(found.args, c.rest) << testing::PrintToString(c.argv);
  }
}

TEST_F(Tree, UnknownWordAtTheRootSuggests) {
  struct Case {
    std::string word;
    std::string_view message;
  };
  const Case cases[] = {
      {"comptue", "unknown command \"comptue\" for \"tq\"\n\nDid you mean this?\n\tcompute\n"},
      {"ver", "unknown command \"ver\" for \"tq\"\n\nDid you mean this?\n\tversion\n"},
      {"VERSION", "unknown command \"VERSION\" for \"tq\"\n\nDid you mean this?\n\tversion\n"},
      {"xyz", "unknown command \"xyz\" for \"tq\""},
      {"completio", "unknown command \"completio\" for \"tq\""},  // hidden: never suggested
  };
  for (const Case& c : cases) {
    Command::Executed r = Run({c.word});
    EXPECT_EQ(r.error.kind(), ErrorKind::kUnknownCommand);
    EXPECT_EQ(r.error.message(), c.message);
    EXPECT_EQ(r.command, root_.get());
  }
  root_->spec().disable_suggestions = true;
  EXPECT_EQ(Run({"comptue"}).error.message(), "unknown command \"comptue\" for \"tq\"");
  compute_->spec().suggest_for = {"vm"};
  root_->spec().disable_suggestions = false;
  // Named by suggest_for, and by prefix.
  EXPECT_EQ(Run({"VM"}).error.message(),
            "unknown command \"VM\" for \"tq\"\n\nDid you mean this?\n\tcompute\n\tvm-tools\n");
}

TEST_F(Tree, HookOrder) {
  Command::Executed r = Run({"--profile", "p", "compute", "instance", "list", "--zone", "z"});
  ASSERT_TRUE(r.error.ok()) << r.error.message();
  EXPECT_EQ(r.command, list_.get());
  // Only the nearest persistent hooks run: compute's pre-run, the root's post-run.
  EXPECT_EQ(events_, (Strings{"compute.ppre(list)", "list.pre(list)", "list.run(list)",
                              "list.post(list)", "root.ppost(list)"}));
  EXPECT_EQ(profile_, "p");
  EXPECT_EQ(zone_, "z");
  EXPECT_TRUE(root_->PersistentFlags().Changed("profile"));

  Run({"version"});
  EXPECT_EQ(events_,
            (Strings{"root.ppre(version)", "version.run(version)", "root.ppost(version)"}));
}

TEST_F(Tree, FailingHookStopsTheRest) {
  fail_at_ = "list.pre";
  Command::Executed r = Run({"compute", "instance", "list"});
  EXPECT_EQ(r.error.message(), "list.pre failed");
  EXPECT_EQ(events_, (Strings{"compute.ppre(list)", "list.pre(list)"}));
  fail_at_ = "compute.ppre";
  Run({"compute", "instance", "list"});
  EXPECT_EQ(events_, (Strings{"compute.ppre(list)"}));
}

TEST_F(Tree, CauseTravelsUnchanged) {
  list_->spec().run = [](Command&, const Args&) {
    return Error::Failure("run command: boom", std::string("payload"));
  };
  Command::Executed r = Run({"compute", "instance", "list"});
  EXPECT_EQ(r.error.message(), "run command: boom");
  EXPECT_EQ(std::any_cast<std::string>(r.error.cause()), "payload");
}

TEST_F(Tree, ArgumentChecksAndFlagErrors) {
  struct Case {
    Strings argv;
    std::string_view message;
    ErrorKind kind;
  };
  const Case cases[] = {
      {{"version", "x"}, "unknown command \"x\" for \"tq version\"", ErrorKind::kArgs},
      {{"compute", "instance", "list", "a"},
       "unknown command \"a\" for \"tq compute instance list\"",
       ErrorKind::kArgs},
      {{"completion", "bash", "x"}, "accepts 1 arg(s), received 2", ErrorKind::kArgs},
      {{"completion"}, "accepts 1 arg(s), received 0", ErrorKind::kArgs},
      {{"compute", "instance", "get", "a", "b"},
       "accepts at most 1 arg(s), received 2",
       ErrorKind::kArgs},
      {{"compute", "instance", "create"},
       "required flag(s) \"folder\", \"name\" not set",
       ErrorKind::kRequiredFlags},
      {{"compute", "instance", "create", "--name", "n"},
       "required flag(s) \"folder\" not set",
       ErrorKind::kRequiredFlags},
      {{"compute", "instance", "list", "--nope"}, "unknown flag: --nope", ErrorKind::kFlag},
      {{"compute", "instance", "get", "--name"},
       "flag needs an argument: --name",
       ErrorKind::kFlag},
      {{"compute", "instance", "list", "--debug=x"},
       "invalid argument \"x\" for \"--debug\" flag: strconv.ParseBool: parsing \"x\": invalid "
       "syntax",
       ErrorKind::kFlag},
  };
  for (const Case& c : cases) {
    Command::Executed r = Run(c.argv);
    EXPECT_EQ(r.error.message(), c.message) << testing::PrintToString(c.argv);
    EXPECT_EQ(r.error.kind(), c.kind) << testing::PrintToString(c.argv);
  }
  // Arguments fail before any hook; required flags after the pre-runs.
  Run({"compute", "instance", "get", "a", "b"});
  EXPECT_TRUE(events_.empty());
  Run({"compute", "instance", "create", "--name", "n"});
  EXPECT_EQ(events_, (Strings{"compute.ppre(create)"}));
  EXPECT_TRUE(Run({"compute", "instance", "create", "--name", "n", "--folder=f"}).error.ok());
}

TEST_F(Tree, UnknownFlagsToleratedPerCommand) {
  list_->spec().allow_unknown_flags = true;
  Command::Executed r = Run({"compute", "instance", "list", "--nope", "v", "--other=1"});
  EXPECT_TRUE(r.error.ok()) << r.error.message();
  EXPECT_EQ(events_[2], "list.run(list)");
}

TEST_F(Tree, DashDashAndDisabledParsing) {
  Run({"compute", "instance", "get", "--", "--name"});
  EXPECT_EQ(events_[1], "get.run(get --name)");
  EXPECT_EQ(name_, "");

  Run({"raw", "--profile", "x", "-z", "--", "a"});
  EXPECT_EQ(events_[1], "raw.run(raw --profile x -z -- a)");
  EXPECT_EQ(profile_, "");  // nothing was parsed
}

TEST_F(Tree, HelpFlagAndGroupsShowHelp) {
  std::vector<std::string> helped;
  root_->SetHelpFunc([&](Command& c, const Args&) { helped.push_back(c.CommandPath()); });
  struct Case {
    Strings argv;
    std::string_view path;
  };
  const Case cases[] = {
      {{"compute", "instance", "list", "--help"}, "tq compute instance list"},
      {{"-h", "compute"}, "tq compute"},
      {{"compute"}, "tq compute"},                            // a group without run
      {{"compute", "instance", "a"}, "tq compute instance"},  // ...also with words
      {{}, "tq"},
      {{"compute", "instance", "create", "-h"}, "tq compute instance create"},  // no required check
  };
  for (const Case& c : cases) {
    helped.clear();
    Command::Executed r = Run(c.argv);
    EXPECT_TRUE(r.error.ok()) << r.error.message();
    EXPECT_EQ(helped, Strings{std::string(c.path)}) << testing::PrintToString(c.argv);
    EXPECT_TRUE(events_.empty());
  }
}

TEST_F(Tree, FlagSets) {
  auto names = [](FlagSet& set) {
    Strings out;
    set.VisitAll([&](Flag& f) { out.push_back(f.name); });
    return out;
  };
  root_->PersistentFlags().SetSortFlags(false);
  EXPECT_EQ(names(get_->LocalFlags()), Strings{"name"});
  EXPECT_EQ(names(get_->InheritedFlags()), (Strings{"debug", "help", "profile", "zone"}));
  get_->InheritedFlags().SetSortFlags(false);
  // Definition order: the nearest ancestor's flags first.
  EXPECT_EQ(names(get_->InheritedFlags()), (Strings{"zone", "profile", "debug", "help"}));
  EXPECT_EQ(get_->LookupFlag("zone"), compute_->PersistentFlags().Lookup("zone"));
  EXPECT_EQ(names(*get_->LocalNonPersistentFlags()), Strings{});

  // A child's own flag of the same name shadows the inherited one.
  std::string local_zone;
  list_->Flags().StringVarP(&local_zone, "zone", "", "", "local zone");
  EXPECT_EQ(names(list_->LocalFlags()), Strings{"zone"});
  EXPECT_EQ(names(*list_->LocalNonPersistentFlags()), Strings{"zone"});
  EXPECT_EQ(names(list_->InheritedFlags()), (Strings{"debug", "help", "profile"}));
  Run({"compute", "instance", "list", "--zone", "l"});
  EXPECT_EQ(local_zone, "l");
  EXPECT_EQ(zone_, "");
}

TEST_F(Tree, DeprecationWarningsGoToTheErrorStream) {
  root_->PersistentFlags().MarkDeprecated("debug", "it is always on");
  list_->spec().deprecated = "use get";
  Run({"compute", "instance", "list", "--debug"});
  EXPECT_EQ(err_.str(),
            "Command \"list\" is deprecated, use get\n"
            "Flag --debug has been deprecated, it is always on\n");
  EXPECT_EQ(out_.str(), "");
  // Shown once per parse, not again on the next one.
  Run({"compute", "instance", "get"});
  EXPECT_EQ(err_.str(), "");
}

TEST_F(Tree, ErrorsPrintedUnlessSilenced) {
  root_->spec().silence_errors = false;
  root_->spec().silence_usage = false;
  Run({"version", "x"});
  // Without an output stream of its own, the usage goes to the error stream too.
  EXPECT_EQ(err_.str(),
            "Error: unknown command \"x\" for \"tq version\"\n"
            "Usage:\n  tq version [flags]\n\nGlobal Flags:\n"
            "      --debug            Debug logging.\n"
            "  -h, --help             Display help for the command.\n"
            "      --profile string   Set the custom profile.\n\n");
  root_->SetOut(&out_);
  Run({"version", "x"});
  EXPECT_EQ(err_.str(), "Error: unknown command \"x\" for \"tq version\"\n");
  EXPECT_TRUE(out_.str().starts_with("Usage:\n  tq version [flags]\n"));
  Run({"nope"});
  EXPECT_EQ(err_.str(), "Error: unknown command \"nope\" for \"tq\"\nRun 'tq --help' for usage.\n");
  root_->SetErrPrefix("ERROR:");
  Run({"nope"});
  EXPECT_TRUE(err_.str().starts_with("ERROR: unknown command"));
}

TEST_F(Tree, NamesAndPaths) {
  get_->MergePersistentFlags();
  EXPECT_EQ(get_->Name(), "get");
  EXPECT_EQ(get_->CommandPath(), "tq compute instance get");
  EXPECT_EQ(get_->UseLine(), "tq compute instance get <ID> [flags]");
  get_->spec().disable_flags_in_use_line = true;
  EXPECT_EQ(get_->UseLine(), "tq compute instance get <ID>");
  EXPECT_EQ(root_->Commands()[4]->NameAndAliases(), "vm-tools, vt");
  EXPECT_EQ(compute_->NamePadding(), 11);
  Command* tools = root_->Commands()[4].get();
  Run({"vt"});
  EXPECT_EQ(tools->CalledAs(), "vt");
  root_->AddCommand(Command::New({.use = "a-very-long-command-name"}));
  EXPECT_EQ(compute_->NamePadding(), 24);
  EXPECT_FALSE(root_->Commands()[2]->IsAvailableCommand());  // hidden
  EXPECT_TRUE(compute_->IsAvailableCommand());               // through runnable children
}

TEST_F(Tree, DefaultHelpCommand) {
  Run({"help", "compute", "instance", "list"});
  EXPECT_EQ(out_.str(),
            "List instances\n\n"
            "Usage:\n  tq compute instance list [flags]\n\n"
            "Global Flags:\n"
            "      --debug            Debug logging.\n"
            "  -h, --help             Display help for the command.\n"
            "      --profile string   Set the custom profile.\n"
            "      --zone string      zone\n");
  root_->SetOut(&out_);
  Run({"help", "nope"});
  EXPECT_TRUE(out_.str().starts_with("Unknown help topic [`nope`]\nUsage:\n  tq [command]\n"))
      << out_.str();
  // The help command is the last child and is listed although it is not "available".
  EXPECT_EQ(root_->Commands().back()->Name(), "help");
  EXPECT_FALSE(root_->Commands().back()->IsAvailableCommand());
}

TEST_F(Tree, DefaultUsageOfAGroup) {
  compute_->spec().aliases = {"c"};
  compute_->spec().example = "  tq compute instance list";
  EXPECT_EQ(compute_->UsageString(),
            "Usage:\n  tq compute [command]\n\n"
            "Aliases:\n  compute, c\n\n"
            "Examples:\n  tq compute instance list\n\n"
            "Available Commands:\n  instance    Manage instances\n\n"
            "Flags:\n      --zone string   zone\n\n"
            "Global Flags:\n"
            "      --debug            Debug logging.\n"
            "  -h, --help             Display help for the command.\n"
            "      --profile string   Set the custom profile.\n\n"
            "Use \"tq compute [command] --help\" for more information about a command.\n");
}

TEST_F(Tree, TraverseParsesFlagsOnTheWay) {
  root_->spec().traverse_children = true;
  Command::Found found = root_->Traverse({"--profile", "p", "compute", "--zone", "z", "instance"});
  ASSERT_NE(found.command, nullptr);
  EXPECT_EQ(found.command->CommandPath(), "tq compute instance");
  EXPECT_EQ(profile_, "p");
  EXPECT_EQ(zone_, "z");
  Command::Executed r = Run({"compute", "instance", "list"});
  EXPECT_TRUE(r.error.ok());
  EXPECT_EQ(r.command, list_.get());
}

TEST_F(Tree, RemoveCommand) {
  root_->RemoveCommand(compute_.get());
  EXPECT_EQ(compute_->Parent(), nullptr);
  EXPECT_EQ(root_->Find({"compute"}).command, root_.get());
}

TEST(DefaultHelpFlag, AddedWhenTheTreeHasNone) {
  auto root = Command::New({.use = "app"});
  bool ran = false;
  auto sub = Command::New({.use = "sub", .short_help = "Sub"});
  sub->spec().run = [&](Command&, const Args&) {
    ran = true;
    return Error();
  };
  root->AddCommand(sub);
  std::ostringstream out;
  Command::Executed r = root->ExecuteC({"sub", "-h"}, Streams{nullptr, &out, &out});
  EXPECT_TRUE(r.error.ok());
  EXPECT_FALSE(ran);
  EXPECT_EQ(out.str(), "Sub\n\nUsage:\n  app sub [flags]\n\nFlags:\n  -h, --help   help for sub\n");
  EXPECT_EQ(sub->Flags().Lookup("help")->annotations.count(kAnnotationSetByParser), 1u);
}

TEST(Validators, OnlyValidArgsAndRange) {
  auto root = Command::New({.use = "tq"});
  auto shell = Command::New(
      {.use = "shell", .valid_args = {"bash\tBourne again", "zsh"}, .args = ExactValidArgs(1)});
  root->AddCommand(shell);
  EXPECT_TRUE(shell->ValidateArgs({"bash"}).ok());
  EXPECT_EQ(shell->ValidateArgs({"fish"}).message(), "invalid argument \"fish\" for \"tq shell\"");
  EXPECT_EQ(RangeArgs(1, 2)(*shell, {}).message(), "accepts between 1 and 2 arg(s), received 0");
  EXPECT_EQ(MinimumNArgs(2)(*shell, {"a"}).message(),
            "requires at least 2 arg(s), only received 1");
  EXPECT_TRUE(ArbitraryArgs(*shell, {"a", "b"}).ok());
}

TEST(CommandDeathTest, ChildOfItselfIsAProgrammingError) {
  EXPECT_EXIT(
      {
        auto cmd = Command::New({.use = "loop"});
        cmd->AddCommand(cmd);
      },
      testing::ExitedWithCode(2), "panic: Command can't be a child of itself");
}

}  // namespace
}  // namespace tq::cli

namespace tq::cli {
namespace {

// Flags bound on first need: a run binds the flags of the leaf it reaches, not of its siblings.
TEST(FlagBinder, RunsOnceWhenTheFlagsAreFirstNeeded) {
  auto root = Command::New({.use = "tq"});
  root->spec().silence_errors = true;
  root->spec().silence_usage = true;
  int reached_binds = 0, other_binds = 0;
  std::string name;
  auto reached = Command::New({.use = "get"});
  reached->SetFlagBinder([&](Command& c) {
    ++reached_binds;
    c.PersistentFlags().StringVarP(&name, "name", "", "", "instance name");
  });
  reached->spec().run = [](Command&, const Args&) { return Error(); };
  auto other = Command::New({.use = "create"});
  other->SetFlagBinder([&](Command&) { ++other_binds; });
  other->spec().run = [](Command&, const Args&) { return Error(); };
  root->AddCommand(reached);
  root->AddCommand(other);
  EXPECT_EQ(reached_binds + other_binds, 0);

  std::ostringstream out, err;
  Command::Executed r = root->ExecuteC({"get", "--name", "web1"}, Streams{nullptr, &out, &err});
  EXPECT_TRUE(r.error.ok()) << r.error.message();
  EXPECT_EQ(name, "web1");
  EXPECT_EQ(reached_binds, 1);
  EXPECT_EQ(other_binds, 0);
  // Help of the sibling needs its flags; the binder never runs twice.
  other->LookupFlag("name");
  reached->Flags();
  EXPECT_EQ(reached_binds, 1);
  EXPECT_EQ(other_binds, 1);
}

}  // namespace
}  // namespace tq::cli
