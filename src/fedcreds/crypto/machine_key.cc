#include "fedcreds/crypto/machine_key.h"

#include <openssl/sha.h>

#include <mutex>

#include "lib/errors/errors.h"
#include "lib/fs/real_file_system.h"

namespace tq::fedcreds::crypto {

namespace errors = lib::errors;

namespace {

std::mutex test_mu;
std::optional<Key> test_key;

constexpr const char* kMachineIdPaths[] = {"/etc/machine-id", "/var/lib/dbus/machine-id"};

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

}  // namespace

void SetMachineKeyForTesting(std::optional<Key> key) {
  std::lock_guard lock(test_mu);
  test_key = key;
}

errors::Result<Key> AesKey256FromMachineID() {
  {
    std::lock_guard lock(test_mu);
    if (test_key) return *test_key;
  }
  lib::fs::RealFileSystem fs;
  errors::Error first;
  for (const char* path : kMachineIdPaths) {
    auto text = fs.ReadFile(path);
    if (!text.ok()) {
      if (!first) first = text.error();
      continue;
    }
    std::string id = Trim(*text);
    if (id.empty()) {
      if (!first) first = errors::Errorf("machine id file %s is empty", path);
      continue;
    }
    Key key;
    SHA256(reinterpret_cast<const unsigned char*>(id.data()), id.size(), key.data());
    return key;
  }
  return first;
}

}  // namespace tq::fedcreds::crypto
