#include "commands/builtin/completion_scripts.h"

#include <gtest/gtest.h>

#include <sstream>

namespace tq::commands::builtin {
namespace {

std::shared_ptr<cli::Command> NewCmd(std::string use, std::vector<std::string> aliases = {},
                                     bool hidden = false) {
  cli::CommandSpec spec;
  spec.use = std::move(use);
  spec.aliases = std::move(aliases);
  spec.hidden = hidden;
  spec.run = [](cli::Command&, const cli::Args&) { return cli::Error(); };
  return cli::Command::New(std::move(spec));
}

// tq [--debug --profile/-p, hidden --secret]
//   compute (aliases cmp, c'x) [--zone]
//     instance <ID> (aliases vm, instance) [--name/-n]
//   completion (hidden), help
std::shared_ptr<cli::Command> Tree() {
  auto root = NewCmd("tq");
  root->PersistentFlags().BoolVarP(nullptr, "debug", "", false, "");
  root->PersistentFlags().StringVarP(nullptr, "profile", "p", "", "");
  root->PersistentFlags().StringVarP(nullptr, "secret", "", "", "");
  EXPECT_TRUE(root->PersistentFlags().MarkHidden("secret").ok());
  auto compute = NewCmd("compute", {"cmp", "c'x"});
  compute->Flags().StringVarP(nullptr, "zone", "", "", "");
  auto instance = NewCmd("instance <ID>", {"vm", "instance"});
  instance->Flags().StringVarP(nullptr, "name", "n", "", "");
  compute->AddCommand(instance);
  root->AddCommand(compute);
  root->AddCommand(NewCmd("completion", {}, /*hidden=*/true));
  root->AddCommand(NewCmd("help"));
  return root;
}

std::string Bash(cli::Command& root, std::string_view bin) {
  std::ostringstream out;
  EXPECT_FALSE(WriteBashCompletion(root, out, bin));
  return out.str();
}

TEST(CompletionScripts, BashTables) {
  auto root = Tree();
  const std::string text = Bash(*root, "tq");
  EXPECT_TRUE(text.starts_with("# Static bash completion for tq")) << text;
  const std::string subs =
      "_tq_sub() {\n"
      "    case \"$1\" in\n"
      "        'tq') _tq_ret='c'\\''x cmp compute' ;;\n"
      "        'tq:compute') _tq_ret='instance vm' ;;\n"
      "        'tq:cmp') _tq_ret='instance vm' ;;\n"
      "        'tq:c'\\''x') _tq_ret='instance vm' ;;\n"
      "        *) _tq_ret='' ;;\n"
      "    esac\n"
      "}\n\n";
  EXPECT_NE(text.find(subs), std::string::npos) << text;
  // Each path carries the flags it adds over its parent; aliases repeat the subtree.
  const std::string flags =
      "_tq_flag() {\n"
      "    case \"$1\" in\n"
      "        'tq') _tq_ret='--debug --profile -p' ;;\n"
      "        'tq:compute') _tq_ret='--zone' ;;\n"
      "        'tq:compute:instance') _tq_ret='--name -n' ;;\n"
      "        'tq:compute:vm') _tq_ret='--name -n' ;;\n"
      "        'tq:cmp') _tq_ret='--zone' ;;\n"
      "        'tq:cmp:instance') _tq_ret='--name -n' ;;\n"
      "        'tq:cmp:vm') _tq_ret='--name -n' ;;\n"
      "        'tq:c'\\''x') _tq_ret='--zone' ;;\n"
      "        'tq:c'\\''x:instance') _tq_ret='--name -n' ;;\n"
      "        'tq:c'\\''x:vm') _tq_ret='--name -n' ;;\n"
      "        *) _tq_ret='' ;;\n"
      "    esac\n"
      "}\n\n";
  EXPECT_NE(text.find(flags), std::string::npos) << text;
  EXPECT_NE(text.find("_tq_value_flag() {\n    case \"$1\" in\n        'config') _tq_ret=1 ;;\n"
                      "        'config-path') _tq_ret=1 ;;\n"),
            std::string::npos);
  EXPECT_NE(text.find("        'update-source') _tq_ret=1 ;;\n        *) _tq_ret='' ;;\n"),
            std::string::npos);
  EXPECT_EQ(text.find("tq:completion"), std::string::npos);
  EXPECT_EQ(text.find("tq:help"), std::string::npos);
  EXPECT_EQ(text.find("secret"), std::string::npos);
  EXPECT_TRUE(text.ends_with("\ncomplete -o default -F __start_tq tq\n")) << text;
}

TEST(CompletionScripts, ZshTables) {
  auto root = Tree();
  std::ostringstream out;
  ASSERT_FALSE(WriteZshCompletion(*root, out, "tq.exe"));
  const std::string text = out.str();
  EXPECT_TRUE(text.starts_with("#compdef tq.exe\n\n# ")) << text;
  const std::string tables =
      "typeset -gA _tq_exe_sub _tq_exe_flag\n"
      "_tq_exe_sub[tq_exe]='c'\\''x cmp compute'\n"
      "_tq_exe_flag[tq_exe]='--debug --profile -p'\n"
      "_tq_exe_sub[tq_exe:compute]='instance vm'\n"
      "_tq_exe_flag[tq_exe:compute]='--debug --profile --zone -p'\n"
      "_tq_exe_flag[tq_exe:compute:instance]='--debug --name --profile -n -p'\n"
      "_tq_exe_flag[tq_exe:compute:vm]='--debug --name --profile -n -p'\n"
      "_tq_exe_sub[tq_exe:cmp]='instance vm'\n";
  EXPECT_NE(text.find(tables), std::string::npos) << text;
  EXPECT_NE(text.find("\n\n_tq_exe() {\n"), std::string::npos);
  EXPECT_TRUE(text.ends_with("\ncompdef _tq_exe tq.exe\n")) << text;
  EXPECT_NE(Bash(*root, "tq.exe").find("complete -o default -F __start_tq_exe tq.exe\n"),
            std::string::npos);
}

TEST(CompletionScripts, FuncID) {
  const std::pair<std::string, std::string> cases[] = {
      {"tq", "tq"},
      {"tq.exe", "tq_exe"},
      {"tq-dev", "tq_dev"},
      {"", "tq"},
      {"A_9", "A_9"},
      {"\xd1\x82q", "_q"},                 // a two-byte character is one underscore
      {"\xe6\x97\xa5\xe6\x9c\xac", "__"},  // two three-byte characters
      {"a\xff\xfe"
       "b",
       "a__b"},  // stray bytes count one each
  };
  for (const auto& [bin, want] : cases) EXPECT_EQ(FuncID(bin), want) << bin;
}

TEST(CompletionScripts, GeneratorChoosesByShell) {
  auto root = Tree();
  std::ostringstream out;
  EXPECT_FALSE(Generator().Write(*root, out, "bash", "tq"));
  EXPECT_EQ(out.str(), Bash(*root, "tq"));
  for (const char* shell : {"fish", "Bash", "powershell", ""}) {
    lib::errors::Error err = Generator().Write(*root, out, shell, "tq");
    ASSERT_TRUE(err) << shell;
    EXPECT_EQ(err.Text(), "unsupported shell type '" + std::string(shell) + "'");
  }
  std::string seen;
  Generator custom(
      [&seen](cli::Command& cmd, std::ostream&, std::string_view shell, std::string_view bin) {
        seen = cmd.Name() + " " + std::string(shell) + " " + std::string(bin);
        return lib::errors::Error();
      });
  EXPECT_FALSE(custom.Write(*root, out, "powershell", "x"));
  EXPECT_EQ(seen, "tq powershell x");
}

TEST(CompletionScripts, FailingWriteIsReturned) {
  auto root = Tree();
  std::ostream broken(nullptr);
  EXPECT_TRUE(WriteBashCompletion(*root, broken, "tq"));
  EXPECT_TRUE(WriteZshCompletion(*root, broken, "tq"));
}

}  // namespace
}  // namespace tq::commands::builtin
