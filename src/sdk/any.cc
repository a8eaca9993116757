#include "sdk/any.h"

#include "schema/pool.h"

namespace tq::sdk {

namespace errs = lib::errors;

errs::Result<std::shared_ptr<google::protobuf::Message>> UnpackAny(
    const google::protobuf::Any& any) {
  auto message = schema::UnpackAny(any.type_url(), any.value());
  if (message) return std::shared_ptr<google::protobuf::Message>(std::move(message));
  if (schema::FindMessage(schema::TypeNameOfUrl(any.type_url())) == nullptr) {
    return errs::New("proto: not found");
  }
  return errs::New("proto: cannot parse invalid wire-format data");
}

}  // namespace tq::sdk
