// Unpacking Any messages into messages of the schema's pool.
#pragma once

#include <google/protobuf/any.pb.h>
#include <google/protobuf/message.h>

#include <memory>

#include "lib/errors/result.h"

namespace tq::sdk {

// The packed message; "proto: not found" for a type the schema does not
// carry, "proto: cannot parse invalid wire-format data" for bad bytes.
lib::errors::Result<std::shared_ptr<google::protobuf::Message>> UnpackAny(
    const google::protobuf::Any& any);

}  // namespace tq::sdk
