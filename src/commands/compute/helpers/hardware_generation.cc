#include "commands/compute/helpers/hardware_generation.h"

#include <algorithm>
#include <vector>

#include "flags/stringmap/stringmap.h"
#include "framework/clierrors.h"

namespace tq::commands::compute::helpers {

namespace v1 = tarvon::rozuz::compute::v1;

namespace {

constexpr char kLegacy[] = "legacy";
constexpr char kGeneration2[] = "generation2";

// The features that may be switched per generation, in the order the message names them.
const std::vector<std::string>& SwitchableFeatures(const std::string& generation) {
  static const std::vector<std::string> kLegacyKeys = {"pci_topology"};
  static const std::vector<std::string> kGeneration2Keys = {"secure_boot_template_id",
                                                            "vtpm_enabled"};
  return generation == kLegacy ? kLegacyKeys : kGeneration2Keys;
}

std::optional<bool> ParseGoBool(const std::string& s) {
  if (s == "1" || s == "t" || s == "T" || s == "TRUE" || s == "true" || s == "True") return true;
  if (s == "0" || s == "f" || s == "F" || s == "FALSE" || s == "false" || s == "False") {
    return false;
  }
  return std::nullopt;
}

std::string JoinKeys(const std::vector<std::string>& keys) {
  std::string out;
  for (const std::string& k : keys) out += (out.empty() ? "" : ", ") + k;
  return out;
}

}  // namespace

void HardwareGenerationFlags::AddHardwareGenerationFlags(cli::FlagSet& fs) {
  fs.StringVarP(&hardware_generation_id, "hardware-generation-id", "", "",
                "Specify an instance hardware generation ID to override the inherited or default "
                "one.");
  flags::stringmap::Var(&fs, &hardware_features, "hardware-features",
                        "Specify features of the instance hardware generation to override. Use "
                        "together with --hardware-generation-id. This is a list of KEY=VALUE "
                        "pairs, for example '--hardware-features "
                        "pci_topology=v2,other_feature=some-id'.");
}

lib::errors::Result<std::optional<v1::HardwareGeneration>>
HardwareGenerationFlags::ParseHardwareGenerationFlags() const {
  std::optional<v1::HardwareGeneration> generation;
  if (!hardware_generation_id.empty()) {
    generation.emplace();
    if (hardware_generation_id == kLegacy) {
      generation->mutable_legacy_features();
    } else if (hardware_generation_id == kGeneration2) {
      generation->mutable_generation2_features();
    } else {
      return framework::Newf(
          "argument --hardware-generation-id must be one of: legacy, generation2");
    }
  }
  if (hardware_features.empty()) return generation;
  if (!generation) {
    return framework::Newf(
        "argument --hardware-generation-id must be specified (one of: legacy, generation2)");
  }
  const std::vector<std::string>& allowed = SwitchableFeatures(hardware_generation_id);
  for (const auto& [key, value] : hardware_features) {
    if (std::find(allowed.begin(), allowed.end(), key) == allowed.end()) {
      return framework::Newf("unsupported hardware feature %q, supported for %s generation are: %s",
                             key, hardware_generation_id, JoinKeys(allowed));
    }
    if (key == "pci_topology") {
      if (value == "v1") {
        generation->mutable_legacy_features()->set_pci_topology(v1::PCI_TOPOLOGY_V1);
      } else if (value == "v2") {
        generation->mutable_legacy_features()->set_pci_topology(v1::PCI_TOPOLOGY_V2);
      } else {
        return framework::Newf("pci_topology must be one of: v1, v2");
      }
    } else if (key == "secure_boot_template_id") {
      generation->mutable_generation2_features()->set_secure_boot_template_id(value);
    } else {
      std::optional<bool> on = ParseGoBool(value);
      if (!on) return framework::Newf("vtpm_enabled must be one of: true, false");
      generation->mutable_generation2_features()->set_vtpm_enabled(*on);
    }
  }
  return generation;
}

}  // namespace tq::commands::compute::helpers
