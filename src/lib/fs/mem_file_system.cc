#include "lib/fs/mem_file_system.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "lib/errors/os_errors.h"
#include "lib/fs/path.h"

namespace tq::lib::fs {

using errors::NewPathError;

struct MemFileSystem::Node {
  bool dir = false;
  FileMode perm = 0;
  std::string data;
  gofmt::WallTime mod_time;
  uint64_t inode = 0;
};

struct MemFileSystem::State {
  std::mutex mu;
  std::map<std::string, std::shared_ptr<Node>> nodes;  // by cleaned absolute path
  uint64_t next_inode = 2;
  std::map<std::pair<std::string, std::string>, int> failures;  // (op, path) -> errno

  static std::string Key(const std::string& path) { return Clean("/" + path); }

  static gofmt::WallTime Now() {
    return std::chrono::time_point_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now());
  }

  // errno of an injected failure for (op, name), 0 when none.
  int Injected(const std::string& op, const std::string& name) {
    const std::string key = Key(name);
    auto it = failures.find({op, key});
    if (it == failures.end()) {
      const std::string dir = Dir(key);
      it = failures.find({op, (dir == "/" ? "" : dir) + "/*"});
    }
    return it == failures.end() ? 0 : it->second;
  }

  std::shared_ptr<Node> Find(const std::string& key) {
    auto it = nodes.find(key);
    return it == nodes.end() ? nullptr : it->second;
  }

  // 0 when the parent of `key` is an existing folder, else ENOENT or ENOTDIR.
  int ParentErrno(const std::string& key) {
    if (key == "/") return 0;
    std::shared_ptr<Node> parent = Find(Dir(key));
    if (!parent) return ENOENT;
    return parent->dir ? 0 : ENOTDIR;
  }

  FileInfo Info(const std::string& key, const Node& n) {
    FileInfo info;
    info.name = Base(key);
    info.size = n.dir ? 4096 : static_cast<int64_t>(n.data.size());
    info.mode = n.perm | (n.dir ? kModeDir : 0);
    info.mod_time = n.mod_time;
    info.device = 1;
    info.inode = n.inode;
    return info;
  }

  std::shared_ptr<Node> MakeNode(bool dir, FileMode perm) {
    auto n = std::make_shared<Node>();
    n->dir = dir;
    n->perm = perm & (kModePerm | kModeSetuid | kModeSetgid | kModeSticky);
    n->mod_time = Now();
    n->inode = next_inode++;
    return n;
  }
};

namespace {

class MemFile final : public File {
 public:
  MemFile(std::shared_ptr<MemFileSystem::State> state, std::shared_ptr<MemFileSystem::Node> node,
          std::string name, bool readable, bool writable, bool append)
      : state_(std::move(state)),
        node_(std::move(node)),
        name_(std::move(name)),
        readable_(readable),
        writable_(writable),
        append_(append) {}

  const std::string& Name() const override { return name_; }

  Result<size_t> Read(std::span<char> buf) override {
    std::lock_guard<std::mutex> lock(state_->mu);
    if (closed_) return NewPathError("read", name_, errors::ErrClosed());
    if (node_->dir) return NewPathError("read", name_, EISDIR);
    if (!readable_) return NewPathError("read", name_, EBADF);
    if (int e = state_->Injected("read", name_)) return NewPathError("read", name_, e);
    if (pos_ >= node_->data.size()) return size_t{0};
    const size_t n = std::min(buf.size(), node_->data.size() - pos_);
    std::memcpy(buf.data(), node_->data.data() + pos_, n);
    pos_ += n;
    return n;
  }

  Error Write(std::string_view data) override {
    std::lock_guard<std::mutex> lock(state_->mu);
    if (closed_) return NewPathError("write", name_, errors::ErrClosed());
    if (!writable_) return NewPathError("write", name_, EBADF);
    if (int e = state_->Injected("write", name_)) return NewPathError("write", name_, e);
    if (append_) pos_ = node_->data.size();
    if (node_->data.size() < pos_ + data.size()) node_->data.resize(pos_ + data.size());
    node_->data.replace(pos_, data.size(), data);
    pos_ += data.size();
    node_->mod_time = MemFileSystem::State::Now();
    return {};
  }

