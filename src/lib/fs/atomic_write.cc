#include "lib/fs/atomic_write.h"

#include <algorithm>
#include <random>
#include <string_view>

#include "lib/errors/os_errors.h"
#include "lib/fs/path.h"

namespace tq::lib::fs {
namespace {

constexpr size_t kMaxTempDigits = 10;

std::string RandomDigits() {
  thread_local std::mt19937_64 rng{std::random_device{}()};
  return std::to_string(rng() % 10'000'000'000ULL);  // kMaxTempDigits at most
}

std::string TempPrefix(const std::string& path) { return "." + Base(path) + ".tmp"; }

}  // namespace

Error WriteFileAtomic(FileSystem& fs, const std::string& path, std::string_view data,
                      FileMode perm) {
  // A rename would put a plain file in place of a device, pipe or socket (as root, of
  // /dev/null itself). A folder in the way makes the rename fail on its own.
  constexpr FileMode kSpecial = kModeDevice | kModeCharDevice | kModeNamedPipe | kModeSocket |
                                kModeIrregular;
  if (Result<FileInfo> existing = fs.Stat(path); existing.ok() && (existing->mode & kSpecial)) {
    return errors::Errorf("replace %s: not a regular file", path);
  }
  const std::string dir = Dir(path);
  const std::string prefix = Join({dir, TempPrefix(path)});
  std::unique_ptr<File> file;
  std::string temp;
  for (int attempt = 0;; ++attempt) {
    temp = prefix + RandomDigits();
    Result<std::unique_ptr<File>> opened =
        fs.OpenFile(temp, O_WRONLY | O_CREAT | O_EXCL, perm & kModePerm);
    if (opened.ok()) {
      file = std::move(opened).value();
      break;
    }
    if (!errors::Is(opened.error(), errors::ErrExist()) || attempt >= 10000) return opened.error();
  }
  Error err = fs.Chmod(temp, perm);
  if (!err) err = file->Write(data);
  if (!err) err = file->Sync();
  Error close_err = file->Close();
  if (!err) err = close_err;
  if (!err) err = fs.Rename(temp, path);
  if (err) {
    fs.Remove(temp);
    return err;
  }
  // Make the rename itself durable; the new content is in place either way.
  Result<std::unique_ptr<File>> folder = fs.Open(dir);
  if (folder.ok()) {
    (*folder)->Sync();
    (*folder)->Close();
  }
  return {};
}

void RemoveStaleAtomicTemps(FileSystem& fs, const std::string& path) {
  const std::string dir = Dir(path);
  const std::string prefix = TempPrefix(path);
  Result<std::vector<DirEntry>> entries = fs.ReadDir(dir);
  if (!entries.ok()) return;
  for (const DirEntry& entry : *entries) {
    const std::string_view name = entry.name;
    if (!name.starts_with(prefix)) continue;
    const std::string_view digits = name.substr(prefix.size());
    if (digits.empty() || digits.size() > kMaxTempDigits ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      continue;
    }
    const std::string temp = Join({dir, entry.name});
    // Lstat: a link named like a temporary is not ours, nor is what it points to.
    Result<FileInfo> info = fs.Lstat(temp);
    if (!info.ok() || !info->IsRegular()) continue;
    fs.Remove(temp);
  }
}

}  // namespace tq::lib::fs
