// relocate (to another zone, with new interfaces and disk placements).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "commands/kit/resource_arg.h"
#include "commands/compute/create/collectors.h"
#include "commands/compute/create/network_spec.h"
#include "commands/kit/resource_verbs.h"
#include "commands/kit/syncer.h"
#include "tarvon/rozuz/compute/v1/instance_service.pb.h"

namespace tq::commands::compute::instance {

// One occurrence of --secondary-disk-placement.
class DiskPlacementChange final : public create::PropertyElement {
 public:
  void BindFlags(flags::keyvalue::FlagSet& fs);
  // Exactly one of disk-id and disk-name ("exactly one of 'disk-name' or 'disk-id' should be
  // set"); names resolved in the profile's folder, a group name winning over a group ID.
  lib::errors::Result<tarvon::rozuz::compute::v1::DiskPlacementPolicyChange> Parse(
      kit::Run& run) const;

  std::string disk_id;
  std::string disk_name;
  std::string group_id;
  std::string group_name;
  int64_t partition = 0;
};

using DiskPlacementChanges = create::ListCollector<DiskPlacementChange>;

class RelocateRunner final : public kit::RunnerBase {
 public:
  lib::errors::Result<framework::FlagsLoad> BindFlags(cli::FlagSet& fs,
                                                      framework::Dependencies* deps) override;
  lib::errors::Result<framework::Value> Run(const framework::Context& ctx,
                                            framework::Dependencies* deps,
                                            const std::vector<std::string>& args) override;

 private:
  commands::kit::Syncer syncer_;
  kit::Arg arg_;
  std::string zone_id_;
  std::string boot_group_id_;
  std::string boot_group_name_;
  int64_t boot_partition_ = 0;
  create::NetworkInterfaces network_;
  DiskPlacementChanges placements_;
};

}  // namespace tq::commands::compute::instance
