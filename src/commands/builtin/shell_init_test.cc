#include "commands/builtin/shell_init.h"

#include <gtest/gtest.h>

namespace tq::commands::builtin {
namespace {

size_t Count(const std::string& text, std::string_view word) {
  size_t n = 0;
  for (size_t pos = 0; (pos = text.find(word, pos)) != std::string::npos; pos += word.size()) ++n;
  return n;
}

TEST(ShellInit, RenderFillsEveryPlaceholder) {
  struct Case {
    std::string shell;
    size_t uses;  // places that name the program
    std::string function;
  };
  const Case cases[] = {
      {"bash", 8, "\ntq-dev() {\n"},
      {"zsh", 8, "\ntq-dev() {\n"},
      {"fish", 9, "\nfunction tq-dev --wraps tq-dev "},
  };
  for (const Case& c : cases) {
    lib::errors::Result<std::string> text = Render(c.shell, "tq-dev");
    ASSERT_TRUE(text.ok()) << c.shell;
    EXPECT_EQ(Count(*text, "__TQ_BIN__"), 0u) << c.shell;
    EXPECT_EQ(Count(*text, "tq-dev"), c.uses) << c.shell;
    EXPECT_NE(text->find(c.function), std::string::npos) << *text;
    EXPECT_TRUE(text->starts_with("# tq-dev shell integration (" + c.shell + ").\n")) << *text;
  }
  EXPECT_NE(Render("bash", "tq-dev")->find("/tq-dev-autoprompt.XXXXXX"), std::string::npos);
}

TEST(ShellInit, RenderRefusesOtherShells) {
  for (const char* shell : {"Bash", "powershell", "", "sh"}) {
    lib::errors::Result<std::string> text = Render(shell, "tq");
    ASSERT_FALSE(text.ok()) << shell;
    EXPECT_EQ(text.error().Text(),
              "unsupported shell type '" + std::string(shell) + "' (expected bash, zsh or fish)");
  }
}

TEST(ShellInit, CommandNode) {
  framework::CommandPtr cmd = ShellInitCMD("tqx");
  EXPECT_EQ(cmd->use, "shell-init <SHELL>");
  EXPECT_TRUE(cmd->no_init_service);
  EXPECT_EQ(cmd->long_help,
            "Output a shell snippet that mirrors commands composed in the auto-prompt UI\n"
            "into the current shell session's history, so Up-arrow recalls them exactly\n"
            "as if they had been typed at the prompt.\n"
            "\n"
            "Supported shells: bash, zsh, fish.\n"
            "\n"
            "Installation:\n"
            "  bash:  echo 'eval \"$(tqx auto-prompt shell-init bash)\"' >> ~/.bashrc\n"
            "  zsh:   echo 'eval \"$(tqx auto-prompt shell-init zsh)\"' >> ~/.zshrc\n"
            "  fish:  echo 'tqx auto-prompt shell-init fish | source' >> "
            "~/.config/fish/config.fish\n"
            "\n"
            "Without this integration the composed command is still appended to the\n"
            "shell's history file, but only new sessions (bash) or share_history\n"
            "sessions (zsh) see it \xe2\x80\x94 the current session does not.");
}

}  // namespace
}  // namespace tq::commands::builtin
