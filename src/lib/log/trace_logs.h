// Trace-log files: one text file per run that receives every entry at debug
// level. Decides where the file lives and what it is called, trims older
// trace files, opens the new one and builds the run's loggers over it.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "lib/clock/clock.h"
#include "lib/errors/result.h"
#include "lib/fs/file_system.h"
#include "lib/log/logger.h"
#include "lib/log/write_syncer.h"

namespace tq::lib::log {

struct LoggerParams {
  // NewLogger returns the logger that also writes to the console writer.
  bool debug = false;
  // The gRPC library's log goes to that same logger.
  bool debug_grpc = false;
  // The "logs" folder is made under it.
  std::string config_dir;
  // Command words for the file name.
  std::vector<std::string> args_file_name;
  // When not empty, the exact path of the trace file; no rotation then.
  std::string trace_path;
  // When not empty, the folder of the trace files in place of config_dir/logs.
  std::string log_dir;
  // JSON lines in place of console lines.
  bool enable_structured_log_output = false;
  // Go time layout of each line's time; empty: "15:04:05.000000" local.
  std::string trace_log_time_layout;
  // Where the warnings of LogFile go; null: nowhere.
  std::ostream* stderr_stream = nullptr;
  // Current time for file names, the age limit and the entries.
  clock::Clock* clock = nullptr;
  fs::FileSystem* fs = nullptr;
  // Age limit in days; below 1 means 30.
  int keep_log_days = 0;
  // Count limit; below 1 means 100.
  int keep_log_files = 0;
};

// The count limit from the value of TQ_CLI_KEEP_LOG_FILES (null when
// unset): the integer it holds, or 30 when it holds none. Values below 1 are
// kept (rotation reads them as 100); values beyond int are clamped.
int KeepLogFilesFromEnv(const char* value);

// The file name of a trace file made at local time `now`:
// "2026-12-16T19-27-23.123-tq_compute_instance_list.txt"; a name of 252 bytes
// or more before ".txt" becomes its first 185 bytes, "--" and the hex
// SHA-256 of the rest. A `collision` above 1 (the n-th run to take the name)
// puts "-<n>" after the command words, before the length limit.
std::string TraceLogFileName(gofmt::WallTime now, std::string_view program,
                             const std::vector<std::string>& words, int collision = 1);

// True for a name of the trace-file form (stamp with a year 2000-2099, "-",
// at least one more byte, ".txt").
bool IsTraceLogFileName(std::string_view name);

// Removes old trace files of `dir`: all but the newest keep_log_files - 1
// (leaving room for the file about to be made), then those whose stamp is
// older than keep_log_days. Writes the replaced limits back into `params`.
// Other files are never touched. Returns the first removal failure, or
// "failed to read log file directory: %s".
errors::Error RotateLogs(LoggerParams* params, const std::string& dir);

// Opens the run's trace file, its folder made 0700, rotating older files
// first unless trace_path is set. A rotated folder's file is always created
// new (0600, exclusively): when the name is taken, "-2", "-3", ... are tried
// (TraceLogFileName). The trace_path file is created 0600 or truncated. A folder that
// cannot be made or a file that cannot be opened moves the file into a new
// folder "<program>_logs<9 digits>" (0700) of the system's temporary folder;
// only when that fails too is an error returned. Warnings go to
// params->stderr_stream.
errors::Result<std::shared_ptr<fs::File>> LogFile(LoggerParams* params, std::string_view program);

// A logger writing every entry at debug level and above to `target` in the
// trace-log line format: "19:27:23.048215\t[name\t]message[\t{"k": v}]".
Logger CreateLogger(const LoggerParams& params, std::shared_ptr<WriteSyncer> target);

// The run's loggers: one over `file` and one over `console` (which the
// caller makes write to the error stream and to the file). Points the gRPC
// library's log at the console logger when debug_grpc is set, else at the
// file logger, and returns the console logger when debug is set, else the
// file logger.
Logger NewLogger(const LoggerParams& params, std::shared_ptr<WriteSyncer> console,
                 std::shared_ptr<fs::File> file);

// Ends the use of a trace file: points the libraries' logs away from it,
// then closes it.
errors::Error CloseLogFile(const std::shared_ptr<fs::File>& file);

}  // namespace tq::lib::log
