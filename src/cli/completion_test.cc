#include "cli/completion.h"

#include <gtest/gtest.h>

#include "cli/args.h"

namespace tq::cli {
namespace {

using Strings = std::vector<std::string>;

// tq [--profile p] [-h]
//   compute          Manage compute
//     list [--zone z] [--all] [--file f] [--dir d] [--label l]...
//     create --name (required) [--size n]
//   config           Manage configuration (runs; valid args: get, set)
//   secret           (hidden)
class Completion : public testing::Test {
 protected:
  void SetUp() override {
    root_ = Command::New({.use = "tq", .short_help = "Root"});
    root_->PersistentFlags().SetSortFlags(false);
    root_->PersistentFlags().StringVarP(nullptr, "profile", "", "", "Set the custom profile.");
    root_->PersistentFlags().BoolVarP(nullptr, "help", "h", false, "Display help.");
    root_->spec().silence_errors = true;

    auto compute = Command::New({.use = "compute", .short_help = "Manage compute"});
    compute->spec().run = Noop();
    root_->AddCommand(compute);

    auto list = Command::New({.use = "list", .short_help = "List things", .args = NoArgs});
    FlagSet& lf = list->PersistentFlags();
    lf.SetSortFlags(false);
    lf.StringVarP(nullptr, "zone", "z", "", "Zone name.");
    lf.BoolVarP(nullptr, "all", "a", false, "All of them.");
    lf.StringVarP(nullptr, "file", "", "", "A file.");
    lf.StringVarP(nullptr, "dir", "", "", "A folder.");
    lf.StringSliceVarP(nullptr, "label", "", {}, "Labels.");
    lf.StringVarP(nullptr, "secret", "", "", "hidden");
    lf.MarkHidden("secret");
    list->spec().run = Noop();
    compute->AddCommand(list);
    // Definition order, as the program's help wants it.
    list->Flags().SetSortFlags(false);
    list->InheritedFlags().SetSortFlags(false);
    list->MarkPersistentFlagFilename("file", {"json", "yaml"});
    list->MarkPersistentFlagDirname("dir");
    EXPECT_TRUE(list->RegisterFlagCompletionFunc(
                        "zone",
                        [](Command& cmd, const Args& args, const std::string& to_complete) {
                          CompletionResult r;
                          for (std::string z : {"zone-a", "zone-b", "other"}) {
                            if (z.starts_with(to_complete))
                              r.completions.push_back(z + "\tin " + cmd.Name());
                          }
                          r.completions.push_back("args=" + std::to_string(args.size()));
                          r.directive =
                              kShellCompDirectiveNoFileComp | kShellCompDirectiveKeepOrder;
                          return r;
                        })
                    .ok());
    EXPECT_EQ(list->RegisterFlagCompletionFunc("zone", nullptr).message(),
              "RegisterFlagCompletionFunc: flag 'zone' already registered");
    EXPECT_EQ(list->RegisterFlagCompletionFunc("nope", nullptr).message(),
              "RegisterFlagCompletionFunc: flag 'nope' does not exist");

    auto create = Command::New({.use = "create", .short_help = "Create a thing"});
    create->PersistentFlags().StringVarP(nullptr, "name", "", "", "Name.");
    create->PersistentFlags().IntVarP(nullptr, "size", "", 0, "Size.");
    create->MarkPersistentFlagRequired("name");
    create->spec().run = Noop();
    compute->AddCommand(create);
    create->Flags().SetSortFlags(false);
    create->InheritedFlags().SetSortFlags(false);

    auto config = Command::New({.use = "config",
                                .short_help = "Manage configuration",
                                .valid_args = {"get\tRead a key", "set\tWrite a key"}});
    config->spec().run = Noop();
    root_->AddCommand(config);

    auto secret = Command::New({.use = "secret", .short_help = "Hidden"});
    secret->spec().hidden = true;
    secret->spec().run = Noop();
    root_->AddCommand(secret);
  }

  static RunFunc Noop() {
    return [](Command&, const Args&) { return Error(); };
  }

  // Runs the completion request; returns stdout, and stderr in err_.
  std::string Complete(const Strings& words, const char* request = kShellCompRequestCmd) {
    Strings argv{request};
    argv.insert(argv.end(), words.begin(), words.end());
    std::ostringstream out, err;
    Command::Executed r = root_->ExecuteC(argv, Streams{nullptr, &out, &err});
    EXPECT_TRUE(r.error.ok()) << r.error.message();
    err_ = err.str();
    return out.str();
  }

