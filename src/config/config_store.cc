#include "config/config_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

#include "config/profile_fields.h"
#include "config/properties.h"
#include "config/public_load.h"
#include "config/write_atomic.h"
#include "config/yaml_errors.h"
#include "lib/errors/client_error.h"
#include "lib/errors/os_errors.h"
#include "lib/fs/file_system.h"
#include "lib/fs/path.h"

namespace tq::config {
namespace {

using lib::errors::ClientWithMessagef;
using lib::errors::Error;

// An exclusive advisory lock held for the life of the object.
class FileLock {
 public:
  static lib::errors::Result<std::unique_ptr<FileLock>> Acquire(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return lib::errors::NewPathError("open", path, errno);
    while (::flock(fd, LOCK_EX) != 0) {
      if (errno == EINTR) continue;
      int saved = errno;
      ::close(fd);
      return lib::errors::NewPathError("flock", path, saved);
    }
    return std::unique_ptr<FileLock>(new FileLock(fd));
  }
  ~FileLock() { ::close(fd_); }  // closing releases the lock

 private:
  explicit FileLock(int fd) : fd_(fd) {}
  int fd_;
};

// Copies into `stored` the field that `property` targets, and every other stored field in which
// `after` differs from `before` (the credentials that setting a credential cleared).
void CopyChangedFields(const V2Profile& before, const V2Profile& after, std::string_view property,
                       PublicConfig& stored) {
  const ProfileField* target = FieldOfProperty(property);
  for (const ProfileField* f : PublicProfileFields()) {
    if (f == target || FieldDiffers(*f, before, after)) FieldToPublic(*f, after, stored);
  }
}

}  // namespace

lib::errors::Result<PublicProfiles> ReadPublicProfiles(lib::fs::FileSystem& fs,
                                                       const std::string& path) {
  auto file = fs.Open(path);
  if (!file.ok()) {
    if (lib::errors::Is(file.error(), lib::errors::ErrNotExist())) return PublicProfiles{};
    return ClientWithMessagef(file.error(), "config file '%s' open failed", path);
  }
  auto content = lib::fs::ReadAll(**file);
  (*file)->Close();
  if (!content.ok()) {
    return ClientWithMessagef(content.error(), "config file '%s' read failed", path);
  }
  auto decoded = DecodePublicProfiles(*content);
  if (!decoded.ok()) {
    return ClientWithMessagef(LegacyYAMLError(decoded.error(), "config"),
                              "config file '%s' parse failed", path);
  }
  return decoded;
}

lib::errors::Error SavePublicProfiles(const std::string& path, const PublicProfiles& profiles,
                                      const ConfigWriter& writer) {
  auto encoded = EncodePublicProfiles(profiles);
  if (!encoded.ok()) {
    return ClientWithMessagef(encoded.error(), "encoding config '%v' failed", path);
  }
  if (Error err = writer(path, *encoded)) {
    return ClientWithMessagef(err, "could not load config from '%v'", path);
  }
  return {};
}

ConfigWriter AtomicConfigWriter(lib::fs::FileSystem& fs) {
  return [&fs](const std::string& path, std::string_view data) -> Error {
    if (Error err = fs.MkdirAll(lib::fs::Dir(path), 0700)) return err;
    return WriteAtomic(fs, path, data, "->");
  };
}

lib::errors::Error WithConfigLock(lib::fs::FileSystem& fs, const std::string& path,
                                  const std::function<lib::errors::Error()>& body) {
  if (Error err = fs.MkdirAll(lib::fs::Dir(path), 0700)) return err;
  auto lock = FileLock::Acquire(path + ".lock");
  if (!lock.ok()) return lock.error();
  // Every save of the file holds this lock, so a temporary of it found now is the copy that a
  // killed save left behind.
  RemoveStaleTemps(fs, path);
  return body();
}

lib::errors::Error UpdatePublicProfiles(
    lib::fs::FileSystem& fs, const std::string& path,
    const std::function<lib::errors::Error(PublicProfiles&)>& change) {
  return WithConfigLock(fs, path, [&]() -> Error {
    auto stored = ReadPublicProfiles(fs, path);
    if (!stored.ok()) return stored.error();
    if (Error err = change(*stored)) return err;
    return SavePublicProfiles(path, *stored, AtomicConfigWriter(fs));
  });
}

lib::errors::Error SetProfilePropertyInFile(lib::fs::FileSystem& fs, const std::string& path,
                                            const std::string& profile, std::string_view property,
                                            std::string_view value) {
  return UpdatePublicProfiles(fs, path, [&](PublicProfiles& stored) -> Error {
    PublicConfig* config = stored.Conf(profile);
    if (config == nullptr) config = &stored.Create(profile);
    ConvertOptions options;
    const V2Profile before = ConvertPublicProfile(config, options);
    V2Profile after = before;
    if (Error err = SetProperty(fs, after, property, value)) return err;
    CopyChangedFields(before, after, property, *config);
    return {};
  });
}

}  // namespace tq::config
