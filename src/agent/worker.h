// Worker processes: every `run` request is carried out by the same program
// started again on a private folder, so that nothing the command does to its
// process spoils the one reply. The parent feeds the worker's standard input,
// captures its output with fixed limits, ends the worker and everything it
// started when the time limit passes, and writes the reply from what the
// worker left in the folder.
//
// POSIX has no job objects: with a time limit the worker leads a process
// group of its own and the parent becomes the subreaper of its descendants,
// so that those which leave the group (setsid) are still found and ended.
#pragma once

#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "agent/documents.h"
#include "agent/host.h"
#include "lib/errors/errors.h"

namespace tq::agent {

inline constexpr char kWorkerDirVariable[] = "TQ_CLI_AGENT_WORKER_DIR";
inline constexpr char kInternalRunFlag[] = "--internal-run";

using Deadline = std::optional<std::chrono::steady_clock::time_point>;

// Starts the worker for the raw request and writes the reply on `out`;
// returns the exit code. `command` and `input` come from the lenient peek.
int RunWorker(const Deadline& deadline, std::ostream& out, const std::string& request_bytes,
              const std::vector<std::string>& command, const std::optional<std::string>& input);

// True when the arguments and the environment mark this process as a worker.
bool IsWorker(const Env& env);

// The worker's side: answers "request.json" into "response.json" through the
// runner; the command itself writes on the process's own streams.
int ServeWorker(const Env& env, const Runner& runner);

// The parts of the worker's reply as the parent reads it back.
struct WorkerResponse {
  int64_t version = 1;
  bool ok = true;
  std::optional<std::string> data;
  std::optional<Metadata> meta;
  std::optional<ProtocolErrorData> error;
};

// "response.json" of `dir`: a missing or empty file reads as a success with
// data null. Failures: "open command directory: %w", "read command
// response: %w", "invalid command response: %w".
lib::errors::Result<WorkerResponse> ReadWorkerResponse(const std::string& dir);

}  // namespace tq::agent
