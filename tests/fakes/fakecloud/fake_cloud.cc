#include "fakes/fakecloud/fake_cloud.h"

#include <google/protobuf/timestamp.pb.h>
#include <grpc/grpc.h>
#include <grpcpp/generic/async_generic_service.h>
#include <grpcpp/security/server_credentials.h>
#include <grpcpp/server.h>
#include <grpcpp/server_builder.h>
#include <grpcpp/support/byte_buffer.h>
#include <grpcpp/support/server_callback.h>

#include <algorithm>
#include <cctype>
#include <iostream>
#include <map>
#include <mutex>
#include <utility>

#include "fakes/fakecloud/endpoint_ids.h"
#include "fakes/fakecloud/operation_store.h"
#include "fakes/fakecloud/self_signed.h"
#include "schema/pool.h"
#include "tarvon/rozuz/endpoint/api_endpoint_service.pb.h"
#include "tarvon/rozuz/iam/v1/iam_token_service.pb.h"
#include "tarvon/rozuz/operation/operation_service.pb.h"

namespace tq::fakes {
namespace {

namespace pb = google::protobuf;

const pb::MethodDescriptor* FindMethod(const std::string& path) {
  if (path.size() < 4 || path[0] != '/') return nullptr;
  std::string dotted = path.substr(1);
  size_t slash = dotted.rfind('/');
  if (slash == std::string::npos) return nullptr;
  dotted[slash] = '.';
  return schema::Pool()->FindMethodByName(dotted);
}

std::string Bytes(const grpc::ByteBuffer& buffer) {
  std::vector<grpc::Slice> slices;
  std::string out;
  if (!buffer.Dump(&slices).ok()) return out;
  for (const grpc::Slice& s : slices)
    out.append(reinterpret_cast<const char*>(s.begin()), s.size());
  return out;
}

Answer Fail(grpc::StatusCode code, std::string message) {
  Answer a;
  a.status = grpc::Status(code, std::move(message));
  return a;
}

Answer Respond(const pb::MessageLite& message) {
  Answer a;
  a.messages.push_back(message.SerializeAsString());
  return a;
}

pb::Timestamp ToTimestamp(std::chrono::system_clock::time_point t) {
  auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
  pb::Timestamp ts;
  ts.set_seconds(ns / 1000000000);
  ts.set_nanos(static_cast<int32_t>(ns % 1000000000));
  if (ts.nanos() < 0) {
    ts.set_seconds(ts.seconds() - 1);
    ts.set_nanos(ts.nanos() + 1000000000);
  }
  return ts;
}

}  // namespace

// The server, the generic service every call goes to, and the state scripts
// and built-ins share.
class FakeCloud::Impl : public grpc::CallbackGenericService {
 public:
  explicit Impl(Options options) : options_(options) {
    for (const std::string& id : KnownEndpointIds()) endpoints_.push_back({id, ""});
  }
  ~Impl() override { Stop(); }

  class Reactor;

  grpc::ServerGenericBidiReactor* CreateReactor(grpc::GenericCallbackServerContext* ctx) override;

  bool Start(std::string* error);
  void Stop();

  // Decides how a call is answered and logs it.
  Answer Handle(const std::string& path, const pb::MethodDescriptor* method, Metadata metadata,
                std::string peer, std::vector<std::string> requests);

  struct Script {
    std::vector<Answer> answers;
    size_t next = 0;
    std::string error;  // a reply that did not fit: every call fails with it
  };

  Answer Decide(const std::string& path, const pb::MethodDescriptor* method, const Call& call);
  bool BuiltIn(const std::string& path, const Call& call, Answer* out);
  std::vector<Endpoint> EndpointsLocked() const;

  Options options_;
  std::unique_ptr<grpc::Server> server_;
  bool started_ = false;

  mutable std::mutex mu_;
  std::string address_;
  std::string cert_pem_;
  std::map<std::string, Script, std::less<>> scripts_;
  std::vector<Endpoint> endpoints_;
  IamTokens iam_;
  OperationStore operations_;
  std::vector<Call> calls_;
};

// One call, of any kind: reads the request (all of them for a client stream),
// then sends the decided headers, messages, trailers and status.
class FakeCloud::Impl::Reactor : public grpc::ServerGenericBidiReactor {
 public:
  Reactor(Impl* fake, grpc::GenericCallbackServerContext* ctx)
      : fake_(fake), ctx_(ctx), method_(FindMethod(ctx->method())) {
    if (method_ == nullptr) {
      Respond();
    } else {
      StartRead(&in_);
    }
  }

  void OnReadDone(bool ok) override {
    if (ok) {
      requests_.push_back(Bytes(in_));
      in_.Clear();
      if (method_->client_streaming()) {
        StartRead(&in_);
        return;
      }
    }
    Respond();
  }

