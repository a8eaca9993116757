// The compute table registry: how the text format prints lists of compute resources (and the
// two non-table text forms of serial-port output and instance-group logs).
#pragma once

#include <memory>

#include "commands/compute/legacyoutput/cells.h"
#include "output/text_registry.h"

namespace tq::commands::compute::legacyoutput {

// A registry filled with every compute table; `now` is the clock of managed-instance ages.
// Stops the process when a registration is refused (the set is fixed).
std::unique_ptr<output::TextEncoderRegistry> NewComputeTables(NowFunc now);

// The process-wide registry, filled on first use with the real clock.
const output::TextEncoderRegistry& ComputeTables();

}  // namespace tq::commands::compute::legacyoutput
