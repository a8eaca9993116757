#include "lib/errors/structured.h"

namespace tq::lib::errors {
namespace {

std::string JoinMessages(const std::string& outer, const std::string& inner) {
  if (!outer.empty() && !inner.empty()) return outer + ": " + inner;
  return outer.empty() ? inner : outer;
}

// The text of a structured error made of these parts.
std::string LineText(const Error& cause, const std::string& message,
                     const std::vector<Field>& fields) {
  Unwrapped inner = UnwrapAll(cause);
  std::vector<Field> all = std::move(inner.fields);
  all.insert(all.end(), fields.begin(), fields.end());
  const std::string line_message =
      JoinMessages(JoinMessages(message, inner.message), inner.inner.Text());
  std::string json;
  AppendFieldsJson(&json, all);
  if (json.empty()) return line_message;
  if (line_message.empty()) return json;
  return line_message + "\t" + json;
}

}  // namespace

StructuredError::StructuredError(Error cause, std::string message, std::vector<Field> fields)
    : Node(LineText(cause, message, fields)),
      cause_(std::move(cause)),
      message_(std::move(message)),
      fields_(std::move(fields)) {}

Error NewStructured(std::string text, std::vector<Field> fields) {
  return Make<StructuredError>(New(std::move(text)), std::string(), std::move(fields));
}

Error WrapFields(const Error& err, std::vector<Field> fields) {
  if (!err) return {};
  return Make<StructuredError>(err, std::string(), std::move(fields));
}

Error WithMessageFields(const Error& err, std::string message, std::vector<Field> fields) {
  if (!err) return Make<StructuredError>(New(std::move(message)), std::string(), std::move(fields));
  return Make<StructuredError>(err, std::move(message), std::move(fields));
}

Unwrapped UnwrapWhile(const Error& err, const std::function<bool(const Error&)>& accept) {
  const auto* wrapper = dynamic_cast<const StructuredError*>(err.node());
  if (wrapper == nullptr || !accept(err)) return Unwrapped{err, {}, {}};
  Unwrapped inner = UnwrapWhile(wrapper->cause(), accept);
  inner.fields.insert(inner.fields.end(), wrapper->fields().begin(), wrapper->fields().end());
  inner.message = JoinMessages(wrapper->message(), inner.message);
  return inner;
}

Unwrapped UnwrapAll(const Error& err) {
  return UnwrapWhile(err, [](const Error&) { return true; });
}

}  // namespace tq::lib::errors
