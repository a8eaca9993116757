#include "commands/kit/lookups.h"

#include "lib/errors/panic.h"
#include "schema/pool.h"

namespace tq::commands::kit {

namespace pb = google::protobuf;

void SetRequestString(pb::MessageLite* request, std::string_view field, const std::string& value) {
  std::unique_ptr<pb::Message> dynamic = schema::ToDynamic(*request);
  const pb::FieldDescriptor* f =
      dynamic ? dynamic->GetDescriptor()->FindFieldByName(std::string(field)) : nullptr;
  if (f == nullptr || f->is_repeated() || f->cpp_type() != pb::FieldDescriptor::CPPTYPE_STRING) {
    lib::errors::Panicf("%s has no string field %s", request->GetTypeName(), field);
  }
  dynamic->GetReflection()->SetString(dynamic.get(), f, value);
  schema::FromDynamic(*dynamic, request);
}

}  // namespace tq::commands::kit
