#include "commands/compute/helpers/disk_size.h"

#include "sdk/services/compute/compute.h"

namespace tq::commands::compute::helpers {

namespace v1 = tarvon::rozuz::compute::v1;
using sdk::services::compute::ImageService;
using sdk::services::compute::SnapshotService;

int64_t RoundUpToGiB(int64_t size) {
  const uint64_t gib = static_cast<uint64_t>(kGiB);
  return static_cast<int64_t>((static_cast<uint64_t>(size) + gib - 1) / gib * gib);
}

lib::errors::Result<int64_t> SizeFromImage(const sdk::Context& ctx,
                                           std::shared_ptr<const sdk::Connector> sdk,
                                           const std::string& image_id) {
  v1::GetImageRequest request;
  request.set_image_id(image_id);
  auto image =
      sdk::services::Client<ImageService>(std::move(sdk)).Call<ImageService::Get>(ctx, request);
  if (!image.ok()) return image.error();
  if (image->min_disk_size() != 0) return RoundUpToGiB(image->min_disk_size());
  if (image->storage_size() != 0) return RoundUpToGiB(image->storage_size());
  return kGiB;
}

lib::errors::Result<int64_t> SizeFromSnapshot(const sdk::Context& ctx,
                                              std::shared_ptr<const sdk::Connector> sdk,
                                              const std::string& snapshot_id) {
  v1::GetSnapshotRequest request;
  request.set_snapshot_id(snapshot_id);
  auto snapshot = sdk::services::Client<SnapshotService>(std::move(sdk))
                      .Call<SnapshotService::Get>(ctx, request);
  if (!snapshot.ok()) return snapshot.error();
  if (snapshot->disk_size() == 0) return kGiB;
  return RoundUpToGiB(snapshot->disk_size());
}

}  // namespace tq::commands::compute::helpers
