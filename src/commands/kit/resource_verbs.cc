#include "commands/kit/resource_verbs.h"

#include <google/protobuf/field_mask.pb.h>

#include "lib/errors/panic.h"
#include "schema/pool.h"

namespace tq::commands::kit {

namespace pb = google::protobuf;

namespace {

const pb::FieldDescriptor* LabelsField(const pb::Message& m) {
  const pb::FieldDescriptor* f = m.GetDescriptor()->FindFieldByName("labels");
  if (f == nullptr || !f->is_map()) {
    lib::errors::Panicf("%s has no labels map", m.GetDescriptor()->full_name());
  }
  return f;
}

}  // namespace

Labels LabelsOf(const pb::MessageLite& resource) {
  std::unique_ptr<pb::Message> dynamic = schema::ToDynamic(resource);
  if (!dynamic) lib::errors::Panicf("no schema type for %s", resource.GetTypeName());
  const pb::FieldDescriptor* f = LabelsField(*dynamic);
  const pb::Reflection* r = dynamic->GetReflection();
  Labels out;
  for (int i = 0; i < r->FieldSize(*dynamic, f); ++i) {
    const pb::Message& entry = r->GetRepeatedMessage(*dynamic, f, i);
    const pb::Descriptor* d = entry.GetDescriptor();
    out[entry.GetReflection()->GetString(entry, d->map_key())] =
        entry.GetReflection()->GetString(entry, d->map_value());
  }
  return out;
}

void FillLabelsUpdate(pb::MessageLite* request, std::string_view id_field, const std::string& id,
                      const Labels& labels) {
  SetRequestString(request, id_field, id);
  std::unique_ptr<pb::Message> dynamic = schema::ToDynamic(*request);
  if (!dynamic) lib::errors::Panicf("no schema type for %s", request->GetTypeName());
  const pb::Reflection* r = dynamic->GetReflection();
  const pb::FieldDescriptor* mask = dynamic->GetDescriptor()->FindFieldByName("update_mask");
  if (mask == nullptr) lib::errors::Panicf("%s has no update_mask", request->GetTypeName());
  pb::FieldMask paths;
  paths.add_paths("labels");
  r->MutableMessage(dynamic.get(), mask)->ParseFromString(paths.SerializeAsString());
  const pb::FieldDescriptor* f = LabelsField(*dynamic);
  r->ClearField(dynamic.get(), f);
  for (const auto& [key, value] : labels) {
    pb::Message* entry = r->AddMessage(dynamic.get(), f);
    const pb::Descriptor* d = entry->GetDescriptor();
    entry->GetReflection()->SetString(entry, d->map_key(), key);
    entry->GetReflection()->SetString(entry, d->map_value(), value);
  }
  schema::FromDynamic(*dynamic, request);
}

}  // namespace tq::commands::kit
