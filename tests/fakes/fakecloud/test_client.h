// A small client of the fake for its own tests: typed LITE and dynamic
// messages alike, by full method path, as the client calls the platform.
#pragma once

#include <google/protobuf/message_lite.h>
#include <grpcpp/create_channel.h>
#include <grpcpp/generic/generic_stub.h>
#include <grpcpp/impl/codegen/proto_utils.h>  // no generated stubs: pulls in the serialization traits
#include <grpcpp/security/credentials.h>
#include <grpcpp/support/client_callback.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tq::fakes::testing {

using Stub =
    grpc::TemplatedGenericStub<google::protobuf::MessageLite, google::protobuf::MessageLite>;

inline std::shared_ptr<grpc::Channel> Connect(const std::string& address) {
  return grpc::CreateChannel(address, grpc::InsecureChannelCredentials());
}

// A guard against a hung test, not a timing check.
inline void SetSafetyDeadline(grpc::ClientContext* ctx) {
  ctx->set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(60));
}

inline grpc::Status Unary(const std::shared_ptr<grpc::Channel>& channel, const std::string& method,
                          const google::protobuf::MessageLite& request,
                          google::protobuf::MessageLite* response, grpc::ClientContext* ctx) {
  SetSafetyDeadline(ctx);
  Stub stub(channel);
  std::promise<grpc::Status> done;
  stub.UnaryCall(ctx, method, grpc::StubOptions(), &request, response,
                 [&done](grpc::Status s) { done.set_value(std::move(s)); });
  return done.get_future().get();
}

inline grpc::Status Unary(const std::shared_ptr<grpc::Channel>& channel, const std::string& method,
                          const google::protobuf::MessageLite& request,
                          google::protobuf::MessageLite* response) {
  grpc::ClientContext ctx;
  return Unary(channel, method, request, response, &ctx);
}

// A streaming call of any kind: writes `requests`, closes the sending side,
// then reads every response into a fresh message made by `make`.
class StreamCall
    : public grpc::ClientBidiReactor<google::protobuf::MessageLite, google::protobuf::MessageLite> {
 public:
  using Maker = std::function<std::unique_ptr<google::protobuf::MessageLite>()>;

  static grpc::Status Run(const std::shared_ptr<grpc::Channel>& channel, const std::string& method,
                          const std::vector<const google::protobuf::MessageLite*>& requests,
                          Maker make,
                          std::vector<std::unique_ptr<google::protobuf::MessageLite>>* responses) {
    StreamCall call(std::move(make), requests);
    SetSafetyDeadline(&call.ctx_);
    Stub stub(channel);
    stub.PrepareBidiStreamingCall(&call.ctx_, method, grpc::StubOptions(), &call);
    call.StartCall();
    call.WriteNextOrClose();
    call.ReadNext();
    std::unique_lock<std::mutex> lock(call.mu_);
    call.cv_.wait(lock, [&] { return call.done_; });
    *responses = std::move(call.responses_);
    return call.status_;
  }

 private:
  StreamCall(Maker make, std::vector<const google::protobuf::MessageLite*> requests)
      : make_(std::move(make)), requests_(std::move(requests)) {}

  void WriteNextOrClose() {
    if (next_ < requests_.size()) {
      StartWrite(requests_[next_++]);
    } else {
      StartWritesDone();
    }
  }
  void ReadNext() {
    current_ = make_();
    StartRead(current_.get());
  }
  void OnWriteDone(bool ok) override {
    if (ok) WriteNextOrClose();
  }
  void OnReadDone(bool ok) override {
    if (!ok) return;
    responses_.push_back(std::move(current_));
    ReadNext();
  }
  void OnDone(const grpc::Status& s) override {
    std::lock_guard<std::mutex> lock(mu_);
    status_ = s;
    done_ = true;
    cv_.notify_all();
  }

  grpc::ClientContext ctx_;
  Maker make_;
  std::vector<const google::protobuf::MessageLite*> requests_;
  size_t next_ = 0;
  std::unique_ptr<google::protobuf::MessageLite> current_;
  std::vector<std::unique_ptr<google::protobuf::MessageLite>> responses_;
  std::mutex mu_;
  std::condition_variable cv_;
  bool done_ = false;
  grpc::Status status_;
};

}  // namespace tq::fakes::testing
