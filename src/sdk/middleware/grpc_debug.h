// gRPC debug logging: every unary call and stream written to the log at debug
// level, with credential headers dropped and payloads cleaned (redact.h).
// Without a logger enabled at debug level a call costs one level test.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "lib/errors/errors.h"
#include "lib/log/logger.h"
#include "sdk/call.h"

namespace tq::sdk::middleware {

// The middleware that logs "Request <short>" / "Response <short>" around each
// unary call and "Stream open|send|recv <short>" for streams. It belongs
// after the request-id step so that the request id is in the headers.
std::shared_ptr<Middleware> GrpcDebugMiddleware(lib::log::Logger logger);

// "InstanceService/Get" of "/tarvon.rozuz.compute.v1.InstanceService/Get";
// a path of another shape comes back without its leading "/".
std::string ShortMethodName(std::string_view method);

// The status code name of the debug log: the camel-case name in upper case
// without separators ("NOTFOUND", "CANCELED", "CODE(17)").
std::string DebugStatusCodeName(int code);

}  // namespace tq::sdk::middleware
