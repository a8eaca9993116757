// Routes the diagnostics of the gRPC and protobuf libraries into our logger,
// and holds the process-wide logger.
//
// One adapter exists per process. It starts out discarding everything and is
// installed into both libraries by the first call of any function here; it is
// never destroyed, so library threads that log during exit touch no dead
// object. Before a run's log file is closed, point the adapter elsewhere
// (DiscardGRPCLog), since library threads may still log.
#pragma once

#include "lib/log/logger.h"

namespace tq::lib::log {

// Makes the gRPC library's diagnostics go to `logger` named "grpc" (with stack
// traces at the fatal level) and protobuf's to `logger` named "protobuf".
// gRPC's info and debug severities become debug entries, its error severity
// error entries; protobuf's info, warning, error and fatal become debug,
// warning, error and fatal entries. Waits for log calls in progress, then
// swaps; the last call wins. `owner`, when given, marks whose logger it is
// (see ReleaseGRPCLog).
void RedirectGRPCLog(const Logger& logger, const void* owner = nullptr);

// Discards the libraries' logs when the last redirection was made for
// `owner`; otherwise leaves them alone (a later run's logger stays).
void ReleaseGRPCLog(const void* owner);

// RedirectGRPCLog of a logger that discards everything.
void DiscardGRPCLog();

// The adapter's verbosity answer: true exactly when a debug entry would be
// written. `level` (gRPC's verbosity number) does not matter.
bool GRPCLogVerbose(int level = 0);

// Makes `logger` the process-wide logger and points the libraries' logs at
// it. Called once at start with a logger that discards everything.
void ReplaceGlobals(const Logger& logger);

// The process-wide logger (one that discards everything until ReplaceGlobals).
Logger Global();

}  // namespace tq::lib::log
