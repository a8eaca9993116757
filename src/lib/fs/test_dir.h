// A fresh folder under the test temp folder, removed with its content.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <string>

#include "lib/fs/real_file_system.h"

namespace tq::lib::fs {

class TestDir {
 public:
  TestDir() {
    std::string pattern = testing::TempDir() + "tq_fs_XXXXXX";
    path_ = mkdtemp(pattern.data()) != nullptr ? pattern : "";
  }
  ~TestDir() {
    RealFileSystem fs;
    if (!path_.empty()) fs.RemoveAll(path_);
  }
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Sets the process umask for the scope of a test.
class Umask {
 public:
  explicit Umask(mode_t mask) : old_(::umask(mask)) {}
  ~Umask() { ::umask(old_); }

 private:
  mode_t old_;
};

}  // namespace tq::lib::fs
