// The runner of the hidden `tq completion <SHELL>`: static bash and zsh scripts of the whole
// tree, or the parser's dynamic fish script.
#pragma once

#include <string>
#include <vector>

#include "commands/builtin/completion_scripts.h"
#include "framework/command.h"

namespace tq::commands::builtin {

class Completion final : public framework::BindRunner {
 public:
  // `root` is the root node of the tree the scripts describe; not owned. An empty generator
  // selects the built-in ones.
  Completion(framework::Command* root, std::string bin_name, Generator generate = Generator());

  lib::errors::Result<framework::FlagsLoad> BindFlags(cli::FlagSet& flags,
                                                      framework::Dependencies* deps) override;
  lib::errors::Error RegisterFlagCompletion(cli::Command& cmd,
                                            framework::Dependencies* deps) override;
  lib::errors::Result<framework::Value> Run(const framework::Context& ctx,
                                            framework::Dependencies* deps,
                                            const std::vector<std::string>& args) override;

  bool without_desc = false;

 private:
  framework::Command* root_;
  std::string bin_name_;
  Generator generate_;
};

}  // namespace tq::commands::builtin
