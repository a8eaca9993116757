#include "sdk/dial_options.h"

#include <grpc/grpc.h>

namespace tq::sdk {

DialOption WithTransportCredentials(std::shared_ptr<grpc::ChannelCredentials> credentials) {
  return [credentials](DialSettings* s) { s->credentials = credentials; };
}

DialOption WithUserAgent(std::string user_agent) {
  return [user_agent](DialSettings* s) { s->user_agent = user_agent; };
}

DialOption WithKeepalive(Keepalive keepalive) {
  return [keepalive](DialSettings* s) { s->keepalive = keepalive; };
}

DialOption WithDefaultServiceConfig(std::string json) {
  return [json](DialSettings* s) { s->service_config = json; };
}

DialOption WithIntArg(std::string name, int value) {
  return [name, value](DialSettings* s) {
    s->channel_args.push_back([name, value](grpc::ChannelArguments* a) { a->SetInt(name, value); });
  };
}

DialOption WithMiddleware(std::shared_ptr<Middleware> middleware) {
  return [middleware](DialSettings* s) { s->middleware.push_back(middleware); };
}

DialOption WithDisableServiceConfigResolution() {
  return WithIntArg(GRPC_ARG_SERVICE_CONFIG_DISABLE_RESOLUTION, 1);
}

DialOption WithMaxReceiveMessageSize(int bytes) {
  return WithIntArg(GRPC_ARG_MAX_RECEIVE_MESSAGE_LENGTH, bytes);
}

DialSettings ApplyDialOptions(const std::vector<DialOption>& options) {
  DialSettings settings;
  for (const auto& option : options) option(&settings);
  return settings;
}

grpc::ChannelArguments ChannelArgumentsOf(const DialSettings& settings) {
  grpc::ChannelArguments args;
  // One connection per channel: gRPC would otherwise share a connection
  // between channels with equal arguments.
  args.SetInt(GRPC_ARG_USE_LOCAL_SUBCHANNEL_POOL, 1);
  // SetUserAgentPrefix appends to an earlier prefix, so it is set once here.
  if (settings.user_agent) args.SetUserAgentPrefix(*settings.user_agent);
  if (settings.keepalive) {
    args.SetInt(GRPC_ARG_KEEPALIVE_TIME_MS, static_cast<int>(settings.keepalive->time.count()));
    args.SetInt(GRPC_ARG_KEEPALIVE_TIMEOUT_MS,
                static_cast<int>(settings.keepalive->timeout.count()));
    args.SetInt(GRPC_ARG_KEEPALIVE_PERMIT_WITHOUT_CALLS,
                settings.keepalive->permit_without_calls ? 1 : 0);
  }
  if (settings.service_config) args.SetServiceConfigJSON(*settings.service_config);
  for (const auto& set : settings.channel_args) set(&args);
  return args;
}

}  // namespace tq::sdk
