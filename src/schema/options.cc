#include "schema/options.h"

#include "schema/pool.h"
#include "tarvon/rozuz/api/operation.pb.h"
#include "tarvon/rozuz/api/tools/options.pb.h"

namespace tq::schema {

const google::protobuf::Descriptor* ResolveMessageName(std::string_view scope,
                                                       std::string_view name) {
  if (name.empty()) return nullptr;
  if (name.front() == '.') return FindMessage(name.substr(1));
  std::string s(scope);
  while (true) {
    std::string candidate = s.empty() ? std::string(name) : s + "." + std::string(name);
    if (const google::protobuf::Descriptor* d = FindMessage(candidate)) return d;
    if (s.empty()) return nullptr;
    size_t dot = s.rfind('.');
    s = dot == std::string::npos ? std::string() : s.substr(0, dot);
  }
}

bool GetOperationTypes(const google::protobuf::MethodDescriptor* method, OperationTypes* out) {
  if (!method->options().HasExtension(tarvon::rozuz::api::operation)) return false;
  const tarvon::rozuz::api::Operation& op =
      method->options().GetExtension(tarvon::rozuz::api::operation);
  const std::string& package = method->file()->package();
  out->metadata_name = op.metadata();
  out->response_name = op.response();
  out->metadata = ResolveMessageName(package, op.metadata());
  out->response = ResolveMessageName(package, op.response());
  return true;
}

std::string ApiEndpointOf(const google::protobuf::FileDescriptor* file) {
  if (!file->options().HasExtension(tarvon::rozuz::api::tools::file)) return "";
  return file->options().GetExtension(tarvon::rozuz::api::tools::file).api_endpoint();
}

}  // namespace tq::schema
