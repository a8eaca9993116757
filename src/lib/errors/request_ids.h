// Errors of remote calls that carry the ids of the call, for the error layout.
#pragma once

#include <optional>
#include <string>

#include "lib/errors/errors.h"

namespace tq::lib::errors {

// A call failure with its ids. Text: for "x-request-id", "x-server-trace-id"
// and "x-client-trace-id" in this order, "<key> = <id> " when the id is not
// empty, then the failure's text. It unwraps to the failure and answers the
// failure's status as gRPC derives it (StatusFromError), so codes survive.
class ErrorWithRequestIDs final : public Node {
 public:
  ErrorWithRequestIDs(Error err, std::string request_id, std::string server_trace_id,
                      std::string client_trace_id);

  const Error& err() const { return err_; }
  const std::string& request_id() const { return request_id_; }
  const std::string& server_trace_id() const { return server_trace_id_; }
  const std::string& client_trace_id() const { return client_trace_id_; }

  Error Unwrap() const override { return err_; }
  std::optional<StatusInfo> GrpcStatus() const override { return status_; }

 private:
  Error err_;
  std::string request_id_;
  std::string server_trace_id_;
  std::string client_trace_id_;
  StatusInfo status_;
};

// None for no error; `err` unchanged when it already is an ErrorWithRequestIDs
// (one level only, so a failure is never wrapped twice); else the wrapper.
Error WithRequestIDs(const Error& err, std::string request_id, std::string server_trace_id,
                     std::string client_trace_id);

}  // namespace tq::lib::errors