  Error Sync() override {
    std::lock_guard<std::mutex> lock(state_->mu);
    if (closed_) return NewPathError("sync", name_, errors::ErrClosed());
    if (int e = state_->Injected("sync", name_)) return NewPathError("sync", name_, e);
    return {};
  }

  Result<FileInfo> Stat() override {
    std::lock_guard<std::mutex> lock(state_->mu);
    if (closed_) return NewPathError("stat", name_, errors::ErrClosed());
    return state_->Info(MemFileSystem::State::Key(name_), *node_);
  }

  Error Close() override {
    std::lock_guard<std::mutex> lock(state_->mu);
    if (closed_) return NewPathError("close", name_, errors::ErrClosed());
    closed_ = true;
    if (int e = state_->Injected("close", name_)) return NewPathError("close", name_, e);
    return {};
  }

 private:
  std::shared_ptr<MemFileSystem::State> state_;
  std::shared_ptr<MemFileSystem::Node> node_;
  std::string name_;
  bool readable_, writable_, append_;
  size_t pos_ = 0;
  bool closed_ = false;
};

}  // namespace

MemFileSystem::MemFileSystem() : state_(std::make_shared<State>()) {
  state_->nodes["/"] = state_->MakeNode(true, 0755);
}

MemFileSystem::~MemFileSystem() = default;

void MemFileSystem::SetFailure(const std::string& op, const std::string& path, int errno_value) {
  std::lock_guard<std::mutex> lock(state_->mu);
  std::string key =
      path.ends_with("/*") ? State::Key(path.substr(0, path.size() - 2)) + "/*" : State::Key(path);
  if (key.starts_with("//")) key.erase(0, 1);
  if (errno_value == 0) {
    state_->failures.erase({op, key});
  } else {
    state_->failures[{op, key}] = errno_value;
  }
}

Result<std::unique_ptr<File>> MemFileSystem::OpenFile(const std::string& path, int flags,
                                                      FileMode perm) {
  std::lock_guard<std::mutex> lock(state_->mu);
  const std::string key = State::Key(path);
  if (int e = state_->Injected("open", path)) return NewPathError("open", path, e);
  const int access = flags & O_ACCMODE;
  const bool readable = access == O_RDONLY || access == O_RDWR;
  const bool writable = access == O_WRONLY || access == O_RDWR;
  std::shared_ptr<Node> node = state_->Find(key);
  if (node) {
    if ((flags & O_CREAT) && (flags & O_EXCL)) return NewPathError("open", path, EEXIST);
    if (node->dir && writable) return NewPathError("open", path, EISDIR);
    if ((flags & O_TRUNC) && writable) node->data.clear();
  } else {
    if (!(flags & O_CREAT)) return NewPathError("open", path, ENOENT);
    if (int e = state_->ParentErrno(key)) return NewPathError("open", path, e);
    node = state_->MakeNode(false, perm);
    state_->nodes[key] = node;
  }
  return std::unique_ptr<File>(
      std::make_unique<MemFile>(state_, node, path, readable, writable, (flags & O_APPEND) != 0));
}

Result<FileInfo> MemFileSystem::Stat(const std::string& path) {
  std::lock_guard<std::mutex> lock(state_->mu);
  const std::string key = State::Key(path);
  std::shared_ptr<Node> node = state_->Find(key);
  if (!node) {
    const int e = state_->ParentErrno(key);
    return NewPathError("stat", path, e == ENOTDIR ? ENOTDIR : ENOENT);
  }
  FileInfo info = state_->Info(key, *node);
  info.name = Base(path);
  return info;
}

