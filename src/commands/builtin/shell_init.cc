#include "commands/builtin/shell_init.h"

#include "cli/args.h"
#include "framework/clierrors.h"
#include "lib/gofmt/sprintf.h"

namespace tq::commands::builtin {
namespace {

constexpr std::string_view kPlaceholder = "__TQ_BIN__";

constexpr char kBashTemplate[] = R"BASH(# __TQ_BIN__ shell integration (bash).
#
# Commands composed in the __TQ_BIN__ auto-prompt UI are injected into this
# shell's history, so Up-arrow recalls the full command exactly as if it had
# been typed at the prompt.
#
# Install (add to ~/.bashrc):
#   eval "$(__TQ_BIN__ auto-prompt shell-init bash)"

__TQ_BIN__() {
    # Completion requests come on every Tab: no history hand-over for them.
    if [ "$1" = "__complete" ] || [ "$1" = "__completeNoDesc" ]; then
        command __TQ_BIN__ "$@"
        return $?
    fi
    local __tqsi_cmd_file="" __tqsi_status=0 __tqsi_cmd=""
    __tqsi_cmd_file="$(mktemp "${TMPDIR:-/tmp}/__TQ_BIN__-autoprompt.XXXXXX" 2>/dev/null)"
    if [ -z "$__tqsi_cmd_file" ]; then
        command __TQ_BIN__ "$@"
        return $?
    fi
    TQ_CLI_AUTO_PROMPT_CMD_FILE="$__tqsi_cmd_file" TQ_CLI_AUTO_PROMPT_SHELL=bash command __TQ_BIN__ "$@"
    __tqsi_status=$?
    if [ -s "$__tqsi_cmd_file" ]; then
        IFS= read -r __tqsi_cmd < "$__tqsi_cmd_file"
        if [ -n "$__tqsi_cmd" ]; then
            history -s -- "$__tqsi_cmd"
        fi
    fi
    rm -f -- "$__tqsi_cmd_file"
    return $__tqsi_status
}
)BASH";

constexpr char kZshTemplate[] = R"ZSH(# __TQ_BIN__ shell integration (zsh).
#
# Commands composed in the __TQ_BIN__ auto-prompt UI are injected into this
# shell's history, so Up-arrow recalls the full command exactly as if it had
# been typed at the prompt. The entry goes through the normal zsh history
# machinery, so the HIST_* options (deduplication, shared history and the
# like) apply to it.
#
# Install (add to ~/.zshrc):
#   eval "$(__TQ_BIN__ auto-prompt shell-init zsh)"

__TQ_BIN__() {
    # Completion requests come on every Tab: no history hand-over for them.
    if [[ "$1" == "__complete" || "$1" == "__completeNoDesc" ]]; then
        command __TQ_BIN__ "$@"
        return $?
    fi
    local __tqsi_cmd_file="" __tqsi_status=0 __tqsi_cmd=""
    __tqsi_cmd_file="$(mktemp "${TMPDIR:-/tmp}/__TQ_BIN__-autoprompt.XXXXXX" 2>/dev/null)"
    if [[ -z "$__tqsi_cmd_file" ]]; then
        command __TQ_BIN__ "$@"
        return $?
    fi
    TQ_CLI_AUTO_PROMPT_CMD_FILE="$__tqsi_cmd_file" TQ_CLI_AUTO_PROMPT_SHELL=zsh command __TQ_BIN__ "$@"
    __tqsi_status=$?
    if [[ -s "$__tqsi_cmd_file" ]]; then
        __tqsi_cmd="$(<"$__tqsi_cmd_file")"
        if [[ -n "$__tqsi_cmd" ]]; then
            print -s -r -- "$__tqsi_cmd"
        fi
    fi
    rm -f -- "$__tqsi_cmd_file"
    return $__tqsi_status
}
)ZSH";

constexpr char kFishTemplate[] = R"FISH(# __TQ_BIN__ shell integration (fish).
#
# Commands composed in the __TQ_BIN__ auto-prompt UI are injected into this
# shell's history, so Up-arrow recalls the full command exactly as if it had
# been typed at the prompt.
#
# Install (add to ~/.config/fish/config.fish):
#   __TQ_BIN__ auto-prompt shell-init fish | source

