// attach-disk, detach-disk, attach-filesystem and detach-filesystem of an existing instance:
// two runner types, each made twice with a fixed mode word.
#pragma once

#include <string>
#include <vector>

#include "cli/flag_set.h"
#include "commands/kit/resource_arg.h"
#include "commands/kit/resource_verbs.h"
#include "commands/kit/syncer.h"

namespace tq::commands::compute::create {

// mode is "attach" or "detach".
class DiskRunner final : public kit::RunnerBase {
 public:
  explicit DiskRunner(std::string mode) : mode_(std::move(mode)) {}
  lib::errors::Result<framework::FlagsLoad> BindFlags(cli::FlagSet& fs,
                                                      framework::Dependencies* deps) override;
  lib::errors::Result<framework::Value> Run(const framework::Context& ctx,
                                            framework::Dependencies* deps,
                                            const std::vector<std::string>& args) override;

 private:
  commands::kit::Syncer syncer_;
  kit::Arg arg_;
  cli::FlagSet* fs_ = nullptr;
  std::string mode_;
  std::string disk_id_;
  std::string disk_name_;
  std::string device_name_;
  std::string disk_mode_;
  bool auto_delete_ = false;
};

class FilesystemRunner final : public kit::RunnerBase {
 public:
  explicit FilesystemRunner(std::string mode) : mode_(std::move(mode)) {}
  lib::errors::Result<framework::FlagsLoad> BindFlags(cli::FlagSet& fs,
                                                      framework::Dependencies* deps) override;
  lib::errors::Result<framework::Value> Run(const framework::Context& ctx,
                                            framework::Dependencies* deps,
                                            const std::vector<std::string>& args) override;

 private:
  commands::kit::Syncer syncer_;
  kit::Arg arg_;
  cli::FlagSet* fs_ = nullptr;
  std::string mode_;
  std::string filesystem_id_;
  std::string filesystem_name_;
  std::string device_name_;
  std::string access_mode_;
};

}  // namespace tq::commands::compute::create
