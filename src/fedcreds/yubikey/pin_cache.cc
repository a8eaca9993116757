#include "fedcreds/yubikey/pin_cache.h"

#include "fedcreds/crypto/aes.h"
#include "fedcreds/crypto/machine_key.h"
#include "lib/errors/errors.h"
#include "lib/errors/os_errors.h"
#include "lib/fs/atomic_write.h"
#include "lib/fs/real_file_system.h"

namespace tq::fedcreds::yubikey {

namespace errors = lib::errors;

errors::Result<std::string> ReadCachedPIN(const std::string& path) {
  lib::fs::RealFileSystem fs;
  auto data = fs.ReadFile(path);
  if (!data.ok()) {
    if (errors::Is(data.error(), errors::ErrNotExist())) return std::string();
    return data.error();
  }
  auto key = crypto::AesKey256FromMachineID();
  if (!key.ok()) return key.error();
  return crypto::AesDecrypt(*data, *key);
}

errors::Error CachePIN(const std::string& pin, const std::string& path) {
  auto key = crypto::AesKey256FromMachineID();
  if (!key.ok()) return key.error();
  auto sealed = crypto::AesEncrypt(pin, *key);
  if (!sealed.ok()) return sealed.error();
  lib::fs::RealFileSystem fs;
  return lib::fs::WriteFileAtomic(fs, path, *sealed, 0600);
}

}  // namespace tq::fedcreds::yubikey
