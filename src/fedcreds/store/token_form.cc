#include "fedcreds/store/token_form.h"

#include <cstdio>
#include <string>
#include <vector>

#include "lib/errors/errors.h"
#include "lib/hash/crc32c.h"

namespace tq::fedcreds::store {

namespace errors = lib::errors;

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Go's encoding/hex error for a bad byte: "U+0067 'g'".
errors::Error InvalidByte(char c) {
  char buf[32];
  snprintf(buf, sizeof buf, "U+%04X '%c'", static_cast<unsigned char>(c), c);
  return errors::Errorf("encoding/hex: invalid byte: %s", std::string(buf));
}

errors::Result<std::string> HexDecode(std::string_view s) {
  std::string out;
  out.reserve(s.size() / 2);
  size_t i = 0;
  for (; i + 1 < s.size(); i += 2) {
    int hi = HexValue(s[i]);
    int lo = HexValue(s[i + 1]);
    if (hi < 0 || lo < 0) {
      return InvalidByte(hi < 0 ? s[i] : s[i + 1]);
    }
    out.push_back(static_cast<char>(hi * 16 + lo));
  }
  if (i < s.size()) {
    if (HexValue(s[i]) < 0) {
      return InvalidByte(s[i]);
    }
    return errors::New("encoding/hex: odd length hex string");
  }
  return out;
}

}  // namespace

std::string FormatTokenForStore(std::string_view ciphertext) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(ciphertext.size() * 2);
  for (unsigned char c : ciphertext) {
    hex.push_back(kDigits[c >> 4]);
    hex.push_back(kDigits[c & 15]);
  }
  return "tqtkn_" + hex + "_" + std::to_string(lib::hash::Crc32c(ciphertext));
}

errors::Result<std::string> ParseUnloadedToken(std::string_view text) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    size_t pos = text.find('_', start);
    parts.push_back(text.substr(start, pos == std::string_view::npos ? pos : pos - start));
    if (pos == std::string_view::npos) break;
    start = pos + 1;
  }
  if (parts.size() != 3 || parts[0] != "tqtkn") return errors::New("iam token is corrupted");
  auto bytes = HexDecode(parts[1]);
  if (!bytes.ok()) return errors::Errorf("hex Decode fail: %v", bytes.error());
  if (std::to_string(lib::hash::Crc32c(*bytes)) != parts[2]) {
    return errors::New("iam token is corrupted");
  }
  return *bytes;
}

}  // namespace tq::fedcreds::store
