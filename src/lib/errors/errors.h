// Error values: one chain model for every layer.
//
// An Error is a cheap handle to an immutable node; an empty handle means "no
// error" (Go's nil), so functions return Error (or Result<T>) and callers test
// `if (err)`. Nodes form chains as Go's errors do: a wrapper's text already
// contains its cause's text ("run command: " + cause), and the cause stays
// reachable through Unwrap, so Is (sentinel identity), As<T> (typed lookup)
// and the status helpers (status.h) find what is inside.
//
//   Error err = Errorf("run command: %w", inner);   // text "run command: <inner text>"
//   if (Is(err, ErrNotExist())) ...                  // identity anywhere in the chain
//   if (auto dial = As<DialError>(err)) ...          // typed node anywhere in the chain
//
// Other families live beside this file: status.h and status_error.h (gRPC
// status, status errors, finding a status in a chain), sdk_errors.h (prefix wrappers keeping the
// status, multi-errors, concurrent runs, authentication/dial/endpoint errors), request_ids.h
// (errors carrying request and trace ids), client_error.h (user-facing
// message lines), structured.h and field.h (messages with log fields), os_errors.h
// (operating-system errors), result.h (a value or an error), panic.h
// (programmer's errors), grpc_status.h (grpc::Status bridge, separate
// library tq_lib_errors_grpc). No exceptions cross layers: errors are returned.
#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lib/errors/status.h"
#include "lib/gofmt/sprintf.h"

namespace tq::lib::errors {

class Node;

// A possibly empty handle to an error node. Copying shares the node.
class Error {
 public:
  Error() = default;        // no error
  Error(std::nullptr_t) {}  // NOLINT: no error, so `return nullptr;` reads as nil
  explicit Error(std::shared_ptr<const Node> node) : node_(std::move(node)) {}

  // True when there is an error.
  explicit operator bool() const { return node_ != nullptr; }

  // The error's text (Go's Error()); empty for no error.
  const std::string& Text() const;

  const Node* node() const { return node_.get(); }
  const std::shared_ptr<const Node>& shared_node() const { return node_; }

  // Lets an Error be a Sprintf argument: %v/%s give its text, "<nil>" when empty.
  operator gofmt::Arg() const;  // NOLINT: implicit by design

  // Identity: the same node (Go's == on error values).
  friend bool operator==(const Error& a, const Error& b) { return a.node_ == b.node_; }

 private:
  std::shared_ptr<const Node> node_;
};

// Prints the text, or "<nil>" for no error (test failure messages).
std::ostream& operator<<(std::ostream& out, const Error& err);

// The base of every error node. A node is immutable once made; derive from it
// to make a new kind of error (pass the final text to the constructor) and
// make values with Make<T>(...).
class Node {
 public:
  virtual ~Node() = default;

  const std::string& text() const { return text_; }

  // The one error this node wraps (Go's Unwrap() error); empty when none.
  virtual Error Unwrap() const { return {}; }
  // The errors this node joins (Go's Unwrap() []error); used only when Unwrap() is empty.
  virtual std::span<const Error> UnwrapMany() const { return {}; }
  // Extra identity beyond ==, as Go's Is method (an errno that "is" ErrNotExist).
  virtual bool Is(const Error& /*target*/) const { return false; }
  // The gRPC status this node itself answers (Go's GRPCStatus method); nullopt
  // when it has no such method. A status with code kOk means the method exists
  // but gives no status (Go's nil *Status).
  virtual std::optional<StatusInfo> GrpcStatus() const { return std::nullopt; }
  // The list a multi-error offers (Go's Errors() []error); nullptr when none.
  virtual const std::vector<Error>* ErrorList() const { return nullptr; }

 protected:
  explicit Node(std::string text) : text_(std::move(text)) {}

 private:
  std::string text_;
};

// Makes an error of node type T from T's constructor arguments.
template <typename T, typename... A>
Error Make(A&&... args) {
  return Error(std::make_shared<const T>(std::forward<A>(args)...));
}

// errors.New: a new error with `text`; each call makes a distinct identity,
// so a function-local static made by New serves as a sentinel for Is.
Error New(std::string text);

// fmt.Errorf: the text is Go's Sprintf of `format` (gofmt/sprintf.h); an
// Error argument formats as its text. Each %w of a present Error wraps it:
// one %w gives Unwrap() that error, several give UnwrapMany() in argument
// order. Errorf("run command: %w", err) reads "run command: " + err.Text().
template <typename... A>
Error Errorf(std::string_view format, const A&... args);

// errors.Unwrap: the error `err` wraps directly (one level), or none.
Error Unwrap(const Error& err);

// errors.Is: true when `target` is `err` or is found by walking its chain
// (Unwrap, then each of UnwrapMany, depth first), by identity or by a node's
// Is. Is(none, none) is true; otherwise a none on either side gives false.
bool Is(const Error& err, const Error& target);

// errors.As: the first node of type T (or derived from it) in the same walk
// as Is; null when there is none. The result shares ownership of the node.
template <typename T>
std::shared_ptr<const T> As(const Error& err);

// errors.Join: an error of the present errors whose text is their texts
// joined by "\n" and that unwraps to all of them; none when all are none.
Error Join(std::vector<Error> errs);
inline Error Join(std::initializer_list<Error> errs) { return Join(std::vector<Error>(errs)); }

// Walks the single-wrap chain: calls `visitor` with `err`, then with what it
// unwraps to, and so on. Returns the error for which the visitor answered
// false, or the last error of the chain (none for none).
Error Visit(const Error& err, const std::function<bool(const Error&)>& visitor);

// ---- implementation of the templates ----

namespace internal {

inline const Error* ErrorfSource(const Error& e) { return &e; }
template <typename T>
const Error* ErrorfSource(const T&) {
  return nullptr;
}

Error ErrorfImpl(std::string_view format, std::span<const gofmt::Arg> args,
                 std::span<const Error* const> sources);

// Calls `fn` with each node of the walk that Is and As follow, until it returns true.
bool WalkChain(const Error& err, const std::function<bool(const Error&)>& fn);

}  // namespace internal

template <typename... A>
Error Errorf(std::string_view format, const A&... args) {
  const gofmt::Arg list[] = {gofmt::Arg(args)..., gofmt::Arg(nullptr)};
  const Error* const sources[] = {internal::ErrorfSource(args)..., nullptr};
  return internal::ErrorfImpl(format, std::span<const gofmt::Arg>(list, sizeof...(A)),
                              std::span<const Error* const>(sources, sizeof...(A)));
}

template <typename T>
std::shared_ptr<const T> As(const Error& err) {
  std::shared_ptr<const T> found;
  internal::WalkChain(err, [&](const Error& e) {
    if (dynamic_cast<const T*>(e.node()) == nullptr) return false;
    found = std::dynamic_pointer_cast<const T>(e.shared_node());
    return true;
  });
  return found;
}

}  // namespace tq::lib::errors
