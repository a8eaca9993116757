#include "lib/mask/forms.h"

#include <vector>

#include "lib/hash/crc32c.h"

namespace tq::lib::mask {
namespace {

std::vector<std::string_view> SplitDots(std::string_view s, bool keep_empty) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    size_t dot = s.find('.', start);
    std::string_view part = s.substr(start, dot == std::string_view::npos ? dot : dot - start);
    if (keep_empty || !part.empty()) parts.push_back(part);
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return parts;
}

std::string TwoPartsAndCrc(std::string_view first, std::string_view second,
                           std::string_view whole) {
  std::string out;
  out.append(first).append(".").append(second).append(".**** (");
  out.append(CRC32Bytes(whole)).append(")");
  return out;
}

}  // namespace

std::string CRC32Bytes(std::string_view data) { return hash::Crc32cHex(data); }

std::string HideCRC32String(std::string_view s) {
  if (s.empty()) return "";
  if (s.size() < 32) return std::string(kHiddenText);
  return "*** Hidden. (CRC-32c: " + CRC32Bytes(s) + ") ***";
}

std::string HideIAMCredential(std::string_view prefix, std::string_view s) {
  if (s.empty()) return "";
  std::vector<std::string_view> parts = SplitDots(s, /*keep_empty=*/false);
  if (parts.size() == 3 && parts[0] == prefix) return TwoPartsAndCrc(parts[0], parts[1], s);
  return std::string(kHiddenText);
}

std::string HideJWTCredential(std::string_view s) {
  if (s.empty()) return "";
  std::vector<std::string_view> parts = SplitDots(s, /*keep_empty=*/true);
  if (parts.size() == 3) return TwoPartsAndCrc(parts[0], parts[1], s);
  return std::string(kHiddenText);
}

std::string HideToken(std::string_view s) {
  if (s.empty()) return "";
  std::vector<std::string_view> parts = SplitDots(s, /*keep_empty=*/false);
  if (parts.size() == 3) return TwoPartsAndCrc(parts[0], parts[1], s);
  return CRC32Bytes(s);
}

std::string HideClientSecret(std::string_view s) {
  if (s.size() > 69) return std::string(s.substr(0, 16)) + "***";
  return std::string(kHiddenText);
}

}  // namespace tq::lib::mask
