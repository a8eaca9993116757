#include "config/write_atomic.h"

#include <algorithm>
#include <random>
#include <string_view>

#include "lib/errors/os_errors.h"
#include "lib/fs/path.h"
#include "lib/fs/real_file_system.h"

namespace tq::config {
namespace {

using lib::errors::Errorf;

constexpr std::string_view kTempInfix = ".tmp-";
constexpr size_t kTempDigits = 9;

std::string NineDigits() {
  thread_local std::mt19937_64 rng{std::random_device{}()};
  std::string digits = std::to_string(rng() % 1'000'000'000ULL);
  return std::string(kTempDigits - digits.size(), '0') + digits;
}

}  // namespace

lib::errors::Error WriteAtomic(lib::fs::FileSystem& fs, const std::string& path,
                               std::string_view data, std::string_view arrow) {
  const std::string prefix =
      lib::fs::Join({lib::fs::Dir(path), lib::fs::Base(path) + std::string(kTempInfix)});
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

void RemoveStaleTemps(lib::fs::FileSystem& fs, const std::string& path) {
  const std::string dir = lib::fs::Dir(path);
  const std::string prefix = lib::fs::Base(path) + std::string(kTempInfix);
  auto entries = fs.ReadDir(dir);
  if (!entries.ok()) return;
  for (const lib::fs::DirEntry& entry : *entries) {
    std::string_view name = entry.name;
    if (!name.starts_with(prefix)) continue;
    const std::string_view digits = name.substr(prefix.size());
    if (digits.size() != kTempDigits ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      continue;
    }
    const std::string temp = lib::fs::Join({dir, entry.name});
    // Lstat: a link named like a temporary is not ours, nor is what it points to.
    auto info = fs.Lstat(temp);
    if (!info.ok() || !info->IsRegular()) continue;
    fs.Remove(temp);
  }
}

}  // namespace tq::config
