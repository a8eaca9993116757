// The shared library's structured error: a message and log fields around a
// cause, and the walks that flatten such chains for logging.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "lib/errors/errors.h"
#include "lib/errors/field.h"

namespace tq::lib::errors {

// A cause (always present), a message (may be empty) and fields. Its text is
// one log line: with (inner, message, fields) = UnwrapAll of the error, the
// line's message is message + ": " + inner's text (either alone when the
// other is empty), followed, when there are fields, by a tab and the fields as
// one JSON object (AppendFieldsJson). It unwraps to the cause.
class StructuredError final : public Node {
 public:
  StructuredError(Error cause, std::string message, std::vector<Field> fields);

  const Error& cause() const { return cause_; }
  const std::string& message() const { return message_; }
  const std::vector<Field>& fields() const { return fields_; }

  Error Unwrap() const override { return cause_; }

 private:
  Error cause_;
  std::string message_;
  std::vector<Field> fields_;
};

// A structured error around New(text), without a message.
Error NewStructured(std::string text, std::vector<Field> fields = {});

// `err` with fields and no message; none for no error.
Error WrapFields(const Error& err, std::vector<Field> fields);

// `err` with a message and fields. For no error the message becomes the
// cause's text, so a failure is never turned into success.
Error WithMessageFields(const Error& err, std::string message, std::vector<Field> fields = {});

struct Unwrapped {
  Error inner;                // the first error not unwrapped
  std::string message;        // the wrappers' messages, outermost first, joined by ": "
  std::vector<Field> fields;  // the wrappers' fields, innermost first
};

// Unwraps structured errors from the outside in while `accept` says yes;
// stops at the first error that is refused or is not a StructuredError.
Unwrapped UnwrapWhile(const Error& err, const std::function<bool(const Error&)>& accept);

// UnwrapWhile accepting everything: the innermost non-structured error, all
// messages outermost first and all fields innermost first.
Unwrapped UnwrapAll(const Error& err);

}  // namespace tq::lib::errors
