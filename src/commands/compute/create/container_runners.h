// create-with-container (instance create on a container-optimised image with a container
// declaration, compose file or declaration file in the metadata) and update-container (rewrites
// that metadata of an existing instance).
#pragma once

#include <string>
#include <vector>

#include "commands/kit/resource_arg.h"
#include "commands/compute/create/container_flags.h"
#include "commands/compute/create/create_runner.h"

namespace tq::commands::compute::create {

class CreateWithContainerRunner final : public CreateRunner {
 public:
  lib::errors::Result<framework::FlagsLoad> BindFlags(cli::FlagSet& fs,
                                                      framework::Dependencies* deps) override;
  lib::errors::Result<framework::Value> Run(const framework::Context& ctx,
                                            framework::Dependencies* deps,
                                            const std::vector<std::string>& args) override;

 private:
  ContainerFlags container_;
};

class UpdateContainerRunner final : public kit::RunnerBase {
 public:
  lib::errors::Result<framework::FlagsLoad> BindFlags(cli::FlagSet& fs,
                                                      framework::Dependencies* deps) override;
  lib::errors::Result<framework::Value> Run(const framework::Context& ctx,
                                            framework::Dependencies* deps,
                                            const std::vector<std::string>& args) override;

  // The current declaration text with the given container flags applied.
  lib::errors::Result<ContainerSpec> MergeSpec(kit::Run& run, const std::string& current) const;

 private:
  lib::errors::Error Validate() const;
  lib::errors::Result<std::vector<ContainerEnv>> MergeEnv(kit::Run& run,
                                                          const Container& container) const;
  std::pair<std::vector<Volume>, std::vector<VolumeMount>> MergeVolumes(
      const ContainerSpec& spec) const;
  bool Changed(std::string_view name) const { return fs_->Changed(name); }

  commands::kit::Syncer syncer_;
  kit::Arg arg_;
  cli::FlagSet* fs_ = nullptr;
  ContainerFlags container_;
  bool clear_container_args_ = false;
  bool clear_container_command_ = false;
  bool clear_container_volumes_ = false;
  std::string remove_container_env_;
  std::string remove_container_volume_;
};

}  // namespace tq::commands::compute::create
