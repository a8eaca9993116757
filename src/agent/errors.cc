#include "agent/errors.h"

#include <google/protobuf/any.pb.h>

#include <map>

#include "fedcreds/credentials/credentials.h"
#include "google/rpc/error_details.pb.h"
#include "google/rpc/status.pb.h"
#include "lib/errors/client_error.h"
#include "lib/errors/request_ids.h"
#include "lib/errors/status_error.h"
#include "schema/pool.h"
#include "sdk/context.h"

namespace tq::agent {
namespace {

using lib::errors::Error;

// A duration of google.protobuf.Duration's range with matching signs.
bool ValidDuration(int64_t seconds, int32_t nanos) {
  constexpr int64_t kMaxSeconds = 315576000000;
  if (seconds < -kMaxSeconds || seconds > kMaxSeconds) return false;
  if (nanos <= -1000000000 || nanos >= 1000000000) return false;
  return !((seconds < 0 && nanos > 0) || (seconds > 0 && nanos < 0));
}

}  // namespace

std::string CanonicalCodeName(lib::errors::StatusCode code) {
  static constexpr const char* kNames[] = {"OK",
                                           "CANCELLED",
                                           "UNKNOWN",
                                           "INVALID_ARGUMENT",
                                           "DEADLINE_EXCEEDED",
                                           "NOT_FOUND",
                                           "ALREADY_EXISTS",
                                           "PERMISSION_DENIED",
                                           "RESOURCE_EXHAUSTED",
                                           "FAILED_PRECONDITION",
                                           "ABORTED",
                                           "OUT_OF_RANGE",
                                           "UNIMPLEMENTED",
                                           "INTERNAL",
                                           "UNAVAILABLE",
                                           "DATA_LOSS",
                                           "UNAUTHENTICATED"};
  int n = static_cast<int>(code);
  if (n >= 0 && n < static_cast<int>(std::size(kNames))) return kNames[n];
  return std::to_string(n);
}

std::string NextActionOf(std::string_view code) {
  static const std::map<std::string, std::string, std::less<>> kTable = {
      {"UNSUPPORTED_COMMAND", "discover"},        {"INVALID_REQUEST", "correct_input"},
      {"UNKNOWN_FIELD", "correct_input"},         {"INVALID_ARGUMENT", "correct_input"},
      {"COMMAND_ERROR", "correct_input"},         {"UNSUPPORTED_VERSION", "use_supported_version"},
      {"INTERACTION_REQUIRED", "authenticate"},   {"UNAUTHENTICATED", "authenticate"},
      {"PERMISSION_DENIED", "check_permissions"}, {"NOT_FOUND", "check_resource"},
      {"COMMAND_EXITED", "check_outcome"},        {"UNAVAILABLE", "check_outcome"},
      {"DEADLINE_EXCEEDED", "check_outcome"},     {"RESOURCE_EXHAUSTED", "check_outcome"},
  };
  auto it = kTable.find(code);
  return it == kTable.end() ? "inspect_error" : it->second;
}

void AddRPCDetails(const lib::errors::StatusInfo& status, ProtocolErrorData* data) {
  if (status.details.empty()) return;
  google::rpc::Status wire;
  if (!wire.ParseFromString(status.details)) return;
  for (const google::protobuf::Any& detail : wire.details()) {
    std::string_view type = schema::TypeNameOfUrl(detail.type_url());
    if (type == "google.rpc.RetryInfo") {
      google::rpc::RetryInfo info;
      if (!info.ParseFromString(detail.value()) || !info.has_retry_delay()) continue;
      int64_t seconds = info.retry_delay().seconds();
      int32_t nanos = info.retry_delay().nanos();
      if (!ValidDuration(seconds, nanos)) continue;
      // Whole milliseconds, truncated toward zero.
      int64_t ms = seconds * 1000 + nanos / 1000000;
      if (ms >= 0) data->retry_after_ms = ms;
    } else if (type == "google.rpc.BadRequest") {
      google::rpc::BadRequest bad;
      if (!bad.ParseFromString(detail.value())) continue;
      for (const auto& v : bad.field_violations()) {
        data->violations.push_back({v.field(), v.description()});
      }
    }
  }
}

ProtocolErrorData ErrorDetails(const Error& err) {
  if (auto own = lib::errors::As<ProtocolError>(err)) return own->data();
  ProtocolErrorData data;
  data.code = "EXECUTION_FAILED";
  data.message = err.Text();
  if (lib::errors::Is(err, fedcreds::credentials::ErrCachedTokenOnly())) {
    data.code = "INTERACTION_REQUIRED";
  } else if (lib::errors::Is(err, sdk::Context::DeadlineExceeded())) {
    data.code = "DEADLINE_EXCEEDED";
  } else if (lib::errors::Is(err, sdk::Context::Canceled())) {
    data.code = "CANCELLED";
  } else if (auto status = lib::errors::FindStatus(err); status) {
    data.code = CanonicalCodeName(status->code);
    AddRPCDetails(*status, &data);
  } else if (lib::errors::As<lib::errors::ClientError>(err)) {
    data.code = "COMMAND_ERROR";
  }
  return data;
}

ProtocolErrorData Classify(const Error& err, const std::vector<std::string>& command) {
  ProtocolErrorData data = ErrorDetails(err);
  if (auto ids = lib::errors::As<lib::errors::ErrorWithRequestIDs>(err)) {
    data.request_id = ids->request_id();
  }
  if (!data.next_action.empty()) return data;
  if ((data.code == "UNAVAILABLE" || data.code == "DEADLINE_EXCEEDED" ||
       data.code == "RESOURCE_EXHAUSTED") &&
      !command.empty() && (command.back() == "get" || command.back() == "list")) {
    data.next_action = "retry_with_backoff";
    data.retryable = true;
    return data;
  }
  data.next_action = NextActionOf(data.code);
  return data;
}

int WriteFailure(std::ostream& out, const Error& err, const std::vector<std::string>& command) {
  WriteReply(out, FailureReply(Classify(err, command)));
  return 1;
}

Error DecodeError(std::string_view prefix, const ReadFault& fault) {
  std::string path(prefix);
  switch (fault.kind) {
    case ReadFault::Kind::kUnknownMember:
      path += fault.pointer.value_or("");
      return NewProtocolError("UNKNOWN_FIELD", path, "unknown field");
    case ReadFault::Kind::kWrongKind:
      path += fault.pointer.value_or("");
      return NewProtocolError("INVALID_REQUEST", path, "invalid value at " + path);
    case ReadFault::Kind::kSyntax:
      if (fault.pointer) path += *fault.pointer;
      return NewProtocolError("INVALID_REQUEST", path, "expected a single valid JSON document");
  }
  return NewProtocolError("INVALID_REQUEST", path, "expected a single valid JSON document");
}

}  // namespace tq::agent
