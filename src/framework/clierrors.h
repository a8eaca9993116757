// Client errors as commands build them, the marks the error layout looks for (a failure of a
// remote call, a failed operation), the folder/cloud hint, and the questions the layout asks.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "lib/errors/client_error.h"
#include "lib/errors/errors.h"

namespace tq::framework {

using lib::errors::Error;

// A runner's failure that is not a client error: it came from a remote call, so the layout
// prints the request and trace ids. Same text; unwraps to the inner error.
class RpcError final : public lib::errors::Node {
 public:
  explicit RpcError(Error err);
  Error Unwrap() const override { return err_; }

 private:
  Error err_;
};

// The failure of waiting for an operation: "<inner text>; operation-id: <id>". Unwraps to the
// inner error and answers its gRPC status when the inner error carries one.
class OperationError final : public lib::errors::Node {
 public:
  OperationError(Error err, std::string operation_id);
  const std::string& operation_id() const { return operation_id_; }
  Error Unwrap() const override { return err_; }
  std::optional<lib::errors::StatusInfo> GrpcStatus() const override;

 private:
  Error err_;
  std::string operation_id_;
};

Error NewRpcError(const Error& err);
Error NewOperationError(const Error& err, std::string operation_id);

// A client error of one formatted line.
template <typename... A>
Error Newf(std::string_view format, const A&... args) {
  return lib::errors::ClientErrorf(format, args...);
}

// A client error: the formatted line first, then the lines of `inner` (all of them for a client
// error, else MessageFromError of it; nothing when absent).
template <typename... A>
Error WithMessagef(const Error& inner, std::string_view format, const A&... args) {
  return lib::errors::ClientWithMessagef(inner, format, args...);
}

// The status description of a status error; the whole text of anything else.
std::string MessageFromError(const Error& err);

// The layout's message lines of `err`: its own lines when it is a client error, else the one
// line MessageFromError.
std::vector<std::string> MessageLines(const Error& err);

// A client error whose first line is `text`, a blank and the old first line; the other lines
// follow unchanged.
Error AddToMessage(const Error& err, std::string_view text);
template <typename... A>
Error AddToMessagef(const Error& err, std::string_view format, const A&... args) {
  return AddToMessage(err, lib::gofmt::Sprintf(format, args...));
}

// False when a client error is anywhere in the chain; else true when an RpcError is.
bool NeedTraceIDs(const Error& err);

// Adds the hint about the folder-id and rozuz-id flags to an invalid-argument or
// permission-denied failure that mentions them; otherwise returns `err` unchanged.
Error GlobalFlag(const Error& err);

// The id of the first OperationError in the chain (both wrapping links are followed); "".
std::string OperationID(const Error& err);

// The request id and server trace id of the first error in the chain that carries them.
std::pair<std::string, std::string> ServerErrorInfoFromError(const Error& err);

}  // namespace tq::framework
