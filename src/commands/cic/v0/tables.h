// The text tables of the older-style interconnect tree: how a list of each kind prints.
#pragma once

#include "output/text_registry.h"

namespace tq::commands::cic::v0 {

// The tree's own registry, filled on first use; a refused registration stops the process.
const output::TextEncoderRegistry& Tables();

}  // namespace tq::commands::cic::v0
