// Every failure of the agent protocol as one error object: its code, the
// next action that the calling program should take, retry hints, request id
// and field violations, and the failure document written from it.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "agent/documents.h"
#include "lib/errors/errors.h"
#include "lib/errors/status.h"

namespace tq::agent {

// "OK", "CANCELLED", ... "UNAUTHENTICATED"; a code outside the list in decimal.
std::string CanonicalCodeName(lib::errors::StatusCode code);

// The next action of a code; "inspect_error" for codes the table lacks.
std::string NextActionOf(std::string_view code);

// Code, message and the gRPC details of `err` (no request id, no next action).
ProtocolErrorData ErrorDetails(const lib::errors::Error& err);

// Retry delay and field violations of the details of `status`.
void AddRPCDetails(const lib::errors::StatusInfo& status, ProtocolErrorData* data);

// The error object of `err`; `command` (may be empty) tells get and list
// commands apart for the retry advice.
ProtocolErrorData Classify(const lib::errors::Error& err, const std::vector<std::string>& command);

// Writes the failure document of `err` and returns 1.
int WriteFailure(std::ostream& out, const lib::errors::Error& err,
                 const std::vector<std::string>& command);

// A fault of the strict JSON reader.
struct ReadFault {
  enum class Kind { kSyntax, kUnknownMember, kWrongKind };
  Kind kind = Kind::kSyntax;
  std::optional<std::string> pointer;  // relative to the value that was read
};

// The error object of a reader fault; `prefix` is the pointer of the value
// that was read ("" for the request, "/input" for the command's input).
lib::errors::Error DecodeError(std::string_view prefix, const ReadFault& fault);

}  // namespace tq::agent
