#include "interactive/history_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <utility>

#include "interactive/sanitize.h"
#include "lib/fs/path.h"
#include "lib/fs/real_file_system.h"

namespace tq::interactive {

using lib::errors::Error;
using lib::errors::Result;

namespace {

constexpr auto kStaleLockAge = std::chrono::seconds(300);

// Appends and trims of several processes are serialised by an advisory lock
// on the history's folder: appenders share it, a trim holds it alone from
// reading the file until the trimmed copy has replaced it, so no line that
// another process appends meanwhile is lost. Only the real file system is
// shared between processes; for others this is a no-op.
class FolderLock {
 public:
  FolderLock(lib::fs::FileSystem& fs, const std::string& folder, int operation) {
    if (dynamic_cast<lib::fs::RealFileSystem*>(&fs) == nullptr) return;
    fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) return;
    while (::flock(fd_, operation) != 0 && errno == EINTR) {
    }
  }
  ~FolderLock() { Release(); }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  void Release() {
    if (fd_ >= 0) ::close(fd_);  // closing drops the lock
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

// Lines as a scanner with a 1 MiB limit reads them, fed in chunks: "\n" ends a line, a "\r"
// before it is dropped, a last line without "\n" counts (Finish). A longer line is an error,
// or, with `skip_long_lines`, is dropped whole.
class EntryScanner {
 public:
  explicit EntryScanner(std::vector<Entry>* entries, bool skip_long_lines = false)
      : entries_(entries), skip_long_lines_(skip_long_lines) {}

  Error Feed(std::string_view chunk) {
    if (skipping_) {
      size_t nl = chunk.find('\n');
      if (nl == std::string_view::npos) return {};
      skipping_ = false;
      chunk.remove_prefix(nl + 1);
    }
    pending_.append(chunk);
    size_t start = 0;
    for (size_t nl; (nl = pending_.find('\n', start)) != std::string::npos; start = nl + 1) {
      if (nl - start >= kHistoryMaxLineBytes) {
        if (!skip_long_lines_) return lib::errors::New("bufio.Scanner: token too long");
        continue;
      }
      TakeLine(std::string_view(pending_).substr(start, nl - start));
    }
    pending_.erase(0, start);
    if (pending_.size() >= kHistoryMaxLineBytes) {
      if (!skip_long_lines_) return lib::errors::New("bufio.Scanner: token too long");
      pending_.clear();
      skipping_ = true;
    }
    return {};
  }
  void Finish() {
    if (!skipping_) TakeLine(pending_);
  }

 private:
  void TakeLine(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) return;
    if (auto entry = ParseEntry(line)) entries_->push_back(std::move(*entry));
  }

  std::vector<Entry>* entries_;
  bool skip_long_lines_;
  bool skipping_ = false;  // inside a line already found too long
  std::string pending_;
};

constexpr size_t kReadChunk = 64 * 1024;

Error ReadAllEntries(lib::fs::File& file, std::vector<Entry>* entries) {
  EntryScanner scanner(entries);
  std::array<char, kReadChunk> chunk;
  for (;;) {
    Result<size_t> n = file.Read(chunk);
    if (!n.ok()) return n.error();
    if (*n == 0) break;
    if (Error err = scanner.Feed(std::string_view(chunk.data(), *n))) return err;
  }
  scanner.Finish();
  return {};
}

Result<std::string> ReadWhole(lib::fs::File& file) {
  std::string content;
  std::array<char, kReadChunk> chunk;
  for (;;) {
    Result<size_t> n = file.Read(chunk);
    if (!n.ok()) return n.error();
    if (*n == 0) return content;
    content.append(chunk.data(), *n);
  }
}

std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

Store::Store(std::shared_ptr<lib::fs::FileSystem> fs, std::shared_ptr<lib::clock::Clock> clock,
             std::string path)
    : fs_(std::move(fs)), clock_(std::move(clock)), path_(std::move(path)) {}

std::optional<Store> Store::New(std::shared_ptr<lib::fs::FileSystem> fs,
                                std::shared_ptr<lib::clock::Clock> clock,
                                const std::string& home_dir, const std::string& home_config_path) {
  if (home_config_path.empty()) return std::nullopt;
  std::string config = lib::fs::Join({home_dir, home_config_path});
  std::string path = lib::fs::Join({lib::fs::Dir(config), "history.jsonl"});
  return Store(std::move(fs), std::move(clock), std::move(path));
}

Error Store::Append(const std::vector<std::string>& args, int exit_code) {
  if (!fs_) return {};
  Entry entry;
  entry.timestamp = clock_ ? clock_->Now().Wall()
                           : std::chrono::time_point_cast<std::chrono::nanoseconds>(
                                 std::chrono::system_clock::now());
  entry.argv = Sanitize(args);
  entry.exit = exit_code;
  std::string line = EncodeEntry(entry);
  if (line.size() > kHistoryMaxEntryBytes) {
    return lib::errors::Errorf("history entry too long (%d bytes)", line.size());
  }
  line += '\n';

  std::string folder = FolderOf(path_);
  if (!folder.empty()) {
    if (Error err = fs_->MkdirAll(folder, 0700)) return err;
  }
  int64_t size = -1;
  {
    FolderLock shared(*fs_, folder.empty() ? "." : folder, LOCK_SH);
    auto file = fs_->OpenFile(path_, O_WRONLY | O_APPEND | O_CREAT, 0600);
    if (!file.ok()) return file.error();
    if (Error err = (*file)->Write(line)) {
      (void)(*file)->Close();
      return err;
    }
    if (auto info = (*file)->Stat(); info.ok()) size = info->size;
    (void)(*file)->Close();
  }
  // The shared lock is gone before trimming, which takes it exclusively.
  if (size > kHistoryTrimTriggerBytes) (void)MaybeRotate();
  return {};
}

Error Store::MaybeRotate() {
  const std::string lock_path = path_ + ".rotlock";
  auto lock = fs_->OpenFile(lock_path, O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (!lock.ok()) {
    // A lock left by a process that died mid-trim is cleared here; the trim
    // itself waits for a later append.
    if (auto info = fs_->Stat(lock_path); info.ok() && clock_) {
      if (clock_->Now().Wall() - info->mod_time > kStaleLockAge) (void)fs_->Remove(lock_path);
    }
    return lock.error();
  }
  (void)(*lock)->Close();
  struct RemoveLock {
    lib::fs::FileSystem& fs;
    const std::string& path;
    ~RemoveLock() { (void)fs.Remove(path); }
  } remove_lock{*fs_, lock_path};

  std::string folder = FolderOf(path_);
  FolderLock exclusive(*fs_, folder.empty() ? "." : folder, LOCK_EX);

  Result<std::string> content = [&]() -> Result<std::string> {
    auto file = fs_->Open(path_);
    if (!file.ok()) return file.error();
    Result<std::string> read = ReadWhole(**file);
    (void)(*file)->Close();
    return read;
  }();
  if (!content.ok()) return content.error();
  // The lines bound the entries: counting them is far cheaper than parsing, and every append
  // past the trim trigger gets here.
  const size_t lines = static_cast<size_t>(std::count(content->begin(), content->end(), '\n')) +
                       (!content->empty() && content->back() != '\n' ? 1 : 0);
  if (lines <= kHistoryMaxEntries) return {};
  std::vector<Entry> entries;
  {
    // A line too long to read (written before appends were bounded) would
    // otherwise fail every trim from then on, and the file would grow for ever.
    EntryScanner scanner(&entries, /*skip_long_lines=*/true);
    for (size_t at = 0; at < content->size(); at += kReadChunk) {
      if (Error err = scanner.Feed(std::string_view(*content).substr(at, kReadChunk))) return err;
    }
    scanner.Finish();
  }
  if (entries.size() <= kHistoryMaxEntries) return {};

  const std::string tmp_path = path_ + ".rot";
  auto tmp = fs_->OpenFile(tmp_path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (!tmp.ok()) return tmp.error();
  std::string data;
  for (size_t i = entries.size() - kHistoryMaxEntries; i < entries.size(); ++i) {
    data += EncodeEntry(entries[i]);
    data += '\n';
  }
  Error err = (*tmp)->Write(data);
  if (!err) err = (*tmp)->Sync();
  if (err) {
    (void)(*tmp)->Close();
    (void)fs_->Remove(tmp_path);
    return err;
  }
  if (Error close_err = (*tmp)->Close()) {
    (void)fs_->Remove(tmp_path);
    return close_err;
  }
  return fs_->Rename(tmp_path, path_);
}

Result<std::vector<Entry>> Store::Read(int limit) {
  std::vector<Entry> entries;
  if (!fs_) return entries;
  auto file = fs_->Open(path_);
  if (!file.ok()) return entries;
  Error err = ReadAllEntries(**file, &entries);
  (void)(*file)->Close();
  if (err) return err;
  size_t cap = limit <= 0 ? kHistoryMaxEntries : static_cast<size_t>(limit);
  std::vector<Entry> newest;
  for (auto it = entries.rbegin(); it != entries.rend() && newest.size() < cap; ++it) {
    newest.push_back(std::move(*it));
  }
  return newest;
}

}  // namespace tq::interactive
