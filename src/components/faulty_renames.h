// For tests: a file system that fails the renames a test names and passes everything else on,
// to make the swap of an update or restore fail.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "lib/fs/file_system.h"

namespace tq::components::test_support {

class FaultyRenames final : public lib::fs::FileSystem {
 public:
  explicit FaultyRenames(lib::fs::FileSystem& base) : base_(base) {}
  std::vector<std::pair<std::string, std::string>> failing;

  lib::errors::Result<std::unique_ptr<lib::fs::File>> OpenFile(const std::string& p, int f,
                                                               lib::fs::FileMode m) override {
    return base_.OpenFile(p, f, m);
  }
  lib::errors::Result<lib::fs::FileInfo> Stat(const std::string& p) override {
    return base_.Stat(p);
  }
  lib::errors::Result<lib::fs::FileInfo> Lstat(const std::string& p) override {
    return base_.Lstat(p);
  }
  lib::errors::Result<std::vector<lib::fs::DirEntry>> ReadDir(const std::string& p) override {
    return base_.ReadDir(p);
  }
  lib::errors::Error Mkdir(const std::string& p, lib::fs::FileMode m) override {
    return base_.Mkdir(p, m);
  }
  lib::errors::Error Remove(const std::string& p) override { return base_.Remove(p); }
  lib::errors::Error RemoveAll(const std::string& p) override { return base_.RemoveAll(p); }
  lib::errors::Error Chmod(const std::string& p, lib::fs::FileMode m) override {
    return base_.Chmod(p, m);
  }
  lib::errors::Error Rename(const std::string& from, const std::string& to) override {
    for (const auto& [f, t] : failing) {
      if (f == from && t == to) return lib::errors::New("rename refused by the test");
    }
    return base_.Rename(from, to);
  }

 private:
  lib::fs::FileSystem& base_;
};

}  // namespace tq::components::test_support
