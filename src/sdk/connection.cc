#include "sdk/connection.h"

#include <grpcpp/create_channel.h>
#include <grpcpp/impl/client_unary_call.h>
#include <grpcpp/impl/codegen/proto_utils.h>  // serialization of MessageLite (no generated stubs)
#include <grpcpp/impl/rpc_method.h>
#include <grpcpp/support/sync_stream.h>

#include "lib/errors/grpc_status.h"
#include "lib/errors/status_error.h"
#include "sdk/grpc_runtime.h"

namespace tq::sdk {

namespace errs = lib::errors;
using google::protobuf::MessageLite;

namespace {

void CopyMetadata(const std::multimap<grpc::string_ref, grpc::string_ref>& from, Metadata* to) {
  for (const auto& [key, value] : from) {
    to->emplace(std::string(key.data(), key.size()), std::string(value.data(), value.size()));
  }
}

errs::Error ClosingError() {
  return errs::NewStatusError(errs::StatusCode::kCanceled,
                              "grpc: the client connection is closing");
}

class BidiStream final : public ClientStream {
 public:
  BidiStream(const Context& ctx, const std::shared_ptr<grpc::Channel>& channel, std::string method,
             const Metadata& metadata)
      : ctx_(ctx),
        channel_(channel),
        method_(std::move(method)),
        rpc_(method_.c_str(), grpc::internal::RpcMethod::BIDI_STREAMING) {
    registration_ = PrepareClientContext(ctx_, metadata, &client_);
    stream_.reset(grpc::internal::ClientReaderWriterFactory<MessageLite, MessageLite>::Create(
        channel_.get(), rpc_, &client_));
  }

  ~BidiStream() override {
    if (!finished_) {
      client_.TryCancel();
      stream_->Finish();
    }
  }

  bool Write(const MessageLite& message) override { return stream_->Write(message); }
  bool WritesDone() override { return stream_->WritesDone(); }
  bool Read(MessageLite* message) override { return stream_->Read(message); }
  errs::Error Finish() override {
    finished_ = true;
    grpc::Status status = stream_->Finish();
    CopyMetadata(client_.GetServerInitialMetadata(), &headers_);
    CopyMetadata(client_.GetServerTrailingMetadata(), &trailers_);
    registration_.reset();
    return CallError(ctx_, status);
  }
  const Metadata& headers() const override { return headers_; }
  const Metadata& trailers() const override { return trailers_; }

 private:
  Context ctx_;
  std::shared_ptr<grpc::Channel> channel_;
  std::string method_;
  grpc::internal::RpcMethod rpc_;
  grpc::ClientContext client_;
  std::unique_ptr<Context::Registration> registration_;
  std::unique_ptr<grpc::ClientReaderWriter<MessageLite, MessageLite>> stream_;
  Metadata headers_;
  Metadata trailers_;
  bool finished_ = false;
};

}  // namespace

std::unique_ptr<Context::Registration> PrepareClientContext(const Context& ctx,
                                                            const Metadata& metadata,
                                                            grpc::ClientContext* client) {
  for (const auto& [key, value] : metadata) client->AddMetadata(key, value);
  if (auto deadline = ctx.Deadline()) client->set_deadline(*deadline);
  return ctx.OnDone([client] { client->TryCancel(); });
}

errs::Error CallError(const Context& ctx, const grpc::Status& status) {
  if (status.ok()) return {};
  if (status.error_code() == grpc::StatusCode::CANCELLED ||
      status.error_code() == grpc::StatusCode::DEADLINE_EXCEEDED) {
    if (auto ctx_err = ctx.Err()) return StatusErrorOfContext(ctx_err);
  }
  return errs::ErrorFromGrpcStatus(status);
}

std::shared_ptr<Connection> Connection::Dial(const std::string& addr,
                                             const DialSettings& settings) {
  InitGrpcRuntime();
  auto credentials = settings.credentials ? settings.credentials
                                          : grpc::SslCredentials(grpc::SslCredentialsOptions());
  auto channel = grpc::CreateCustomChannel(addr, credentials, ChannelArgumentsOf(settings));
  return std::make_shared<Connection>(std::move(channel), settings.middleware);
}

errs::Error Connection::RunChain(Call& call, size_t index, const Next& last) const {
  if (index == chain_.size()) return last(call);
  Next next = [this, index, &last](Call& c) { return RunChain(c, index + 1, last); };
  return call.kind == CallKind::kUnary ? chain_[index]->Unary(call, next)
                                       : chain_[index]->Stream(call, next);
}

errs::Error Connection::Unary(const Context& ctx, std::string_view method,
                              const MessageLite& request, MessageLite* response,
                              const CallOptions& options) const {
  if (auto err = ctx.Err()) return StatusErrorOfContext(err);
  Call call;
  call.ctx = &ctx;
  call.method = std::string(method);
  call.kind = CallKind::kUnary;
  call.metadata = ctx.OutgoingMetadata();
  call.request = &request;
  call.response = response;
  auto invoke = [this](Call& c) -> errs::Error {
    if (closed_) return ClosingError();
    grpc::ClientContext client;
    auto registration = PrepareClientContext(*c.ctx, c.metadata, &client);
    grpc::internal::RpcMethod rpc(c.method.c_str(), grpc::internal::RpcMethod::NORMAL_RPC);
    grpc::Status status = grpc::internal::BlockingUnaryCall<MessageLite, MessageLite>(
        channel_.get(), rpc, &client, *c.request, c.response);
    registration.reset();
    CopyMetadata(client.GetServerInitialMetadata(), &c.headers);
    CopyMetadata(client.GetServerTrailingMetadata(), &c.trailers);
    return CallError(*c.ctx, status);
  };
  errs::Error err = RunChain(call, 0, invoke);
  if (options.headers) *options.headers = call.headers;
  if (options.trailers) *options.trailers = call.trailers;
  return err;
}

errs::Result<std::unique_ptr<ClientStream>> Connection::OpenStream(const Context& ctx,
                                                                   std::string_view method) const {
  if (auto err = ctx.Err()) return StatusErrorOfContext(err);
  Call call;
  call.ctx = &ctx;
  call.method = std::string(method);
  call.kind = CallKind::kStream;
  call.metadata = ctx.OutgoingMetadata();
  std::unique_ptr<ClientStream> stream;
  call.stream = &stream;
  auto open = [this](Call& c) -> errs::Error {
    if (closed_) return ClosingError();
    *c.stream = std::make_unique<BidiStream>(*c.ctx, channel_, c.method, c.metadata);
    return {};
  };
  if (auto err = RunChain(call, 0, open)) return err;
  return stream;
}

}  // namespace tq::sdk