Result<std::vector<DirEntry>> MemFileSystem::ReadDir(const std::string& path) {
  std::lock_guard<std::mutex> lock(state_->mu);
  const std::string key = State::Key(path);
  std::shared_ptr<Node> node = state_->Find(key);
  if (!node) return NewPathError("open", path, ENOENT);
  if (!node->dir) return NewPathError("readdirent", path, ENOTDIR);
  const std::string prefix = key == "/" ? "/" : key + "/";
  std::vector<DirEntry> entries;
  for (auto it = state_->nodes.lower_bound(prefix);
       it != state_->nodes.end() && it->first.starts_with(prefix); ++it) {
    std::string_view rest = std::string_view(it->first).substr(prefix.size());
    if (rest.empty() || rest.find('/') != std::string_view::npos) continue;
    entries.push_back(DirEntry{std::string(rest), it->second->dir ? kModeDir : 0});
  }
  std::sort(entries.begin(), entries.end(),
            [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  return entries;
}

Error MemFileSystem::Mkdir(const std::string& path, FileMode perm) {
  std::lock_guard<std::mutex> lock(state_->mu);
  const std::string key = State::Key(path);
  if (int e = state_->Injected("mkdir", path)) return NewPathError("mkdir", path, e);
  if (state_->Find(key)) return NewPathError("mkdir", path, EEXIST);
  if (int e = state_->ParentErrno(key)) return NewPathError("mkdir", path, e);
  state_->nodes[key] = state_->MakeNode(true, perm);
  return {};
}

Error MemFileSystem::Remove(const std::string& path) {
  std::lock_guard<std::mutex> lock(state_->mu);
  const std::string key = State::Key(path);
  if (int e = state_->Injected("remove", path)) return NewPathError("remove", path, e);
  std::shared_ptr<Node> node = state_->Find(key);
  if (!node)
    return NewPathError("remove", path, state_->ParentErrno(key) == ENOTDIR ? ENOTDIR : ENOENT);
  if (key == "/") return NewPathError("remove", path, EBUSY);
  if (node->dir) {
    auto first = state_->nodes.lower_bound(key + "/");
    if (first != state_->nodes.end() && first->first.starts_with(key + "/")) {
      return NewPathError("remove", path, ENOTEMPTY);
    }
  }
  state_->nodes.erase(key);
  return {};
}

Error MemFileSystem::RemoveAll(const std::string& path) {
  if (path.empty()) return {};
  if (path == "." || path.ends_with("/.")) return NewPathError("RemoveAll", path, EINVAL);
  std::lock_guard<std::mutex> lock(state_->mu);
  const std::string key = State::Key(path);
  if (int e = state_->Injected("remove", path)) return NewPathError("unlinkat", path, e);
  if (key == "/") return NewPathError("unlinkat", path, EBUSY);
  const std::string prefix = key + "/";
  for (auto it = state_->nodes.lower_bound(prefix);
       it != state_->nodes.end() && it->first.starts_with(prefix);) {
    it = state_->nodes.erase(it);
  }
  state_->nodes.erase(key);
  return {};
}

Error MemFileSystem::Rename(const std::string& from, const std::string& to) {
  std::lock_guard<std::mutex> lock(state_->mu);
  const std::string from_key = State::Key(from);
  const std::string to_key = State::Key(to);
  if (int e = state_->Injected("rename", from)) return errors::NewLinkError("rename", from, to, e);
  std::shared_ptr<Node> node = state_->Find(from_key);
  if (!node) return errors::NewLinkError("rename", from, to, ENOENT);
  std::shared_ptr<Node> target = state_->Find(to_key);
  if (target && target->dir && target != node)
    return errors::NewLinkError("rename", from, to, EEXIST);
  if (from_key == to_key) return {};
  if (int e = state_->ParentErrno(to_key)) return errors::NewLinkError("rename", from, to, e);
  if (node->dir && to_key.starts_with(from_key + "/")) {
    return errors::NewLinkError("rename", from, to, EINVAL);
  }
  if (target && !target->dir && node->dir) return errors::NewLinkError("rename", from, to, ENOTDIR);
  // Move the node and, for a folder, everything below it.
  std::vector<std::pair<std::string, std::shared_ptr<Node>>> moved;
  const std::string prefix = from_key + "/";
  for (auto it = state_->nodes.lower_bound(prefix);
       it != state_->nodes.end() && it->first.starts_with(prefix);) {
    moved.emplace_back(to_key + "/" + it->first.substr(prefix.size()), it->second);
    it = state_->nodes.erase(it);
  }
  state_->nodes.erase(from_key);
  state_->nodes[to_key] = node;
  for (auto& [key, n] : moved) state_->nodes[key] = n;
  return {};
}

Error MemFileSystem::Chmod(const std::string& path, FileMode perm) {
  std::lock_guard<std::mutex> lock(state_->mu);
  if (int e = state_->Injected("chmod", path)) return NewPathError("chmod", path, e);
  std::shared_ptr<Node> node = state_->Find(State::Key(path));
  if (!node) return NewPathError("chmod", path, ENOENT);
  node->perm = perm & (kModePerm | kModeSetuid | kModeSetgid | kModeSticky);
  return {};
}

}  // namespace tq::lib::fs
