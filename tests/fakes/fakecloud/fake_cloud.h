// A fake of the platform's gRPC API on 127.0.0.1: any method of the schema,
// answered from per-method scripts, with built-in endpoint discovery, IAM
// token exchange and operation service, and a log of every call.
//
// Each call is answered, in this order, by the method's script, by a built-in
// service, or with UNIMPLEMENTED. All methods are thread-safe.
#pragma once

#include <google/protobuf/message.h>
#include <grpcpp/support/status.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fakes/fakecloud/reply.h"

namespace tq::fakes {

// One call as the fake received it.
struct Call {
  std::string method;  // "/pkg.Service/Method"
  Metadata metadata;   // what the client sent (authorization, user-agent, x-request-id, ...)
  std::string peer;    // "ipv4:127.0.0.1:<port>": one per client connection
  // Every request message in order (one for a unary call), as bytes and as
  // messages of the schema's pool (null where the bytes did not parse).
  std::vector<std::string> request_bytes;
  std::vector<std::shared_ptr<const google::protobuf::Message>> requests;
  grpc::StatusCode code = grpc::StatusCode::OK;  // how the fake answered

  // The first request, or null.
  const google::protobuf::Message* request() const;
  // The first value sent under `key` (lower case), or empty.
  std::string Header(std::string_view key) const;
  bool HasHeader(std::string_view key) const;
  // The first request parsed into a typed message; false when there is none
  // or it does not parse.
  template <class T>
  bool RequestAs(T* out) const {
    return !request_bytes.empty() && out->ParseFromString(request_bytes.front());
  }
};

// An entry of the discovery list. An empty address stands for the fake itself.
struct Endpoint {
  std::string id;
  std::string address;
};

// What the IAM token service hands out.
struct IamTokens {
  std::string token = "q5.fake-iam-token";                     // Create
  std::string service_account_token = "q5.fake-sa-iam-token";  // CreateForServiceAccount
  // Unset: 12 hours after each answer.
  std::optional<std::chrono::system_clock::time_point> expires_at;
};

class FakeCloud {
 public:
  struct Options {
    int port = 0;      // 0: any free port
    bool tls = false;  // serve TLS with a fresh self-signed certificate
  };

  // Full method names of the built-in services.
  static constexpr char kEndpointList[] = "/tarvon.rozuz.endpoint.ApiEndpointService/List";
  static constexpr char kEndpointGet[] = "/tarvon.rozuz.endpoint.ApiEndpointService/Get";
  static constexpr char kIamCreate[] = "/tarvon.rozuz.iam.v1.IamTokenService/Create";
  static constexpr char kIamCreateForServiceAccount[] =
      "/tarvon.rozuz.iam.v1.IamTokenService/CreateForServiceAccount";
  static constexpr char kOperationGet[] = "/tarvon.rozuz.operation.OperationService/Get";
  static constexpr char kOperationCancel[] = "/tarvon.rozuz.operation.OperationService/Cancel";

  FakeCloud();
  explicit FakeCloud(Options options);
  ~FakeCloud();  // stops the server
  FakeCloud(const FakeCloud&) = delete;
  FakeCloud& operator=(const FakeCloud&) = delete;

  // Listens on 127.0.0.1. False, with the reason in `error`, when the server
  // cannot start.
  bool Start(std::string* error = nullptr);
  // Ends the calls in flight and stops listening. Idempotent.
  void Stop();

  // "127.0.0.1:<port>" once started.
  std::string address() const;
  // The certificate a client trusts when TLS is on; empty otherwise.
  std::string root_cert_pem() const;

  // Appends a reply to the method's script ("/pkg.Service/Method" or
  // "pkg.Service.Method"). Replies answer calls in order; the last one keeps
  // answering. False, with the reason in `error` (and on stderr when `error`
  // is null), when the method is not in the schema or the reply does not fit
  // it; the method then answers INTERNAL with that reason.
  bool Script(std::string_view method, const Reply& reply, std::string* error = nullptr);
  // Forgets every script; built-ins answer again.
  void ClearScripts();

  // The discovery list. By default every endpoint id the client knows, all
  // pointing at the fake.
  void SetEndpoints(std::vector<Endpoint> endpoints);
  void SetEndpoint(std::string id, std::string address);  // adds or replaces
  void RemoveEndpoint(std::string_view id);
  std::vector<Endpoint> Endpoints() const;  // empty addresses filled in

  void SetIamTokens(IamTokens tokens);

  // Holds an operation for OperationService without a creating call; returns
  // its id.
  std::string AddOperation(OperationPlan plan);

  // The request log, oldest first.
  std::vector<Call> Calls() const;
  std::vector<Call> Calls(std::string_view method) const;
  void ClearCalls();

  // "/pkg.Service/Method" from either spelling; the text unchanged when it is
  // neither.
  static std::string MethodPath(std::string_view method);

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tq::fakes