function __TQ_BIN__ --wraps __TQ_BIN__ --description '__TQ_BIN__ with auto-prompt history integration'
    # Completion requests come on every Tab: no history hand-over for them.
    if test (count $argv) -ge 1; and contains -- $argv[1] __complete __completeNoDesc
        command __TQ_BIN__ $argv
        return $status
    end
    set -l __tqsi_cmd_file (mktemp 2>/dev/null)
    if test -z "$__tqsi_cmd_file"
        command __TQ_BIN__ $argv
        return $status
    end
    TQ_CLI_AUTO_PROMPT_CMD_FILE=$__tqsi_cmd_file TQ_CLI_AUTO_PROMPT_SHELL=fish command __TQ_BIN__ $argv
    set -l __tqsi_status $status
    # fish has no built-in that adds one history entry: the program appends the composed
    # command to fish's history file itself, and this file only signals that something was
    # composed. Merging lets the running shell see the new entry at once.
    if test -s "$__tqsi_cmd_file"
        history merge 2>/dev/null
    end
    rm -f -- "$__tqsi_cmd_file"
    return $__tqsi_status
end
)FISH";

constexpr char kLongHelp[] =
    "Output a shell snippet that mirrors commands composed in the auto-prompt UI\n"
    "into the current shell session's history, so Up-arrow recalls them exactly\n"
    "as if they had been typed at the prompt.\n"
    "\n"
    "Supported shells: bash, zsh, fish.\n"
    "\n"
    "Installation:\n"
    "  bash:  echo 'eval \"$(%[1]s auto-prompt shell-init bash)\"' >> ~/.bashrc\n"
    "  zsh:   echo 'eval \"$(%[1]s auto-prompt shell-init zsh)\"' >> ~/.zshrc\n"
    "  fish:  echo '%[1]s auto-prompt shell-init fish | source' >> ~/.config/fish/config.fish\n"
    "\n"
    "Without this integration the composed command is still appended to the\n"
    "shell's history file, but only new sessions (bash) or share_history\n"
    "sessions (zsh) see it \xe2\x80\x94 the current session does not.";

}  // namespace

lib::errors::Result<std::string> Render(std::string_view shell, std::string_view bin_name) {
  std::string text;
  if (shell == "bash") {
    text = kBashTemplate;
  } else if (shell == "zsh") {
    text = kZshTemplate;
  } else if (shell == "fish") {
    text = kFishTemplate;
  } else {
    return framework::Newf("unsupported shell type '%s' (expected bash, zsh or fish)", shell);
  }
  for (size_t pos = 0; (pos = text.find(kPlaceholder, pos)) != std::string::npos;
       pos += bin_name.size()) {
    text.replace(pos, kPlaceholder.size(), bin_name);
  }
  return text;
}

lib::errors::Result<framework::FlagsLoad> ShellInit::BindFlags(cli::FlagSet&,
                                                               framework::Dependencies*) {
  return framework::FlagsLoad();
}

lib::errors::Error ShellInit::RegisterFlagCompletion(cli::Command&, framework::Dependencies*) {
  return {};
}

lib::errors::Result<framework::Value> ShellInit::Run(const framework::Context&,
                                                     framework::Dependencies* deps,
                                                     const std::vector<std::string>& args) {
  lib::errors::Result<std::string> text = Render(args.at(0), bin_name_);
  if (!text.ok()) return text.error();
  std::ostream& out = deps->Stdout();
  out.write(text->data(), static_cast<std::streamsize>(text->size()));
  out.flush();
  if (!out) {
    out.clear();
    return lib::errors::New("short write");
  }
  return framework::Value();
}

framework::CommandPtr ShellInitCMD(const std::string& bin_name) {
  auto cmd = std::make_shared<framework::Command>();
  cmd->use = "shell-init <SHELL>";
  cmd->short_help =
      "Output shell integration code (current-session history for auto-prompt commands)";
  cmd->long_help = lib::gofmt::Sprintf(kLongHelp, bin_name);
  cmd->no_init_service = true;
  cmd->args = cli::ExactArgs(1);
  cmd->bind_runner = std::make_shared<ShellInit>(bin_name);
  return cmd;
}

}  // namespace tq::commands::builtin
