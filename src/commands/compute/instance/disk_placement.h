// The --secondary-disk-placement flag of relocate (to another zone, with new interfaces and
// disk placements).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "commands/compute/create/collectors.h"
#include "commands/kit/run_services.h"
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

}  // namespace tq::commands::compute::instance
