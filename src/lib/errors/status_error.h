// gRPC status errors and how a status is found in an error chain.
#pragma once

#include <optional>
#include <utility>

#include "lib/errors/errors.h"
#include "lib/errors/status.h"

namespace tq::lib::errors {

// The error of a failed call: text "rpc error: code = <Code> desc = <message>";
// it answers its status itself. Two status errors are Is-equal when their
// statuses are equal.
class StatusError final : public Node {
 public:
  explicit StatusError(StatusInfo status);
  const StatusInfo& status() const { return status_; }
  std::optional<StatusInfo> GrpcStatus() const override { return status_; }
  bool Is(const Error& target) const override;

 private:
  StatusInfo status_;
};

// status.Error: a StatusError, or none when the code is kOk.
Error NewStatusError(StatusInfo status);
inline Error NewStatusError(StatusCode code, std::string message) {
  return NewStatusError(StatusInfo{code, std::move(message), {}});
}

// The status `err` itself answers (the outermost node only); nullopt when it
// answers none.
std::optional<StatusInfo> DirectStatus(const Error& err);

// The status answered by the first node of the chain that answers one (walk
// of Is/As), unchanged; nullopt when no node answers.
std::optional<StatusInfo> FindStatus(const Error& err);

// status.FromError of gRPC: for no error an OK status and true; when `err`
// answers a status itself, that status and true; when a node deeper in the
// chain answers one, its code and details with `err`'s whole text as message,
// and true; otherwise code kUnknown with the text, and false. A node that
// answers "no status" (kOk) gives kUnknown with the text, and false.
std::pair<StatusInfo, bool> StatusFromError(const Error& err);

// status.Code: the code of StatusFromError (kOk for no error).
StatusCode CodeOf(const Error& err);

}  // namespace tq::lib::errors
