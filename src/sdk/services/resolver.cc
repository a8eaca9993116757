#include "sdk/services/resolver.h"

#include <google/protobuf/descriptor.h>

#include "lib/errors/panic.h"

namespace tq::sdk::services {

namespace pb = google::protobuf;

namespace {

std::string StringField(const pb::Message& m, const char* name) {
  const pb::FieldDescriptor* f = m.GetDescriptor()->FindFieldByName(name);
  if (!f || f->is_repeated() || f->cpp_type() != pb::FieldDescriptor::CPPTYPE_STRING) return "";
  return m.GetReflection()->GetString(m, f);
}

void SetString(pb::Message* m, std::string_view name, const std::string& value) {
  const pb::FieldDescriptor* f = m->GetDescriptor()->FindFieldByName(std::string(name));
  if (f && !f->is_repeated() && f->cpp_type() == pb::FieldDescriptor::CPPTYPE_STRING) {
    m->GetReflection()->SetString(m, f, value);
  }
}

}  // namespace

std::vector<resolvers::NamedItem> NamedItems(const DynamicPage& page) {
  std::vector<resolvers::NamedItem> out;
  out.reserve(page.items.size());
  for (const pb::Message* item : page.items) {
    out.push_back({StringField(*item, "id"), StringField(*item, "name")});
  }
  return out;
}

void PrepareResolveRequest(const ResolverRow& row, const resolvers::BaseNameResolver& resolver,
                           pb::MessageLite* request) {
  auto dynamic = schema::NewMessage(request->GetTypeName());
  if (!dynamic)
    lib::errors::Panicf("resolver of %s: no type %s", row.object_type, request->GetTypeName());
  const auto& options = resolver.options();
  SetString(dynamic.get(), row.scope_field,
            row.scope == Scope::kCloud ? options.rozuz_id : options.folder_id);
  SetString(dynamic.get(), "filter", resolvers::NameFilter(resolver.Name()));
  const pb::FieldDescriptor* size = dynamic->GetDescriptor()->FindFieldByName("page_size");
  if (size && size->cpp_type() == pb::FieldDescriptor::CPPTYPE_INT64) {
    dynamic->GetReflection()->SetInt64(dynamic.get(), size, 100);
  } else if (size && size->cpp_type() == pb::FieldDescriptor::CPPTYPE_INT32) {
    dynamic->GetReflection()->SetInt32(dynamic.get(), size, 100);
  }
  schema::FromDynamic(*dynamic, request);
}

}  // namespace tq::sdk::services
