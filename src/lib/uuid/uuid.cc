#include "lib/uuid/uuid.h"

#include <sys/random.h>

#include <cerrno>

#include "lib/errors/os_errors.h"

namespace tq::lib::uuid {

std::string V4FromBytes(std::array<uint8_t, 16> b) {
  static constexpr char kHex[] = "0123456789abcdef";
  b[6] = static_cast<uint8_t>((b[6] & 0x0F) | 0x40);  // version 4
  b[8] = static_cast<uint8_t>((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
  std::string s;
  s.reserve(36);
  for (size_t i = 0; i < b.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) s.push_back('-');
    s.push_back(kHex[b[i] >> 4]);
    s.push_back(kHex[b[i] & 0xF]);
  }
  return s;
}

errors::Result<std::string> NewV4() {
  std::array<uint8_t, 16> bytes{};
  size_t got = 0;
  while (got < bytes.size()) {
    ssize_t n = ::getrandom(bytes.data() + got, bytes.size() - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errors::Errorf("read random bytes: %w", errors::NewErrnoError(errno));
    got += static_cast<size_t>(n);
  }
  return V4FromBytes(bytes);
}

}  // namespace tq::lib::uuid
