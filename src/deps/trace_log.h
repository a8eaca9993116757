// The run's trace log: one file that receives every debug entry of the run's logger and a copy
// of what the run prints, each printed line marked "out> " or "err> ". Credentials of a known
// shape are redacted from the copied lines before they reach the file.
#pragma once

#include <memory>
#include <mutex>
#include <ostream>
#include <streambuf>
#include <string>

#include "config/global_params.h"
#include "config/v2_spec.h"
#include "deps/run_env.h"
#include "lib/errors/result.h"
#include "lib/fs/file_system.h"
#include "lib/log/logger.h"

namespace tq::deps {

// Marks each line written through it with a prefix and writes whole lines to the file; what
// the file refuses stays pending and goes out with the next write.
class PrefixWriter {
 public:
  PrefixWriter(std::string prefix, std::shared_ptr<lib::fs::File> file)
      : prefix_(std::move(prefix)), file_(std::move(file)) {}
  // "prefix writer flush: %w" when the file refuses the data.
  lib::errors::Error Write(std::string_view data);
  // Writes a last line that has no line break yet.
  lib::errors::Error Flush();

 private:
  lib::errors::Error WritePending();

  std::mutex mu_;
  std::string prefix_;
  std::shared_ptr<lib::fs::File> file_;
  std::string line_;
  std::string pending_;
};

// An output stream that writes into a PrefixWriter first and then into `next`; a write that
// the file refuses does not reach `next` and sets the stream's bad bit.
class MirrorStream final : public std::ostream {
 public:
  MirrorStream(std::shared_ptr<PrefixWriter> writer, std::ostream* next);
  PrefixWriter& writer() { return *buf_.writer; }

 private:
  struct Buf final : public std::streambuf {
    std::shared_ptr<PrefixWriter> writer;
    std::ostream* next = nullptr;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int_type overflow(int_type c) override;
    int sync() override;
  };
  Buf buf_;
};

struct TraceLog {
  lib::log::Logger logger;
  std::shared_ptr<lib::fs::File> file;
  std::unique_ptr<MirrorStream> out;
  std::unique_ptr<MirrorStream> err;
  // The record's slots and what they held before the mirrors.
  std::ostream** out_slot = nullptr;
  std::ostream** err_slot = nullptr;
  std::ostream* prev_out = nullptr;
  std::ostream* prev_err = nullptr;
  // Puts the record's streams back (while they are still the mirrors), finishes the mirrors'
  // partial lines and closes the file.
  lib::errors::Error Close();
};

// The words of the file name: the leading words of the form [\w][\w-]*.
std::vector<std::string> TraceLogFileWords(const std::vector<std::string>& words);

// Opens the trace file, makes the run's logger over it and points the record's output and
// error slots at mirrors. Failures: "trace log file: %w", "trace logger: %w".
lib::errors::Result<std::unique_ptr<TraceLog>> OpenTraceLog(const config::V2Profile& profile,
                                                            const config::GlobalParams& params,
                                                            RunEnv& env);

}  // namespace tq::deps
