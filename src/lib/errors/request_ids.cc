#include "lib/errors/request_ids.h"

#include "lib/errors/status_error.h"

namespace tq::lib::errors {
namespace {

std::string IdsText(const std::string& request_id, const std::string& server_trace_id,
                    const std::string& client_trace_id, const Error& err) {
  std::string text;
  const auto add = [&](const char* key, const std::string& value) {
    if (!value.empty()) text += std::string(key) + " = " + value + " ";
  };
  add("x-request-id", request_id);
  add("x-server-trace-id", server_trace_id);
  add("x-client-trace-id", client_trace_id);
  return text + err.Text();
}

}  // namespace

ErrorWithRequestIDs::ErrorWithRequestIDs(Error err, std::string request_id,
                                         std::string server_trace_id, std::string client_trace_id)
    : Node(IdsText(request_id, server_trace_id, client_trace_id, err)),
      err_(std::move(err)),
      request_id_(std::move(request_id)),
      server_trace_id_(std::move(server_trace_id)),
      client_trace_id_(std::move(client_trace_id)),
      status_(StatusFromError(err_).first) {}

Error WithRequestIDs(const Error& err, std::string request_id, std::string server_trace_id,
                     std::string client_trace_id) {
  if (!err) return {};
  if (dynamic_cast<const ErrorWithRequestIDs*>(err.node()) != nullptr) return err;
  return Make<ErrorWithRequestIDs>(err, std::move(request_id), std::move(server_trace_id),
                                   std::move(client_trace_id));
}

}  // namespace tq::lib::errors
