// Test helpers: a target that keeps what is written, and a fixed local zone.
#pragma once

#include <stdlib.h>
#include <time.h>

#include <mutex>
#include <string>

#include "lib/log/write_syncer.h"

namespace tq::lib::log {

class StringWriter final : public WriteSyncer {
 public:
  errors::Error Write(std::string_view data) override {
    std::lock_guard lock(mu_);
    if (fail_) return errors::New("disk full");
    text_ += data;
    return {};
  }
  std::string Text() {
    std::lock_guard lock(mu_);
    return text_;
  }
  void Clear() {
    std::lock_guard lock(mu_);
    text_.clear();
  }
  void SetFail(bool fail) {
    std::lock_guard lock(mu_);
    fail_ = fail;
  }

 private:
  std::mutex mu_;
  std::string text_;
  bool fail_ = false;
};

// Local time three hours east of UTC, without a zone database.
inline void UseTestZone() {
  setenv("TZ", "MSK-3", 1);
  tzset();
}

}  // namespace tq::lib::log
