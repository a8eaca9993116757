// Write targets of loggers: something that takes bytes and can be flushed.
#pragma once

#include <memory>
#include <ostream>
#include <string_view>
#include <vector>

#include "lib/errors/errors.h"
#include "lib/fs/file_system.h"

namespace tq::lib::log {

class WriteSyncer {
 public:
  virtual ~WriteSyncer() = default;
  // Writes all of `data` or fails.
  virtual errors::Error Write(std::string_view data) = 0;
  // Flushes what was written; targets that cannot do nothing.
  virtual errors::Error Sync() { return {}; }
  // True for a target that already serialises its writes.
  virtual bool IsLocked() const { return false; }
};

// Takes everything and keeps nothing.
std::shared_ptr<WriteSyncer> Discard();
// The process's standard error (file descriptor 2), unbuffered.
std::shared_ptr<WriteSyncer> StandardError();
// Writes to `out` and flushes it; `out` must outlive the target.
std::shared_ptr<WriteSyncer> OstreamWriter(std::ostream* out);
// Writes to `file`; Sync syncs it. A closed file fails every write.
std::shared_ptr<WriteSyncer> FileWriter(std::shared_ptr<fs::File> file);
// Writes to each target in turn; every target is tried and the failures are
// gathered.
std::shared_ptr<WriteSyncer> MultiWriter(std::vector<std::shared_ptr<WriteSyncer>> targets);
// `target` behind a lock, so that concurrent entries are written whole and
// one at a time; a target that is already locked is returned as it is.
std::shared_ptr<WriteSyncer> Lock(std::shared_ptr<WriteSyncer> target);

}  // namespace tq::lib::log
