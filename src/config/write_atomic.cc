#include "config/write_atomic.h"

#include <random>

#include "lib/errors/os_errors.h"
#include "lib/fs/path.h"
#include "lib/fs/real_file_system.h"

namespace tq::config {
namespace {

using lib::errors::Errorf;

std::string NineDigits() {
  thread_local std::mt19937_64 rng{std::random_device{}()};
  std::string digits = std::to_string(rng() % 1'000'000'000ULL);
  return std::string(9 - digits.size(), '0') + digits;
}

}  // namespace

lib::errors::Error WriteAtomic(lib::fs::FileSystem& fs, const std::string& path,
                               std::string_view data, std::string_view arrow) {
  const std::string prefix = lib::fs::Join({lib::fs::Dir(path), lib::fs::Base(path) + ".tmp-"});
  std::unique_ptr<lib::fs::File> file;
  std::string temp;
  for (int attempt = 0;; ++attempt) {
    temp = prefix + NineDigits();
    auto opened = fs.OpenFile(temp, O_RDWR | O_CREAT | O_EXCL, 0600);
    if (opened.ok()) {
      file = std::move(opened).value();
      break;
    }
    if (!lib::errors::Is(opened.error(), lib::errors::ErrExist()) || attempt >= 10000) {
      return Errorf("write %s: %w", path + ".tmp", opened.error());
    }
  }
  auto fail = [&](lib::errors::Error err) {
    fs.Remove(temp);
    return err;
  };
  // The umask may have narrowed the mode; secrets need exactly 0600 either way.
  fs.Chmod(temp, 0600);
  if (auto err = file->Write(data)) {
    file->Close();
    return fail(Errorf("write %s: %w", temp, err));
  }
  if (auto err = file->Sync()) {
    file->Close();
    return fail(Errorf("write %s: %w", temp, err));
  }
  if (auto err = file->Close()) return fail(Errorf("close %s: %w", temp, err));
  if (auto err = fs.Rename(temp, path)) {
    return fail(Errorf("rename %s %s %s: %w", temp, std::string(arrow), path, err));
  }
  if (dynamic_cast<lib::fs::RealFileSystem*>(&fs) != nullptr) {
    fs.Chmod(path, 0600);
    // Make the rename itself durable.
    if (auto folder = fs.Open(lib::fs::Dir(path)); folder.ok()) {
      (*folder)->Sync();
      (*folder)->Close();
    }
  }
  return {};
}

}  // namespace tq::config
