// The instance verbs that need nothing beyond the standard shapes: get (with --full),
// get-serial-port-output and the lifecycle verbs stop, start, restart and
// simulate-maintenance-event. list, delete and list-operations are the standard runners.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "commands/kit/resource_arg.h"
#include "commands/kit/resource_verbs.h"
#include "commands/kit/syncer.h"
#include "sdk/services/compute/compute.h"

namespace tq::commands::compute::instance {

// kind "instance", "Instance id." / "Instance name.", instance_id, the instance lookups.
kit::ResourceSpec InstanceSpec();

using ListRunner = kit::ListRunner<sdk::services::compute::InstanceService>;
using DeleteRunner = kit::DeleteRunner<sdk::services::compute::InstanceService>;
using LabelsRunner = kit::LabelsRunner<sdk::services::compute::InstanceService>;
using OperationsRunner = kit::ListOperationsRunner<sdk::services::compute::InstanceService>;

// get: the standard get shape, with view FULL under --full.
class GetRunner final : public kit::RunnerBase {
 public:
  lib::errors::Result<framework::FlagsLoad> BindFlags(cli::FlagSet& fs,
                                                      framework::Dependencies* deps) override;
  lib::errors::Result<framework::Value> Run(const framework::Context& ctx,
                                            framework::Dependencies* deps,
                                            const std::vector<std::string>& args) override;

 private:
  kit::Arg arg_;
  bool full_ = false;
};

// get-serial-port-output: GetSerialPortOutput of --port (default 1).
class SerialOutputRunner final : public kit::RunnerBase {
 public:
  lib::errors::Result<framework::FlagsLoad> BindFlags(cli::FlagSet& fs,
                                                      framework::Dependencies* deps) override;
  lib::errors::Result<framework::Value> Run(const framework::Context& ctx,
                                            framework::Dependencies* deps,
                                            const std::vector<std::string>& args) override;

 private:
  kit::Arg arg_;
  int64_t port_ = 1;
};

// stop, start, restart and simulate-maintenance-event, by `mode`; another mode stops the process
// with "unknown instance action".
class LifecycleRunner final : public kit::RunnerBase {
 public:
  explicit LifecycleRunner(std::string mode) : mode_(std::move(mode)) {}
  lib::errors::Result<framework::FlagsLoad> BindFlags(cli::FlagSet& fs,
                                                      framework::Dependencies* deps) override;
  lib::errors::Result<framework::Value> Run(const framework::Context& ctx,
                                            framework::Dependencies* deps,
                                            const std::vector<std::string>& args) override;

 private:
  commands::kit::Syncer syncer_;
  kit::Arg arg_;
  std::string mode_;
};

}  // namespace tq::commands::compute::instance