  void OnSendInitialMetadataDone(bool ok) override {
    if (ok) {
      WriteNext();
    } else {
      Finish(answer_.status);
    }
  }

  void OnWriteDone(bool ok) override {
    if (!ok) {
      Finish(answer_.status);
      return;
    }
    ++next_;
    WriteNext();
  }

  void OnDone() override { delete this; }

 private:
  void Respond() {
    Metadata metadata;
    for (const auto& [key, value] : ctx_->client_metadata()) {
      metadata.emplace(std::string(key.data(), key.size()),
                       std::string(value.data(), value.size()));
    }
    answer_ = fake_->Handle(ctx_->method(), method_, std::move(metadata), ctx_->peer(),
                            std::move(requests_));
    // Headers go out in their own frame, so that a client reads them as
    // headers even when the call fails at once.
    if (!answer_.headers.empty()) {
      for (const auto& [key, value] : answer_.headers) ctx_->AddInitialMetadata(key, value);
      StartSendInitialMetadata();
      return;
    }
    WriteNext();
  }

  void WriteNext() {
    if (next_ < answer_.messages.size()) {
      grpc::Slice slice(answer_.messages[next_]);
      out_ = grpc::ByteBuffer(&slice, 1);
      StartWrite(&out_);
      return;
    }
    for (const auto& [key, value] : answer_.trailers) ctx_->AddTrailingMetadata(key, value);
    Finish(answer_.status);
  }

