#include "lib/validate/violations.h"

#include "google/protobuf/any.pb.h"
#include "google/rpc/status.pb.h"

namespace tq::lib::validate {

namespace {

constexpr std::string_view kTypeUrlPrefix = "type.googleapis.com/";

}  // namespace

void Violations::Add(const MaskedField& node, std::string message) {
  entries_.push_back(Entry{node.String(), std::move(message)});
}

void Violations::AddInternalError(std::string text) {
  if (internal_error_.empty()) internal_error_ = std::move(text);
}

std::vector<google::rpc::BadRequest::FieldViolation> Violations::Details() const {
  std::vector<google::rpc::BadRequest::FieldViolation> out;
  out.reserve(entries_.size());
  for (const Entry& e : entries_) {
    google::rpc::BadRequest::FieldViolation v;
    v.set_field(e.field);
    v.set_description(e.description);
    out.push_back(std::move(v));
  }
  return out;
}

std::optional<RpcStatus> Violations::Err(int code, std::string_view message) const {
  if (!internal_error_.empty()) return RpcStatus{kInternal, internal_error_, ""};
  if (entries_.empty() || code == 0) return std::nullopt;
  RpcStatus status;
  status.code = code;
  status.message = std::string(message) + ":";
  for (const Entry& e : entries_) {
    status.message += "\n" + e.field + ": " + e.description;
  }
  google::rpc::BadRequest bad_request;
  for (google::rpc::BadRequest::FieldViolation& v : Details()) {
    *bad_request.add_field_violations() = std::move(v);
  }
  google::rpc::Status proto;
  proto.set_code(code);
  proto.set_message(status.message);
  google::protobuf::Any* any = proto.add_details();
  any->set_type_url(std::string(kTypeUrlPrefix) + bad_request.GetTypeName());
  any->set_value(bad_request.SerializeAsString());
  status.details = proto.SerializeAsString();
  return status;
}

std::optional<RpcStatus> Violations::ValidationError() const {
  return Err(kInvalidArgument, "Validation error");
}

}  // namespace tq::lib::validate
