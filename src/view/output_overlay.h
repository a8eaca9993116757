// The view layer as the output encoders see it: results of generated
// commands are view-backed records, shown through the views' field order,
// JSON keys, always-written fields and record type names; hand-written
// commands hand raw messages to the encoders instead.
#pragma once

#include <google/protobuf/descriptor.h>

#include <memory>
#include <vector>

#include "output/result.h"
#include "view/view.h"

namespace tq::view {

// The overlay of `views` (which must outlive it).
std::shared_ptr<const output::MessageOverlay> NewOutputOverlay(const Views& views);
// The overlay of Global().
const std::shared_ptr<const output::MessageOverlay>& GlobalOutputOverlay();

// Results marked view-backed, carrying the overlay of `views`.
output::Result ViewMessage(output::MessagePtr message, const Views& views = Global());
output::Result ViewNullMessage(const google::protobuf::Descriptor* type,
                               const Views& views = Global());
output::Result ViewMessageList(const google::protobuf::Descriptor* type,
                               std::vector<output::MessagePtr> items,
                               const Views& views = Global());

}  // namespace tq::view
