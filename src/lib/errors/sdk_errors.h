// The SDK's error helpers: prefix wrappers that keep a gRPC status, a
// multi-error, concurrent runs that collect errors, and the typed errors of
// authentication, dialling and endpoint routing.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "lib/errors/errors.h"

namespace tq::lib::errors {

// A message prefix around an error: text "<message>: <cause text>"; unwraps to the cause.
class MessageError : public Node {
 public:
  MessageError(Error cause, std::string message);
  const Error& cause() const { return cause_; }
  const std::string& message() const { return message_; }
  Error Unwrap() const override { return cause_; }

 private:
  Error cause_;
  std::string message_;
};

// A MessageError around an error that answers a gRPC status itself: it
// answers the same status (code, message and details unchanged; the prefix is
// not part of the status message).
class StatusMessageError final : public MessageError {
 public:
  using MessageError::MessageError;
  std::optional<StatusInfo> GrpcStatus() const override { return cause().node()->GrpcStatus(); }
};

// Several errors shown as one: their texts joined by "\n". It offers the list
// (ErrorList) but does not unwrap, so Is and As do not look inside.
class MultiError final : public Node {
 public:
  explicit MultiError(std::vector<Error> errs);
  const std::vector<Error>& errors() const { return errs_; }
  const std::vector<Error>* ErrorList() const override { return &errs_; }

 private:
  std::vector<Error> errs_;
};

// None for no error; otherwise `err` behind the prefix `message`, as a
// StatusMessageError when `err` itself answers a status, else as a MessageError.
Error WithMessage(const Error& err, std::string message);

template <typename... A>
Error WithMessagef(const Error& err, std::string_view format, const A&... args) {
  if (!err) return {};
  return WithMessage(err, gofmt::Sprintf(format, args...));
}

// The errors `err` stands for: none for no error, the list of an error that
// offers one (ErrorList), else `err` alone.
std::vector<Error> Errors(const Error& err);

// `b` when `a` is none, `a` when `b` is none, else a MultiError of Errors(a)
// followed by Errors(b) (nested multi-errors are flattened one level).
Error Append(const Error& a, const Error& b);

// Runs each function on a thread of its own and waits for all of them. The
// results are folded with Append in the order the functions finish: none when
// all succeed, the one error when one fails, a MultiError otherwise. A
// function that throws is reported as "Panic recovered: <what()>".
// The functions must not share unguarded state.
Error CombineConcurrently(std::vector<std::function<Error()>> functions);

// A failure to authenticate: "authentication error: <cause text>"; unwraps to the cause.
class AuthError final : public Node {
 public:
  explicit AuthError(Error err);
  const Error& err() const { return err_; }
  Error Unwrap() const override { return err_; }

 private:
  Error err_;
};

// A failure to dial an endpoint: "error dialing to endpoint '<addr>': <cause
// text>". It does not unwrap; the cause is kept in err().
class DialError final : public Node {
 public:
  DialError(Error err, std::string addr);
  const Error& err() const { return err_; }
  const std::string& addr() const { return addr_; }

 private:
  Error err_;
  std::string addr_;
};

// No endpoint serves a method: "endpoint not found for method '<method>'".
class EndpointNotFoundError final : public Node {
 public:
  explicit EndpointNotFoundError(std::string method);
  const std::string& method() const { return method_; }

 private:
  std::string method_;
};

}  // namespace tq::lib::errors