  Impl* fake_;
  grpc::GenericCallbackServerContext* ctx_;
  const pb::MethodDescriptor* method_;
  grpc::ByteBuffer in_;
  grpc::ByteBuffer out_;
  std::vector<std::string> requests_;
  Answer answer_;
  size_t next_ = 0;
};

grpc::ServerGenericBidiReactor* FakeCloud::Impl::CreateReactor(
    grpc::GenericCallbackServerContext* ctx) {
  return new Reactor(this, ctx);
}

bool FakeCloud::Impl::Start(std::string* error) {
  if (started_) {
    *error = "the fake was started before";
    return false;
  }
  started_ = true;
  std::shared_ptr<grpc::ServerCredentials> credentials = grpc::InsecureServerCredentials();
  if (options_.tls) {
    SelfSignedCert cert;
    if (!MakeSelfSignedCert(&cert, error)) return false;
    grpc::SslServerCredentialsOptions ssl;
    ssl.pem_key_cert_pairs.push_back({cert.key_pem, cert.cert_pem});
    credentials = grpc::SslServerCredentials(ssl);
    std::lock_guard<std::mutex> lock(mu_);
    cert_pem_ = cert.cert_pem;
  }
  int port = 0;
  grpc::ServerBuilder builder;
  builder.AddListeningPort("127.0.0.1:" + std::to_string(options_.port), credentials, &port);
  builder.RegisterCallbackGenericService(this);
  // Clients keep connections alive with pings even between calls.
  builder.AddChannelArgument(GRPC_ARG_KEEPALIVE_PERMIT_WITHOUT_CALLS, 1);
  builder.AddChannelArgument(GRPC_ARG_HTTP2_MIN_RECV_PING_INTERVAL_WITHOUT_DATA_MS, 1000);
  builder.AddChannelArgument(GRPC_ARG_HTTP2_MAX_PING_STRIKES, 0);
  // A fixed port must be free, not shared with another listener.
  builder.AddChannelArgument(GRPC_ARG_ALLOW_REUSEPORT, 0);
  server_ = builder.BuildAndStart();
  if (server_ == nullptr || port == 0) {
    server_.reset();
    *error = "cannot listen on 127.0.0.1:" + std::to_string(options_.port);
    return false;
  }
  std::lock_guard<std::mutex> lock(mu_);
  address_ = "127.0.0.1:" + std::to_string(port);
  return true;
}

void FakeCloud::Impl::Stop() {
  if (server_ == nullptr) return;
  // Calls still open (streams) are cancelled rather than waited for.
  server_->Shutdown(std::chrono::system_clock::now());
  server_.reset();
}

Answer FakeCloud::Impl::Handle(const std::string& path, const pb::MethodDescriptor* method,
                               Metadata metadata, std::string peer,
                               std::vector<std::string> requests) {
  Call call;
  call.method = path;
  call.metadata = std::move(metadata);
  call.peer = std::move(peer);
  if (method != nullptr) {
    for (const std::string& bytes : requests) {
      std::shared_ptr<pb::Message> m = schema::NewMessage(method->input_type()->full_name());
      if (m != nullptr && !m->ParseFromString(bytes)) m.reset();
      call.requests.push_back(std::move(m));
    }
  }
  call.request_bytes = std::move(requests);

  std::lock_guard<std::mutex> lock(mu_);
  Answer answer = Decide(path, method, call);
  call.code = answer.status.error_code();
  calls_.push_back(std::move(call));
  return answer;
}

Answer FakeCloud::Impl::Decide(const std::string& path, const pb::MethodDescriptor* method,
                               const Call& call) {
  auto script = scripts_.find(path);
  if (script != scripts_.end()) {
    Script& s = script->second;
    if (!s.error.empty()) {
      return Fail(grpc::StatusCode::INTERNAL, "fakecloud: bad script for " + path + ": " + s.error);
    }
    Answer a = s.answers[std::min(s.next, s.answers.size() - 1)];
    if (s.next < s.answers.size()) ++s.next;
    if (a.operation.has_value()) {
      a.messages.push_back(operations_.Add(std::move(*a.operation)).SerializeAsString());
      a.operation.reset();
    }
    return a;
  }
  if (method == nullptr) {
    return Fail(grpc::StatusCode::UNIMPLEMENTED, "fakecloud: unknown method " + path);
  }
  Answer a;
  if (BuiltIn(path, call, &a)) return a;
  return Fail(grpc::StatusCode::UNIMPLEMENTED, "fakecloud: nothing scripted for " + path);
}

bool FakeCloud::Impl::BuiltIn(const std::string& path, const Call& call, Answer* out) {
  const std::string no_bytes;
  const std::string& bytes = call.request_bytes.empty() ? no_bytes : call.request_bytes.front();
  auto parse = [&](pb::MessageLite* request) {
    if (request->ParseFromString(bytes)) return true;
    *out = Fail(grpc::StatusCode::INVALID_ARGUMENT, "fakecloud: the request does not parse");
    return false;
  };

  if (path == kEndpointList) {
    tarvon::rozuz::endpoint::ListApiEndpointsRequest request;
    if (!parse(&request)) return true;
    tarvon::rozuz::endpoint::ListApiEndpointsResponse response;
    for (const Endpoint& e : EndpointsLocked()) {
      auto* entry = response.add_endpoints();
      entry->set_id(e.id);
      entry->set_address(e.address);
    }
    *out = Respond(response);
    return true;
  }
  if (path == kEndpointGet) {
    tarvon::rozuz::endpoint::GetApiEndpointRequest request;
    if (!parse(&request)) return true;
    std::vector<Endpoint> all = EndpointsLocked();
    auto it = std::find_if(all.rbegin(), all.rend(),
                           [&](const Endpoint& e) { return e.id == request.api_endpoint_id(); });
    if (it == all.rend()) {
      *out = Fail(grpc::StatusCode::NOT_FOUND,
                  "api endpoint " + request.api_endpoint_id() + " not found");
      return true;
    }
    tarvon::rozuz::endpoint::ApiEndpoint response;
    response.set_id(it->id);
    response.set_address(it->address);
    *out = Respond(response);
    return true;
  }
  if (path == kIamCreate || path == kIamCreateForServiceAccount) {
    tarvon::rozuz::iam::v1::CreateIamTokenResponse response;
    if (path == kIamCreate) {
      tarvon::rozuz::iam::v1::CreateIamTokenRequest request;
      if (!parse(&request)) return true;
      if (request.identity_case() == request.IDENTITY_NOT_SET) {
        *out = Fail(grpc::StatusCode::INVALID_ARGUMENT, "fakecloud: no credential in the request");
        return true;
      }
      response.set_iam_token(iam_.token);
    } else {
      tarvon::rozuz::iam::v1::CreateIamTokenForServiceAccountRequest request;
      if (!parse(&request)) return true;
      std::string authorization = call.Header("authorization");
      if (authorization.rfind("Bearer ", 0) != 0 || authorization.size() == 7) {
        *out = Fail(grpc::StatusCode::UNAUTHENTICATED, "fakecloud: no bearer token");
        return true;
      }
      response.set_iam_token(iam_.service_account_token);
    }
    *response.mutable_expires_at() = ToTimestamp(
        iam_.expires_at.value_or(std::chrono::system_clock::now() + std::chrono::hours(12)));
    *out = Respond(response);
    return true;
  }
  if (path == kOperationGet || path == kOperationCancel) {
    OperationStore::View view;
    if (path == kOperationGet) {
      tarvon::rozuz::operation::GetOperationRequest request;
      if (!parse(&request)) return true;
      view = operations_.Get(request.operation_id());
    } else {
      tarvon::rozuz::operation::CancelOperationRequest request;
      if (!parse(&request)) return true;
      view = operations_.Cancel(request.operation_id());
    }
    *out = view.status.ok() ? Respond(view.operation)
                            : Fail(view.status.error_code(), view.status.error_message());
    if (!view.poll_interval.empty()) {
      out->headers.emplace("x-operation-poll-interval", view.poll_interval);
    }
    return true;
  }
  return false;
}

std::vector<Endpoint> FakeCloud::Impl::EndpointsLocked() const {
  std::vector<Endpoint> all = endpoints_;
  for (Endpoint& e : all) {
    if (e.address.empty()) e.address = address_;
  }
  return all;
}

// Call

const pb::Message* Call::request() const {
  return requests.empty() ? nullptr : requests.front().get();
}

std::string Call::Header(std::string_view key) const {
  auto it = metadata.find(std::string(key));
  return it == metadata.end() ? "" : it->second;
}

bool Call::HasHeader(std::string_view key) const { return metadata.count(std::string(key)) != 0; }

// FakeCloud

FakeCloud::FakeCloud() : FakeCloud(Options()) {}

FakeCloud::FakeCloud(Options options) : impl_(std::make_unique<Impl>(options)) {}

FakeCloud::~FakeCloud() { Stop(); }

bool FakeCloud::Start(std::string* error) {
  std::string reason;
  bool ok = impl_->Start(&reason);
  if (!ok && error != nullptr) *error = reason;
  return ok;
}

void FakeCloud::Stop() { impl_->Stop(); }

std::string FakeCloud::address() const {
  std::lock_guard<std::mutex> lock(impl_->mu_);
  return impl_->address_;
}

std::string FakeCloud::root_cert_pem() const {
  std::lock_guard<std::mutex> lock(impl_->mu_);
  return impl_->cert_pem_;
}

bool FakeCloud::Script(std::string_view method, const Reply& reply, std::string* error) {
  std::string path = MethodPath(method);
  const pb::MethodDescriptor* descriptor = FindMethod(path);
  Answer answer;
  std::string reason;
  if (descriptor == nullptr) {
    reason = "no method " + std::string(method) + " in the schema";
  } else {
    reply.Resolve(*descriptor, &answer, &reason);
  }
  std::lock_guard<std::mutex> lock(impl_->mu_);
  Impl::Script& s = impl_->scripts_[path];
  if (!reason.empty()) {
    s.error = reason;
    if (error != nullptr) {
      *error = reason;
    } else {
      std::cerr << "fakecloud: bad script for " << path << ": " << reason << "\n";
    }
    return false;
  }
  s.answers.push_back(std::move(answer));
  return true;
}

void FakeCloud::ClearScripts() {
  std::lock_guard<std::mutex> lock(impl_->mu_);
  impl_->scripts_.clear();
}

void FakeCloud::SetEndpoints(std::vector<Endpoint> endpoints) {
  std::lock_guard<std::mutex> lock(impl_->mu_);
  impl_->endpoints_ = std::move(endpoints);
}

void FakeCloud::SetEndpoint(std::string id, std::string address) {
  std::lock_guard<std::mutex> lock(impl_->mu_);
  std::vector<Endpoint>& all = impl_->endpoints_;
  auto it = std::find_if(all.begin(), all.end(), [&](const Endpoint& e) { return e.id == id; });
  if (it == all.end()) {
    all.push_back({std::move(id), std::move(address)});
  } else {
    it->address = std::move(address);
  }
}

void FakeCloud::RemoveEndpoint(std::string_view id) {
  std::lock_guard<std::mutex> lock(impl_->mu_);
  std::erase_if(impl_->endpoints_, [&](const Endpoint& e) { return e.id == id; });
}

std::vector<Endpoint> FakeCloud::Endpoints() const {
  std::lock_guard<std::mutex> lock(impl_->mu_);
  return impl_->EndpointsLocked();
}

void FakeCloud::SetIamTokens(IamTokens tokens) {
  std::lock_guard<std::mutex> lock(impl_->mu_);
  impl_->iam_ = std::move(tokens);
}

std::string FakeCloud::AddOperation(OperationPlan plan) {
  std::lock_guard<std::mutex> lock(impl_->mu_);
  return impl_->operations_.Add(std::move(plan)).id();
}

std::vector<Call> FakeCloud::Calls() const {
  std::lock_guard<std::mutex> lock(impl_->mu_);
  return impl_->calls_;
}

std::vector<Call> FakeCloud::Calls(std::string_view method) const {
  std::string path = MethodPath(method);
  std::lock_guard<std::mutex> lock(impl_->mu_);
  std::vector<Call> out;
  for (const Call& c : impl_->calls_) {
    if (c.method == path) out.push_back(c);
  }
  return out;
}

void FakeCloud::ClearCalls() {
  std::lock_guard<std::mutex> lock(impl_->mu_);
  impl_->calls_.clear();
}

std::string FakeCloud::MethodPath(std::string_view method) {
  if (method.empty() || method.front() == '/') return std::string(method);
  size_t dot = method.rfind('.');
  if (dot == std::string_view::npos) return std::string(method);
  std::string path = "/" + std::string(method);
  path[dot + 1] = '/';
  return path;
}

}  // namespace tq::fakes
