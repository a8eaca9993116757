#include "framework/error_layout.h"

#include "framework/clierrors.h"
#include "lib/errors/sdk_errors.h"
#include "lib/errors/status_error.h"
#include "sdk/status_details.h"

namespace tq::framework {

void PrintErrorLayout(std::ostream& out, const lib::errors::Error& err,
                      const ErrorLayoutOptions& options) {
  std::string text = "ERROR: ";
  const std::vector<std::string> lines = MessageLines(err);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += "\n";
    text += lines[i];
  }
  text += "\n";

  const bool need_ids = NeedTraceIDs(err);
  if (options.debug || need_ids) {
    auto [request_id, server_trace_id] = ServerErrorInfoFromError(err);
    const std::pair<const char*, std::string> ids[] = {
        {"operation-id", OperationID(err)},
        {"x-request-id", request_id},
        {"x-server-trace-id", server_trace_id},
        {"x-client-trace-id", options.client_trace_id},
    };
    std::string block;
    std::string names;
    for (const auto& [name, value] : ids) {
      if (value.empty()) continue;
      block += std::string(name) + ": " + value + "\n";
      if (!names.empty()) names += ", ";
      names += name;
    }
    if (!block.empty()) {
      text += "\n\n" + block + "\nUse " + names + " for investigation of issues in cloud support\n";
    }
  }

  if (auto [status, real] = sdk::StatusFromError(err); real) {
    std::string details = sdk::StatusDetailsDebugString(status);
    if (!details.empty()) text += "\n" + details + "\n";
  }

  if (!options.trace_log_path.empty()) {
    if (options.debug) {
      text += "Trace log is written to: " + options.trace_log_path + "\n";
    } else if (need_ids || lib::errors::As<lib::errors::DialError>(err)) {
      text +=
          "If you are going to ask for help of cloud support, please send the following "
          "trace file: " +
          options.trace_log_path + "\n";
    }
  }
  out << text;
}

}  // namespace tq::framework
