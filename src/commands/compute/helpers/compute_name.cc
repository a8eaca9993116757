#include "commands/compute/helpers/compute_name.h"

#include "commands/kit/lookups.h"
#include "lib/errors/panic.h"
#include "sdk/services/compute/compute.h"

namespace tq::commands::compute::helpers {

namespace svc = sdk::services::compute;

lib::errors::Result<std::string> ResolveComputeName(kit::Run& run, const std::string& id,
                                                    const std::string& name,
                                                    std::string_view kind) {
  if (name.empty()) return id;
  auto sdk = run.SDK();
  if (!sdk.ok()) return sdk.error();
  const std::string folder_id = run.FolderID();
  if (kind == "placement-group") {
    return ResolveNameInFolder<svc::PlacementGroupService>(run, name, folder_id);
  }
  if (kind == "host-group") return ResolveNameInFolder<svc::HostGroupService>(run, name, folder_id);
  if (kind == "gpu-cluster") {
    return ResolveNameInFolder<svc::GpuClusterService>(run, name, folder_id);
  }
  if (kind == "reserved-instance-pool") {
    return ResolveNameInFolder<svc::ReservedInstancePoolService>(run, name, folder_id);
  }
  lib::errors::Panic("unsupported compute name resolver");
}

}  // namespace tq::commands::compute::helpers
