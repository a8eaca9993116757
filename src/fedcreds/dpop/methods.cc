#include "fedcreds/dpop/methods.h"

#include "fedcreds/dpop/fs_authenticator.h"
#include "fedcreds/yubikey/authenticator.h"
#include "lib/errors/errors.h"
#include "lib/fs/atomic_write.h"
#include "lib/fs/path.h"
#include "lib/fs/real_file_system.h"
#include "lib/gofmt/sprintf.h"

namespace tq::fedcreds::dpop {

namespace errors = lib::errors;

errors::Error ValidateAuthMethod(const std::string& method) {
  if (method.empty() || method == kMethodNone || method == kMethodYubikey ||
      method == kMethodFileSystem) {
    return nullptr;
  }
  return errors::Errorf("unknown authentication method %q; authentication method must be one of %s",
                        method, std::string("none, yubikey, file-system"));
}

errors::Result<std::string> ReadDPOPMethod(const std::string& path) {
  lib::fs::RealFileSystem fs;
  auto text = fs.ReadFile(path);
  if (!text.ok()) return text.error();
  std::string method = *text;
  if (!method.empty() && method.back() == '\n') method.pop_back();
  if (method != kMethodNone && method != kMethodYubikey && method != kMethodFileSystem) {
    return errors::Errorf("invalid dpop method '%s'", method);
  }
  return method;
}

std::string ReadInitCache(const std::string& config_dir, const std::string& store_dir,
                          const lib::log::Logger& logger) {
  std::string path = lib::fs::Join({config_dir, kInitCacheFile});
  auto method = ReadDPOPMethod(path);
  if (method.ok()) return *method;
  logger.Debug(lib::gofmt::Sprintf("Failed to read init cache '%s': %v", path, method.error()));
  std::string legacy = lib::fs::Join({store_dir, kInitCacheFile});
  logger.Debug(lib::gofmt::Sprintf("Trying to read init cache from legacy path '%s'", legacy));
  auto old = ReadDPOPMethod(legacy);
  if (!old.ok()) {
    logger.Debug(lib::gofmt::Sprintf("Failed to read init cache '%s': %v", legacy, old.error()));
    return "";
  }
  logger.Debug(lib::gofmt::Sprintf("Copying dpop method from '%s' to '%s'", legacy, path));
  lib::fs::RealFileSystem fs;
  if (auto err = lib::fs::WriteFileAtomic(fs, path, *old, 0660)) {
    logger.Debug(lib::gofmt::Sprintf("Failed to copy method: %v", err));
  } else {
    fs.Remove(legacy);
  }
  return *old;
}

errors::Result<std::unique_ptr<Authenticator>> NewAuth(const std::string& config_dir,
                                                       const std::string& store_dir,
                                                       const std::string& method, bool interactive,
                                                       const std::string& app_name,
                                                       const lib::log::Logger& logger) {
  if (auto err = ValidateAuthMethod(method)) return err;
  if (method == kMethodYubikey) {
    logger.Debug("Loading yubikey authenticator");
    return yubikey::LoadYubikey(config_dir, store_dir, interactive, app_name, logger);
  }
  if (method == kMethodFileSystem) {
    logger.Debug("Loading file system authenticator");
    return LoadFS(config_dir);
  }
  return std::unique_ptr<Authenticator>();
}

}  // namespace tq::fedcreds::dpop