  std::shared_ptr<Command> root_;
  std::string err_;
};

TEST_F(Completion, CommandNames) {
  EXPECT_EQ(Complete({""}),
            "compute\tManage compute\nconfig\tManage configuration\nhelp\tHelp about any command\n"
            ":4\n");
  EXPECT_EQ(err_, "Completion ended with directive: ShellCompDirectiveNoFileComp\n");
  EXPECT_EQ(Complete({"co"}), "compute\tManage compute\nconfig\tManage configuration\n:4\n");
  EXPECT_EQ(Complete({"co"}, kShellCompNoDescRequestCmd), "compute\nconfig\n:4\n");
  EXPECT_EQ(Complete({"compute", ""}), "list\tList things\ncreate\tCreate a thing\n:4\n");
  // Flags before the words do not disturb the lookup.
  EXPECT_EQ(Complete({"--profile", "p", "compute", "cr"}), "create\tCreate a thing\n:4\n");
  // No candidates but the command's own: a leaf offers nothing, file completion stays on.
  EXPECT_EQ(Complete({"compute", "list", ""}), ":0\n");
  EXPECT_EQ(err_, "Completion ended with directive: ShellCompDirectiveDefault\n");
}

TEST_F(Completion, FlagNames) {
  EXPECT_EQ(Complete({"compute", "list", "--"}),
            "--profile\tSet the custom profile.\n--help\tDisplay help.\n"
            "--zone\tZone name.\n--all\tAll of them.\n--file\tA file.\n--dir\tA folder.\n"
            "--label\tLabels.\n:4\n");
  EXPECT_EQ(Complete({"compute", "list", "-"}),
            "--profile\tSet the custom profile.\n--help\tDisplay help.\n-h\tDisplay help.\n"
            "--zone\tZone name.\n-z\tZone name.\n--all\tAll of them.\n-a\tAll of them.\n"
            "--file\tA file.\n--dir\tA folder.\n--label\tLabels.\n:4\n");
  // Flags already given are not offered again, except lists.
  EXPECT_EQ(Complete({"compute", "list", "--all", "--label", "x", "--a"}), ":4\n");
  EXPECT_EQ(Complete({"compute", "list", "--label", "x", "--l"}), "--label\tLabels.\n:4\n");
  // A required flag not yet given is offered alone, also where a word is expected. (A tree
  // serves one execution: marks of given flags stay, so the order of these calls matters.)
  EXPECT_EQ(Complete({"compute", "create", "-"}), "--name\tName.\n:4\n");
  EXPECT_EQ(Complete({"compute", "create", ""}), "--name\tName.\n:0\n");
  EXPECT_EQ(Complete({"compute", "create", "--name", "n", "--"}),
            "--profile\tSet the custom profile.\n--help\tDisplay help.\n--size\tSize.\n:4\n");
}

TEST_F(Completion, FlagValues) {
  EXPECT_EQ(Complete({"compute", "list", "--zone", "zo"}),
            "zone-a\tin list\nzone-b\tin list\nargs=0\n:36\n");
  EXPECT_EQ(err_,
            "Completion ended with directive: ShellCompDirectiveNoFileComp, "
            "ShellCompDirectiveKeepOrder\n");
  EXPECT_EQ(Complete({"compute", "list", "--zone=o"}), "other\tin list\nargs=0\n:36\n");
  EXPECT_EQ(Complete({"compute", "list", "-z", ""}),
            "zone-a\tin list\nzone-b\tin list\nother\tin list\nargs=0\n:36\n");
  EXPECT_EQ(Complete({"compute", "list", "-az", ""}),
            "zone-a\tin list\nzone-b\tin list\nother\tin list\nargs=0\n:36\n");
  EXPECT_EQ(Complete({"compute", "list", "--file", ""}), "json\nyaml\n:8\n");
  EXPECT_EQ(Complete({"compute", "list", "--dir", ""}), ":16\n");
  // A bare boolean does not take the next word: that word is a positional argument.
  EXPECT_EQ(Complete({"compute", "list", "--all", ""}), ":0\n");
  // After "--" nothing is a flag any more.
  EXPECT_EQ(Complete({"compute", "list", "--", "--zone", ""}), ":0\n");
}

TEST_F(Completion, ValidArgs) {
  EXPECT_EQ(Complete({"config", ""}), "get\tRead a key\nset\tWrite a key\n:4\n");
  EXPECT_EQ(Complete({"config", "s"}, kShellCompNoDescRequestCmd), "set\n:4\n");
  EXPECT_EQ(Complete({"config", "get", ""}), ":0\n");  // only the first argument
}

TEST_F(Completion, HelpCommandCompletesCommandNames) {
  EXPECT_EQ(Complete({"help", "compute", "l"}), "list\tList things\n:4\n");
  EXPECT_EQ(Complete({"help", "s"}), ":4\n");  // hidden commands are not offered
}

TEST_F(Completion, Failures) {
  EXPECT_EQ(Complete({"nope", ""}), ":0\n");
  EXPECT_EQ(err_,
            "[Debug] [Error] unable to find a command for arguments: [nope]\n"
            "Completion ended with directive: ShellCompDirectiveDefault\n");
  EXPECT_EQ(Complete({"compute", "list", "--bad", "x", ""}), ":0\n");
  EXPECT_EQ(err_,
            "[Debug] [Error] Error while parsing flags from args [--bad x]: unknown flag: --bad\n"
            "Completion ended with directive: ShellCompDirectiveDefault\n");
  // A value asked for an unknown flag.
  EXPECT_EQ(Complete({"compute", "list", "--nope", ""}), ":0\n");
  EXPECT_EQ(err_,
            "[Debug] [Error] Error while parsing flags from args [--nope]: unknown flag: --nope\n"
            "Completion ended with directive: ShellCompDirectiveDefault\n");
  root_->Commands()[0]->Commands()[0]->spec().allow_unknown_flags = true;
  EXPECT_EQ(Complete({"compute", "list", "--nope", ""}), ":0\n");
  EXPECT_EQ(err_,
            "[Debug] [Error] Subcommand 'list' does not support flag 'nope'\n"
            "Completion ended with directive: ShellCompDirectiveDefault\n");
  // The request itself needs a word to complete.
  std::ostringstream out, err;
  Command::Executed r = root_->ExecuteC({kShellCompRequestCmd}, Streams{nullptr, &out, &err});
  EXPECT_EQ(r.error.message(), "requires at least 1 arg(s), only received 0");
}

TEST_F(Completion, RequestCommandExistsOnlyWhileCalled) {
  std::ostringstream out, err;
  root_->ExecuteC({"compute", "list"}, Streams{nullptr, &out, &err});
  for (const auto& c : root_->Commands()) EXPECT_NE(c->Name(), kShellCompRequestCmd);
  Complete({""});
  bool found = false;
  for (const auto& c : root_->Commands()) found |= c->Name() == kShellCompRequestCmd;
  EXPECT_TRUE(found);
  EXPECT_FALSE(root_->Commands().back()->IsAvailableCommand());
}

TEST(CompletionScript, Directives) {
  EXPECT_EQ(DirectiveString(0), "ShellCompDirectiveDefault");
  EXPECT_EQ(DirectiveString(kShellCompDirectiveError | kShellCompDirectiveNoSpace),
            "ShellCompDirectiveError, ShellCompDirectiveNoSpace");
  EXPECT_EQ(DirectiveString(64), "ERROR: unexpected ShellCompDirective value: 64");
}

TEST(CompletionScript, Fish) {
  auto root = Command::New({.use = "my-tool"});
  std::ostringstream with, without;
  GenFishCompletion(*root, with, true);
  GenFishCompletion(*root, without, false);
  const std::string s = with.str();
  EXPECT_TRUE(
      s.starts_with("# fish completion for my-tool                              "
                    "-*- shell-script -*-\n\nfunction __my_tool_debug\n"));
  EXPECT_NE(s.find("set -l requestComp \"MY_TOOL_ACTIVE_HELP=0 $args[1] __complete $args[2..-1] "
                   "$lastArg\""),
            std::string::npos);
  EXPECT_NE(without.str().find(" __completeNoDesc $args[2..-1]"), std::string::npos);
  EXPECT_NE(s.find("set -l shellCompDirectiveKeepOrder 32\n"), std::string::npos);
  EXPECT_NE(s.find("complete -c my-tool -e\n"), std::string::npos);
  EXPECT_EQ(s.find('@'), s.find("@=/:.,"));  // no placeholder left
}

}  // namespace
}  // namespace tq::cli
