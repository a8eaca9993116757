// The error layout of a failed run, printed once on the error stream:
//   ERROR: <message lines>
//   (under --debug, or for a failed remote call) the operation, request and trace ids
//   the gRPC status details
//   where the trace log is.
#pragma once

#include <ostream>
#include <string>

#include "lib/errors/errors.h"

namespace tq::framework {

struct ErrorLayoutOptions {
  bool debug = false;
  // The run's x-client-trace-id.
  std::string client_trace_id;
  // The run's trace-log file; empty when there is none.
  std::string trace_log_path;
};

void PrintErrorLayout(std::ostream& out, const lib::errors::Error& err,
                      const ErrorLayoutOptions& options);

}  // namespace tq::framework
