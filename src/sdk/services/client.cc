#include "sdk/services/client.h"

#include <google/protobuf/descriptor.h>

#include "lib/errors/panic.h"

namespace tq::sdk::services {

namespace errs = lib::errors;
namespace pb = google::protobuf;

namespace {

const pb::MethodDescriptor* FindMethod(const std::string& method) {
  auto dot = method.rfind('.');
  if (dot == std::string::npos) return nullptr;
  const pb::ServiceDescriptor* service = schema::Pool()->FindServiceByName(method.substr(0, dot));
  return service ? service->FindMethodByName(method.substr(dot + 1)) : nullptr;
}

}  // namespace

std::string FullMethodName(std::string_view service, std::string_view rpc) {
  std::string out(service);
  out += '.';
  out += rpc;
  return out;
}

errs::Result<DynamicPage> FetchDynamicPage(const Connector& connector, const Context& ctx,
                                           const std::string& method,
                                           const pb::MessageLite& request,
                                           const CallOptions& options) {
  const pb::MethodDescriptor* descriptor = FindMethod(method);
  if (!descriptor) errs::Panicf("list method %s is not in the schema", method);
  DynamicPage page;
  page.response = schema::NewMessage(descriptor->output_type()->full_name());
  if (auto err = Invoke(connector, ctx, method, request, page.response.get(), options)) return err;
  const pb::Descriptor* type = descriptor->output_type();
  const pb::Reflection* reflection = page.response->GetReflection();
  // The items are the first field of every list response.
  if (type->field_count() > 0) {
    const pb::FieldDescriptor* items = type->field(0);
    if (items->is_repeated() && items->cpp_type() == pb::FieldDescriptor::CPPTYPE_MESSAGE) {
      int n = reflection->FieldSize(*page.response, items);
      page.items.reserve(n);
      for (int i = 0; i < n; ++i) {
        page.items.push_back(&reflection->GetRepeatedMessage(*page.response, items, i));
      }
    }
  }
  if (const pb::FieldDescriptor* token = type->FindFieldByName("next_page_token")) {
    page.next_page_token = reflection->GetString(*page.response, token);
  }
  return page;
}

std::shared_ptr<const operation::Concretization> OperationKind(
    std::shared_ptr<const Connector> connector, const std::string& method,
    std::string_view resource_field) {
  auto base = operation::ConcretizationOf(method, operation::ServicePoll(std::move(connector)));
  if (!base) errs::Panicf("method %s has no operation types in the schema", method);
  if (resource_field.empty()) return base;
  auto kind = std::make_shared<operation::Concretization>(*base);
  kind->resource_id = [field = std::string(resource_field)](const pb::Message& metadata) {
    const pb::FieldDescriptor* f = metadata.GetDescriptor()->FindFieldByName(field);
    if (!f || f->is_repeated() || f->cpp_type() != pb::FieldDescriptor::CPPTYPE_STRING) {
      return std::string();
    }
    return metadata.GetReflection()->GetString(metadata, f);
  };
  return kind;
}

}  // namespace tq::sdk::services
