#include "autoprompt/history_mask.h"

#include <array>
#include <string_view>

#include "interactive/sanitize.h"

namespace tq::autoprompt {
namespace {

constexpr std::array<std::string_view, 2> kUserDataFlags = {"user-data", "metadata"};

bool IsUserDataFlag(std::string_view name) {
  for (std::string_view f : kUserDataFlags) {
    if (name == f) return true;
  }
  return false;
}

}  // namespace

std::vector<std::string> MaskUserDataFlags(const std::vector<std::string>& args) {
  std::vector<std::string> out = args;
  for (size_t i = 0; i < out.size(); ++i) {
    const std::string& a = out[i];
    if (a == "--") break;
    if (a.size() <= 2 || a.rfind("--", 0) != 0) continue;
    size_t eq = a.find('=');
    std::string_view name =
        std::string_view(a).substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
    if (!IsUserDataFlag(name)) continue;
    if (eq != std::string::npos) {
      out[i] = a.substr(0, eq + 1) + interactive::kSecretMask;
    } else if (i + 1 < out.size() && out[i + 1].rfind("--", 0) != 0) {
      out[++i] = interactive::kSecretMask;
    }
  }
  return out;
}

}  // namespace tq::autoprompt
