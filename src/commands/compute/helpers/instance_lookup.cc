#include "commands/compute/helpers/instance_lookup.h"

#include "commands/kit/lookups.h"
#include "sdk/services/compute/compute.h"

namespace tq::commands::compute::helpers {

kit::Lookup InstanceLookup() {
  return kit::StandardLookup<sdk::services::compute::InstanceService>("instance_id", "instance");
}

kit::ResourceSpec InstanceSpec() {
  return {"instance", "Instance id.", "Instance name.", "instance_id", InstanceLookup()};
}

}  // namespace tq::commands::compute::helpers
