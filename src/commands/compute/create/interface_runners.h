// Network interfaces of an existing instance: attach, detach and update one interface
// (interfaceRunner by mode), and add or remove its one-to-one NAT (natRunner).
#pragma once

#include <string>
#include <vector>

#include "cli/flag_set.h"
#include "commands/kit/resource_arg.h"
#include "commands/kit/resource_verbs.h"
#include "commands/kit/syncer.h"
#include "reqbuild/legacyflags/mask_flag_set.h"

namespace tq::commands::compute::create {

// Flag -> path of UpdateInstanceNetworkInterfaceRequest.
const reqbuild::legacyflags::FlagToPath& InterfaceUpdateMaskTable();

// mode is "attach", "detach" or "update".
class InterfaceRunner final : public kit::RunnerBase {
 public:
  explicit InterfaceRunner(std::string mode) : mode_(std::move(mode)) {}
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
  std::string index_;
  std::string subnet_id_;
  std::string subnet_name_;
  std::string ipv4_;
  std::string ipv6_;
  bool clear_ipv4_ = false;
  bool clear_ipv6_ = false;
  std::string nat_version_;
  std::string nat_address_;
  std::vector<std::string> security_group_ids_;
  bool clear_security_groups_ = false;
};

// remove selects remove-one-to-one-nat.
class NatRunner final : public kit::RunnerBase {
 public:
  explicit NatRunner(bool remove) : remove_(remove) {}
  lib::errors::Result<framework::FlagsLoad> BindFlags(cli::FlagSet& fs,
                                                      framework::Dependencies* deps) override;
  lib::errors::Result<framework::Value> Run(const framework::Context& ctx,
                                            framework::Dependencies* deps,
                                            const std::vector<std::string>& args) override;

 private:
  commands::kit::Syncer syncer_;
  kit::Arg arg_;
  std::string index_;
  std::string internal_address_;
  std::string version_;
  std::string address_;
  bool remove_ = false;
};

}  // namespace tq::commands::compute::create
