#include "sdk/credentials/iam_sidecar.h"

#include <google/protobuf/message_lite.h>
#include <grpcpp/create_channel.h>
#include <grpcpp/generic/generic_stub.h>
#include <grpcpp/impl/codegen/proto_utils.h>  // no generated stubs: serialization traits
#include <grpcpp/security/credentials.h>

#include <future>
#include <stop_token>

#include "lib/errors/grpc_status.h"
#include "sdk/grpc_runtime.h"
#include "tarvon/rozuz/priv/cicd/iam_sidecar/v1/iam_sidecar_service.pb.h"

namespace tq::sdk::credentials {
namespace {

using lib::errors::Errorf;
using lib::errors::New;
namespace sidecar = tarvon::rozuz::priv::cicd::iam_sidecar::v1;
using Stub =
    grpc::TemplatedGenericStub<google::protobuf::MessageLite, google::protobuf::MessageLite>;

constexpr char kGenerateAccessToken[] =
    "/tarvon.rozuz.priv.cicd.iam_sidecar.v1.IamSidecarService/GenerateAccessToken";

}  // namespace

IamSidecarCredentials::IamSidecarCredentials(std::string addr, std::string service_account_id,
                                             std::string installation,
                                             std::chrono::nanoseconds timeout)
    : addr_(std::move(addr)),
      service_account_id_(std::move(service_account_id)),
      installation_(std::move(installation)),
      timeout_(timeout) {}

Result<CredentialsToken> IamSidecarCredentials::IAMToken(const Context& ctx) {
  InitGrpcRuntime();
  std::shared_ptr<grpc::Channel> channel =
      grpc::CreateChannel(addr_, grpc::InsecureChannelCredentials());
  if (!channel) {
    return Errorf("error connecting to iam-sidecar at %s: %w", addr_,
                  New("cannot create a channel"));
  }
  auto [limited, release] =
      ctx.WithTimeout(std::chrono::duration_cast<Context::Clock::duration>(timeout_));
  // Shared with the cancel callback, which may still run while the call ends.
  auto call = std::make_shared<grpc::ClientContext>();
  call->set_deadline(*limited.Deadline());
  call->set_wait_for_ready(true);
  std::unique_ptr<Context::Registration> on_done;

  sidecar::GenerateAccessTokenRequest request;
  request.set_service_account_id(service_account_id_);
  request.set_installation(installation_);
  sidecar::GenerateAccessTokenResponse response;
  std::promise<grpc::Status> done;
  Stub stub(channel);
  // A cancelled caller ends the call; the time limit is the call's deadline.
  on_done = limited.OnDone([call] { call->TryCancel(); });
  stub.UnaryCall(call.get(), kGenerateAccessToken, grpc::StubOptions(), &request, &response,
                 [&done](grpc::Status status) { done.set_value(std::move(status)); });
  const grpc::Status status = done.get_future().get();
  on_done.reset();
  release();
  if (!status.ok()) {
    return Errorf(
        "error getting token for service account %s (installation %s) from iam-sidecar: %w",
        service_account_id_, installation_, lib::errors::ErrorFromGrpcStatus(status));
  }
  if (response.access_token().empty()) return New("iam-sidecar returned an empty access token");
  const auto& ts = response.expire_time();
  const lib::clock::WallTime wall{std::chrono::seconds(ts.seconds()) +
                                  std::chrono::nanoseconds(ts.nanos())};
  return CredentialsToken{response.access_token(), Time::FromWall(wall)};
}

std::shared_ptr<IamSidecarCredentials> IAMSidecarWithAddr(std::string addr,
                                                          std::string service_account_id,
                                                          std::string installation) {
  return std::make_shared<IamSidecarCredentials>(std::move(addr), std::move(service_account_id),
                                                 std::move(installation));
}

}  // namespace tq::sdk::credentials
