// Default sizes of created disks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "lib/errors/result.h"
#include "sdk/connector.h"
#include "sdk/context.h"

namespace tq::commands::compute::helpers {

inline constexpr int64_t kGiB = int64_t{1} << 30;
// A disk created with neither a size nor an image or snapshot to take one from: 150 GiB.
inline constexpr int64_t kDefaultDiskSize = 150 * kGiB;

// `size` rounded up to whole GiB (unsigned 64-bit arithmetic).
int64_t RoundUpToGiB(int64_t size);

// The image's min_disk_size, else its storage_size, rounded up to whole GiB; 1 GiB when both are
// 0. A failed Get comes back unchanged.
lib::errors::Result<int64_t> SizeFromImage(const sdk::Context& ctx,
                                           std::shared_ptr<const sdk::Connector> sdk,
                                           const std::string& image_id);
// The snapshot's disk_size rounded up to whole GiB; 1 GiB for 0.
lib::errors::Result<int64_t> SizeFromSnapshot(const sdk::Context& ctx,
                                              std::shared_ptr<const sdk::Connector> sdk,
                                              const std::string& snapshot_id);

}  // namespace tq::commands::compute::helpers
