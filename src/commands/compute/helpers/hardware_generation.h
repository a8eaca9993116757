// --hardware-generation-id and --hardware-features of the disk, image and snapshot create
// commands.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "cli/flag_set.h"
#include "lib/errors/result.h"
#include "tarvon/rozuz/compute/v1/hardware_generation.pb.h"

namespace tq::commands::compute::helpers {

struct HardwareGenerationFlags {
  std::string hardware_generation_id;
  std::map<std::string, std::string> hardware_features;

  void AddHardwareGenerationFlags(cli::FlagSet& fs);

  // Nothing when neither flag was given. Client errors of one line:
  //   "argument --hardware-generation-id must be one of: legacy, generation2"
  //   "argument --hardware-generation-id must be specified (one of: legacy, generation2)"
  //   "unsupported hardware feature \"<key>\", supported for <gen> generation are: <keys>"
  //   "pci_topology must be one of: v1, v2"
  //   "vtpm_enabled must be one of: true, false"
  lib::errors::Result<std::optional<tarvon::rozuz::compute::v1::HardwareGeneration>>
  ParseHardwareGenerationFlags() const;
};

}  // namespace tq::commands::compute::helpers
