#include "commands/compute/helpers/zone.h"

#include "lib/gofmt/sprintf.h"

namespace tq::commands::compute::helpers {

std::string ZoneWithFallbacks(kit::Run& run, const std::string& zone) {
  const config::V2Profile& profile = run.Profile();
  if (!profile.override_zone.empty()) {
    if (!zone.empty() && zone != profile.override_zone) {
      run.services().LogInfo(lib::gofmt::Sprintf("Zone '%s' is not supported, using '%s' instead.",
                                                 zone, profile.override_zone));
    }
    return profile.override_zone;
  }
  if (!zone.empty()) return zone;
  return profile.compute_default_zone;
}

}  // namespace tq::commands::compute::helpers
