#include "interactive/sanitize.h"

#include <array>

namespace tq::interactive {
namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool ContainsFolded(std::string_view haystack, std::string_view needle) {
  if (needle.size() > haystack.size()) return false;
  for (size_t i = 0; i + needle.size() <= haystack.size(); ++i) {
    size_t j = 0;
    while (j < needle.size() && Lower(haystack[i + j]) == needle[j]) ++j;
    if (j == needle.size()) return true;
  }
  return false;
}

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

}  // namespace

bool IsSecretName(std::string_view name) {
  static constexpr std::array<std::string_view, 5> kWords = {"token", "secret", "key", "password",
                                                             "credential"};
  for (std::string_view word : kWords) {
    if (ContainsFolded(name, word)) return true;
  }
  return false;
}

std::vector<std::string> Sanitize(const std::vector<std::string>& args) {
  std::vector<std::string> out;
  out.reserve(args.size());
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (!StartsWith(arg, "--")) {
      out.push_back(arg);
      continue;
    }
    size_t eq = arg.find('=');
    if (eq != std::string::npos) {
      std::string_view name = std::string_view(arg).substr(2, eq - 2);
      out.push_back(IsSecretName(name) ? arg.substr(0, eq + 1) + kSecretMask : arg);
      continue;
    }
    out.push_back(arg);
    // A value that begins with a single "-" is still a value here: leaving it
    // out would write such a secret in the clear.
    if (i + 1 < args.size() && !StartsWith(args[i + 1], "--") &&
        IsSecretName(std::string_view(arg).substr(2))) {
      out.push_back(kSecretMask);
      ++i;
    }
  }
  return out;
}

}  // namespace tq::interactive
