#include "framework/clierrors.h"

#include <algorithm>

#include "lib/errors/request_ids.h"
#include "lib/errors/status_error.h"

namespace tq::framework {

using lib::errors::As;
using lib::errors::ClientError;
using lib::errors::StatusCode;

RpcError::RpcError(Error err) : Node(err.Text()), err_(std::move(err)) {}

OperationError::OperationError(Error err, std::string operation_id)
    : Node(err.Text() + "; operation-id: " + operation_id),
      err_(std::move(err)),
      operation_id_(std::move(operation_id)) {}

std::optional<lib::errors::StatusInfo> OperationError::GrpcStatus() const {
  auto [status, ok] = lib::errors::StatusFromError(err_);
  if (!ok) return std::nullopt;
  return status;
}

Error NewRpcError(const Error& err) {
  if (!err) return {};
  return lib::errors::Make<RpcError>(err);
}

Error NewOperationError(const Error& err, std::string operation_id) {
  if (!err) return {};
  return lib::errors::Make<OperationError>(err, std::move(operation_id));
}

std::string MessageFromError(const Error& err) {
  auto [status, found] = lib::errors::StatusFromError(err);
  return found ? status.message : err.Text();
}

std::vector<std::string> MessageLines(const Error& err) {
  if (const auto* client = dynamic_cast<const ClientError*>(err.node())) {
    return client->messages();
  }
  return {MessageFromError(err)};
}

Error AddToMessage(const Error& err, std::string_view text) {
  std::vector<std::string> lines = MessageLines(err);
  if (lines.empty()) lines.emplace_back();
  lines[0] = std::string(text) + " " + lines[0];
  return lib::errors::NewClientError(std::move(lines));
}

bool NeedTraceIDs(const Error& err) {
  if (As<ClientError>(err)) return false;
  return As<RpcError>(err) != nullptr;
}

Error GlobalFlag(const Error& err) {
  if (!err) return err;
  const StatusCode code = lib::errors::CodeOf(err);
  if (code != StatusCode::kInvalidArgument && code != StatusCode::kPermissionDenied) return err;
  std::string text;
  for (char c : err.Text()) {
    if (c == '_' || c == '-' || c == '.' || c == ' ') continue;
    text += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  struct Key {
    const char* flag;
    const char* searched;
  };
  static constexpr Key kKeys[] = {{"folder-id", "folderid"}, {"rozuz-id", "cloudid"}};
  std::string hint;
  for (const Key& key : kKeys) {
    if (text.find(key.searched) == std::string::npos) continue;
    hint += lib::gofmt::Sprintf(
        "Make sure that you pass valid %[1]s flag or set it to the active profile\n"
        "Set property using: tq config set %[1]s\n",
        key.flag);
  }
  if (hint.empty()) return err;
  return lib::errors::Join({err, lib::errors::New(hint)});
}

std::string OperationID(const Error& err) {
  auto op = As<OperationError>(err);
  return op ? op->operation_id() : std::string();
}

std::pair<std::string, std::string> ServerErrorInfoFromError(const Error& err) {
  auto ids = As<lib::errors::ErrorWithRequestIDs>(err);
  if (!ids) return {};
  return {ids->request_id(), ids->server_trace_id()};
}

}  // namespace tq::framework
