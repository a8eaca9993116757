#include "sdk/status_details.h"

#include <google/protobuf/any.pb.h>
#include <google/protobuf/util/json_util.h>

#include <memory>
#include <vector>

#include "google/rpc/error_details.pb.h"
#include "google/rpc/status.pb.h"
#include "lib/errors/status_error.h"
#include "lib/gofmt/space.h"
#include "lib/gofmt/sprintf.h"
#include "lib/yaml/marshaler.h"
#include "schema/pool.h"
#include "sdk/any.h"

namespace tq::sdk {

namespace errs = lib::errors;
namespace pb = google::protobuf;

std::pair<errs::StatusInfo, bool> StatusFromError(const errs::Error& err) {
  if (!err) return {errs::StatusInfo{}, true};
  if (auto status = errs::FindStatus(err)) return {*status, true};
  return {errs::StatusInfo{errs::StatusCode::kInternal, err.Text(), {}}, false};
}

namespace {

constexpr char kDebugInfoType[] = "google.rpc.DebugInfo";

// JSON of one packed detail with the schema's field names, "@type" first.
std::string DetailJSON(const pb::Any& any) {
  auto dynamic = schema::NewMessage("google.protobuf.Any");
  std::string json;
  pb::util::JsonPrintOptions options;
  options.preserve_proto_field_names = true;
  pb::util::Status status;
  if (!dynamic || !dynamic->ParseFromString(any.SerializeAsString())) {
    status = pb::util::InternalError("google.protobuf.Any is not in the schema");
  } else {
    status = pb::util::MessageToJsonString(*dynamic, &json, options);
  }
  if (status.ok()) return json;
  std::string text = "Encode ERROR: " + std::string(status.message());
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    if (static_cast<unsigned char>(c) < 0x20) {
      quoted += lib::gofmt::Sprintf("\\u%04x", static_cast<int>(c));
      continue;
    }
    quoted += c;
  }
  return quoted + "\"";
}

std::string MessagesToDebugYAML(const std::vector<pb::Any>& messages) {
  std::string json = "[";
  for (size_t i = 0; i < messages.size(); ++i) {
    if (i > 0) json += ",";
    json += DetailJSON(messages[i]);
  }
  json += "]";
  auto yaml = lib::yaml::JSONToYAML(json);
  if (!yaml.ok()) {
    return lib::gofmt::Sprintf("ERROR while transform JSON to YAML: %+v", yaml.error());
  }
  return *yaml;
}

std::string ReplaceNoBreakSpaces(std::string text) {
  const std::string nbsp = "\xc2\xa0";
  for (size_t at = text.find(nbsp); at != std::string::npos; at = text.find(nbsp, at)) {
    text.replace(at, nbsp.size(), " ");
  }
  return text;
}

}  // namespace

std::string StatusDetailsDebugString(const errs::StatusInfo& status) {
  google::rpc::Status rpc;
  if (status.details.empty() || !rpc.ParseFromString(status.details) || rpc.details_size() == 0) {
    return "";
  }
  std::vector<google::rpc::DebugInfo> debug;
  std::vector<std::string> unpack_errors;
  std::vector<pb::Any> messages;
  for (const auto& any : rpc.details()) {
    auto message = UnpackAny(any);
    if (!message.ok()) {
      unpack_errors.push_back(message.error().Text());
    } else if (schema::TypeNameOfUrl(any.type_url()) == kDebugInfoType) {
      google::rpc::DebugInfo info;
      info.ParseFromString(any.value());
      debug.push_back(std::move(info));
    } else {
      messages.push_back(any);
    }
  }
  std::string out;
  if (!messages.empty()) {
    out += "gRPC status details:\n" +
           std::string(lib::gofmt::TrimSpace(MessagesToDebugYAML(messages))) + "\n";
  }
  if (!unpack_errors.empty()) {
    out += "\nWARN: gRPC status details unmarshal errors:\n";
    for (const auto& e : unpack_errors) out += "- " + ReplaceNoBreakSpaces(e) + "\n";
  }
  for (const auto& info : debug) {
    out += "\nServer attached debug info: " + info.detail() + "\n";
    for (const auto& entry : info.stack_entries()) out += entry + "\n";
  }
  return std::string(lib::gofmt::TrimSpace(out));
}

}  // namespace tq::sdk
