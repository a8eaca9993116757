// The compute package's place in the command tree: the groups of the compute v0 tree, their
// registration, and the usage error of a bare `tq compute`.
#pragma once

#include <string>

#include "framework/command.h"

namespace tq::commands::compute {

// Fresh compute groups in their order (instance, connect-to-serial-port, ssh), each with every
// runner of its subtree in the older output style.
framework::CommandList Commands();

// Registers, once per process, the injection that fills the compute v0 tree with Commands() and
// the root-level injection ApplyRootCompatibility.
void Inject();

// Edits the `compute` root of `roots` in place: the root, its v0 tree and both instance groups
// fail with the usage error instead of showing help.
framework::CommandList ApplyRootCompatibility(framework::CommandList roots);

// Installs the usage-error runner on `cmd` when it is named compute, v0 or instance, and on its
// v0 and instance children, their path extended by the child's name.
void RequireComputeCommand(framework::Command& cmd, const std::string& path);

// The runner of a compute group that needs a command word: it always fails with
// "command name argument expected" and the usage of `path`.
class MissingComputeCommand final : public framework::BindRunner {
 public:
  explicit MissingComputeCommand(std::string path) : path_(std::move(path)) {}
  lib::errors::Result<framework::FlagsLoad> BindFlags(cli::FlagSet&,
                                                      framework::Dependencies*) override {
    return framework::FlagsLoad();
  }
  lib::errors::Error RegisterFlagCompletion(cli::Command&, framework::Dependencies*) override {
    return {};
  }
  lib::errors::Result<framework::Value> Run(const framework::Context& ctx,
                                            framework::Dependencies* deps,
                                            const std::vector<std::string>& args) override;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The former name of Inject().
inline void RegisterComputeCommands() { Inject(); }

}  // namespace tq::commands::compute
