// `tq auto-prompt shell-init <SHELL>`: a shell function wrapping the program so that a command
// line composed in the auto-prompt UI lands in the running shell's history.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "framework/command.h"

namespace tq::commands::builtin {

class ShellInit final : public framework::BindRunner {
 public:
  explicit ShellInit(std::string bin_name) : bin_name_(std::move(bin_name)) {}

  lib::errors::Result<framework::FlagsLoad> BindFlags(cli::FlagSet& flags,
                                                      framework::Dependencies* deps) override;
  lib::errors::Error RegisterFlagCompletion(cli::Command& cmd,
                                            framework::Dependencies* deps) override;
  lib::errors::Result<framework::Value> Run(const framework::Context& ctx,
                                            framework::Dependencies* deps,
                                            const std::vector<std::string>& args) override;

 private:
  std::string bin_name_;
};

// The "shell-init" command node for the executable `bin_name`.
framework::CommandPtr ShellInitCMD(const std::string& bin_name);

// The integration code of "bash", "zsh" or "fish" for `bin_name`; any other shell is the
// client error "unsupported shell type '<shell>' (expected bash, zsh or fish)".
lib::errors::Result<std::string> Render(std::string_view shell, std::string_view bin_name);

}  // namespace tq::commands::builtin
