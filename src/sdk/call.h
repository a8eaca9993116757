// The one call path of the SDK: every unary and streaming call runs through a
// chain of middleware that ends in the blocking gRPC call.
//
// The chain of a pooled connection is, outermost first: the authorizer (IAM
// token), then the middleware of the SDK's dial options in their order
// (idempotency key, request id, debug log in the run's setup). gRPC
// interceptors are not used: they cannot fail a call with our error chain.
#pragma once

#include <google/protobuf/message_lite.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "lib/errors/errors.h"
#include "sdk/context.h"

namespace tq::sdk {

class ClientStream;

enum class CallKind { kUnary, kStream };

// One call as it passes the chain. Middleware edit `metadata` on the way in
// and read `headers`/`trailers` on the way out.
struct Call {
  const Context* ctx = nullptr;
  std::string method;  // gRPC path, "/pkg.Service/Method"
  CallKind kind = CallKind::kUnary;
  Metadata metadata;  // outgoing; starts as the context's metadata
  // Unary calls only.
  const google::protobuf::MessageLite* request = nullptr;
  google::protobuf::MessageLite* response = nullptr;
  // Filled by the final step of a unary call (also on failure); a stream
  // fills them when it finishes.
  Metadata headers;
  Metadata trailers;
  // Streams only: the opened stream once `next` has returned. A middleware
  // may replace it with a wrapper that sees every message (debug logging).
  std::unique_ptr<ClientStream>* stream = nullptr;
};

using Next = std::function<lib::errors::Error(Call&)>;

// A step of the chain. Unary gets the whole call; Stream runs before a
// stream is opened (its `next` opens it). Both call `next` to go on, or
// return an error to stop the call before anything is sent.
class Middleware {
 public:
  virtual ~Middleware() = default;
  virtual lib::errors::Error Unary(Call& call, const Next& next) { return next(call); }
  virtual lib::errors::Error Stream(Call& call, const Next& next) { return next(call); }
};

// The step that authorizes a call: adds metadata (the IAM token) or fails.
// It gets the call's context and gRPC path.
using Authorizer =
    std::function<lib::errors::Error(const Context& ctx, std::string_view method, Metadata* md)>;

// Middleware that runs `authorize` for unary and stream calls, except for
// the two methods that must work without a token (the token service's Create
// and the endpoint discovery's List, matched by path suffix).
std::shared_ptr<Middleware> AuthorizerMiddleware(Authorizer authorize);

// True for the paths that AuthorizerMiddleware leaves alone.
bool IsAuthorizationFree(std::string_view method);

// "/pkg.Service/Method" of a full method name "pkg.Service.Method"; a path
// given already is returned unchanged.
std::string MethodPath(std::string_view full_method_name);

// Extra settings of one call.
struct CallOptions {
  // Where to copy the reply's header and trailer metadata; may be null.
  Metadata* headers = nullptr;
  Metadata* trailers = nullptr;
};

}  // namespace tq::sdk
