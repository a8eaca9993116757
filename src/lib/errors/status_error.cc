#include "lib/errors/status_error.h"

namespace tq::lib::errors {

StatusError::StatusError(StatusInfo status)
    : Node(StatusText(status)), status_(std::move(status)) {}

bool StatusError::Is(const Error& target) const {
  const auto* other = dynamic_cast<const StatusError*>(target.node());
  return other != nullptr && other->status_ == status_;
}

Error NewStatusError(StatusInfo status) {
  if (status.code == StatusCode::kOk) return {};
  return Make<StatusError>(std::move(status));
}

std::optional<StatusInfo> DirectStatus(const Error& err) {
  if (!err) return std::nullopt;
  return err.node()->GrpcStatus();
}

std::optional<StatusInfo> FindStatus(const Error& err) {
  std::optional<StatusInfo> found;
  internal::WalkChain(err, [&](const Error& e) {
    found = e.node()->GrpcStatus();
    return found.has_value();
  });
  return found;
}

std::pair<StatusInfo, bool> StatusFromError(const Error& err) {
  if (!err) return {StatusInfo{}, true};
  const StatusInfo unknown{StatusCode::kUnknown, err.Text(), {}};
  if (std::optional<StatusInfo> direct = DirectStatus(err)) {
    if (direct->code == StatusCode::kOk) return {unknown, false};
    return {*direct, true};
  }
  if (std::optional<StatusInfo> deeper = FindStatus(err)) {
    if (deeper->code == StatusCode::kOk) return {unknown, false};
    deeper->message = err.Text();
    return {*deeper, true};
  }
  return {unknown, false};
}

StatusCode CodeOf(const Error& err) { return StatusFromError(err).first.code; }

}  // namespace tq::lib::errors
