// The "components" group: `update` installs the latest or a chosen release through the
// staging folder, the hidden `post-update` refreshes the completion and shell-integration files
// from inside the new executable, and `restore` puts the previous installation back.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "commands/builtin/binary_info.h"
#include "commands/builtin/completion_scripts.h"
#include "framework/command.h"
#include "lib/clock/time.h"
#include "lib/fs/file_system.h"

namespace tq::commands::builtin {

struct ComponentsParams {
  BinaryInfo info;
  std::string bin_name = "tq";
  // The run's update source (flag, environment or profile, else the build's default), from the
  // run's container.
  std::function<std::string(framework::Dependencies*)> update_source;
  std::string os;
  std::string arch;
  // The running executable; components::ExecPath when empty (tests point it at a sandbox).
  std::function<lib::errors::Result<std::string>()> exec_path;
  // The current time; the system clock when empty.
  std::function<lib::clock::WallTime()> now;
  // Draw the download progress line; standard error's terminal state when empty.
  std::function<bool()> progress;
  // The file system the installation is changed through; the real one when null.
  lib::fs::FileSystem* install_fs = nullptr;
};

class Update final : public framework::BindRunner {
 public:
  explicit Update(ComponentsParams params) : params_(std::move(params)) {}
  lib::errors::Result<framework::FlagsLoad> BindFlags(cli::FlagSet& flags,
                                                      framework::Dependencies* deps) override;
  lib::errors::Error RegisterFlagCompletion(cli::Command& cmd,
                                            framework::Dependencies* deps) override;
  lib::errors::Result<framework::Value> Run(const framework::Context& ctx,
                                            framework::Dependencies* deps,
                                            const std::vector<std::string>& args) override;

  std::string version;

 private:
  ComponentsParams params_;
};

class PostUpdate final : public framework::BindRunner {
 public:
  PostUpdate(framework::Command* root, ComponentsParams params, Generator generate = Generator())
      : root_(root), params_(std::move(params)), generate_(std::move(generate)) {}
  lib::errors::Result<framework::FlagsLoad> BindFlags(cli::FlagSet& flags,
                                                      framework::Dependencies* deps) override;
  lib::errors::Error RegisterFlagCompletion(cli::Command& cmd,
                                            framework::Dependencies* deps) override;
  lib::errors::Result<framework::Value> Run(const framework::Context& ctx,
                                            framework::Dependencies* deps,
                                            const std::vector<std::string>& args) override;

 private:
  framework::Command* root_;
  ComponentsParams params_;
  Generator generate_;
};

class RestoreUpdate final : public framework::BindRunner {
 public:
  explicit RestoreUpdate(ComponentsParams params) : params_(std::move(params)) {}
  lib::errors::Result<framework::FlagsLoad> BindFlags(cli::FlagSet& flags,
                                                      framework::Dependencies* deps) override;
  lib::errors::Error RegisterFlagCompletion(cli::Command& cmd,
                                            framework::Dependencies* deps) override;
  lib::errors::Result<framework::Value> Run(const framework::Context& ctx,
                                            framework::Dependencies* deps,
                                            const std::vector<std::string>& args) override;

 private:
  ComponentsParams params_;
};

// The group node with update, post-update and restore, in this order. `root` is the root node
// whose tree the post-update step writes completion files for.
framework::CommandPtr ComponentsCMD(framework::Command* root, const ComponentsParams& params);

// Rewrites the completion files (through a temporary file) and the shell-integration files of
// the installation `install_dir` that exist; nothing is created.
lib::errors::Error PostUpdateWithCompletion(cli::Command& root, const std::string& install_dir,
                                            const std::string& bin_name, const Generator& generate);

}  // namespace tq::commands::builtin
