// The command history file "history.jsonl" beside the default configuration
// file: one JSON line per run, trimmed to the newest 5000 entries once it
// grows past 5000 bytes.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "interactive/history_entry.h"
#include "lib/clock/clock.h"
#include "lib/errors/result.h"
#include "lib/fs/file_system.h"

namespace tq::interactive {

inline constexpr size_t kHistoryMaxEntries = 5000;
inline constexpr int64_t kHistoryTrimTriggerBytes = 5000;
inline constexpr size_t kHistoryMaxLineBytes = 1 << 20;
// The longest line an append writes, well below what a reader takes, so that
// one run with huge arguments cannot make the file unreadable; the same bound
// as a command line handed to the shell's history.
inline constexpr size_t kHistoryMaxEntryBytes = 65536;

class Store {
 public:
  Store(std::shared_ptr<lib::fs::FileSystem> fs, std::shared_ptr<lib::clock::Clock> clock,
        std::string path);

  // The store of the file beside the build's default configuration file
  // (`home_config_path` below `home_dir`); nullopt without a configuration
  // path.
  static std::optional<Store> New(std::shared_ptr<lib::fs::FileSystem> fs,
                                  std::shared_ptr<lib::clock::Clock> clock,
                                  const std::string& home_dir, const std::string& home_config_path);

  const std::string& path() const { return path_; }

  // Appends the run's entry (arguments sanitised) with one write in append
  // mode, creating the folder (0700) and the file (0600) when missing, then
  // trims a file above 5000 bytes to its newest 5000 entries when no other
  // process is trimming. An entry whose line would exceed 64 KiB is not
  // written: "history entry too long (N bytes)". Returns that and failures to
  // create, open or write; a failed trim is not reported. A trim drops lines
  // over 1 MiB as it drops lines that do not parse.
  lib::errors::Error Append(const std::vector<std::string>& args, int exit_code);

  // The entries newest first, at most `limit` (5000 when limit <= 0). A
  // missing or unopenable file is an empty history; a line over 1 MiB is an
  // error. Lines that do not parse are skipped.
  lib::errors::Result<std::vector<Entry>> Read(int limit);

 private:
  lib::errors::Error MaybeRotate();

  std::shared_ptr<lib::fs::FileSystem> fs_;
  std::shared_ptr<lib::clock::Clock> clock_;
  std::string path_;
};

}  // namespace tq::interactive
