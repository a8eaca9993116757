// Dial options: the settings a connection is created with.
//
// Options are applied in order. An option that sets one value (transport
// credential, user agent, keep-alive, default service configuration) replaces
// what an earlier one set; middleware and channel arguments accumulate.
#pragma once

#include <grpcpp/security/credentials.h>
#include <grpcpp/support/channel_arguments.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sdk/call.h"

namespace tq::sdk {

struct Keepalive {
  std::chrono::milliseconds time{30000};
  std::chrono::milliseconds timeout{10000};
  bool permit_without_calls = true;
};

struct DialSettings {
  std::shared_ptr<grpc::ChannelCredentials> credentials;  // null: TLS with system roots
  std::optional<std::string> user_agent;
  std::optional<Keepalive> keepalive;
  std::optional<std::string> service_config;  // JSON of the default service configuration
  std::vector<std::function<void(grpc::ChannelArguments*)>> channel_args;
  std::vector<std::shared_ptr<Middleware>> middleware;  // outermost first
};

using DialOption = std::function<void(DialSettings*)>;

DialOption WithTransportCredentials(std::shared_ptr<grpc::ChannelCredentials> credentials);
DialOption WithUserAgent(std::string user_agent);
DialOption WithKeepalive(Keepalive keepalive);
DialOption WithDefaultServiceConfig(std::string json);
DialOption WithIntArg(std::string name, int value);
// Middleware run by every call over the connection, after those added before.
DialOption WithMiddleware(std::shared_ptr<Middleware> middleware);
// Ignore service configurations that name resolution returns.
DialOption WithDisableServiceConfigResolution();
// The largest message a call may receive.
DialOption WithMaxReceiveMessageSize(int bytes);

// Applies `options` in order to fresh settings.
DialSettings ApplyDialOptions(const std::vector<DialOption>& options);

// The channel arguments of `settings` (user agent, keep-alive, service
// configuration, then the extra arguments in order). Every channel gets its
// own subchannel pool, so each connection of the pool is a connection of its own.
grpc::ChannelArguments ChannelArgumentsOf(const DialSettings& settings);

}  // namespace tq::sdk
