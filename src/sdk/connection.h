// A connection: one gRPC channel and the middleware its calls run through.
#pragma once

#include <google/protobuf/message_lite.h>
#include <grpcpp/channel.h>
#include <grpcpp/client_context.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "lib/errors/result.h"
#include "sdk/call.h"
#include "sdk/dial_options.h"

namespace tq::sdk {

class ClientStream;

class Connection {
 public:
  Connection(std::shared_ptr<grpc::Channel> channel, std::vector<std::shared_ptr<Middleware>> chain)
      : channel_(std::move(channel)), chain_(std::move(chain)) {}

  // Creates the channel (lazily: nothing is sent until the first call).
  static std::shared_ptr<Connection> Dial(const std::string& addr, const DialSettings& settings);

  // A blocking unary call of `method` ("/pkg.Service/Method") through the
  // middleware. `request` and `response` may be LITE classes or messages of
  // the schema's pool. Returns the call's error (a status error, as shaped by
  // the middleware).
  lib::errors::Error Unary(const Context& ctx, std::string_view method,
                           const google::protobuf::MessageLite& request,
                           google::protobuf::MessageLite* response,
                           const CallOptions& options = {}) const;

  // Opens a stream of any kind (server, client or bidirectional) after the
  // middleware's stream step.
  lib::errors::Result<std::unique_ptr<ClientStream>> OpenStream(const Context& ctx,
                                                                std::string_view method) const;

  // Later calls fail with Canceled ("grpc: the client connection is closing").
  void Close() { closed_ = true; }
  bool closed() const { return closed_; }

  const std::shared_ptr<grpc::Channel>& channel() const { return channel_; }

 private:
  lib::errors::Error RunChain(Call& call, size_t index, const Next& last) const;

  std::shared_ptr<grpc::Channel> channel_;
  std::vector<std::shared_ptr<Middleware>> chain_;
  std::atomic<bool> closed_{false};
};

// A stream opened by Connection::OpenStream. Blocking; one task at a time
// may read while another writes.
class ClientStream {
 public:
  virtual ~ClientStream() = default;
  virtual bool Write(const google::protobuf::MessageLite& message) = 0;
  // Closes the sending side.
  virtual bool WritesDone() = 0;
  // False at the end of the stream (then call Finish).
  virtual bool Read(google::protobuf::MessageLite* message) = 0;
  // The stream's outcome; headers and trailers are filled after it.
  virtual lib::errors::Error Finish() = 0;
  virtual const Metadata& headers() const = 0;
  virtual const Metadata& trailers() const = 0;
};

// Applies the context's deadline and metadata to `client` and returns the
// registration that cancels the call when the context ends.
std::unique_ptr<Context::Registration> PrepareClientContext(const Context& ctx,
                                                            const Metadata& metadata,
                                                            grpc::ClientContext* client);

// The error of a finished call: a status error for a failure; when the
// context ended, the context's status error instead of the library's.
lib::errors::Error CallError(const Context& ctx, const grpc::Status& status);

}  // namespace tq::sdk
