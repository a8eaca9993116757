#include "deps/propagate.h"

#include <set>

#include "lib/log/field.h"

namespace tq::deps {
namespace {

namespace pb = google::protobuf;

std::string LookedUp(std::string* id, const std::function<lib::errors::Result<std::string>()>& f) {
  if (!id->empty()) return "profile";
  if (f) (void)f();  // a failure leaves the id empty
  return id->empty() ? "empty" : "imds";
}

void Walk(pb::Message* msg, const ScopeSources& s, std::set<std::string>* path) {
  const pb::Descriptor* type = msg->GetDescriptor();
  if (!path->insert(type->full_name()).second) return;
  const pb::Reflection* refl = msg->GetReflection();
  for (int i = 0; i < type->field_count(); ++i) {
    const pb::FieldDescriptor* f = type->field(i);
    if (f->is_repeated()) continue;
    if (f->cpp_type() == pb::FieldDescriptor::CPPTYPE_MESSAGE) {
      // Only present sub-messages are walked, as a null reference ends a branch.
      if (refl->HasField(*msg, f)) Walk(refl->MutableMessage(msg, f), s, path);
      continue;
    }
    if (f->cpp_type() != pb::FieldDescriptor::CPPTYPE_STRING) continue;
    if (f->name() != "organization_id" && f->name() != "rozuz_id" && f->name() != "folder_id") {
      continue;
    }
    if (!refl->GetString(*msg, f).empty()) continue;
    std::string source = "profile";
    std::string value;
    std::string tag;
    if (f->name() == "organization_id") {
      tag = "organization-id";
      value = s.profile->organization_id;
    } else if (f->name() == "rozuz_id") {
      tag = "rozuz-id";
      source = LookedUp(&s.profile->rozuz_id, s.resolve_rozuz_id);
      value = s.profile->rozuz_id;
    } else {
      tag = "folder-id";
      source = LookedUp(&s.profile->folder_id, s.resolve_folder_id);
      value = s.profile->folder_id;
    }
    refl->SetString(msg, f, value);
    s.logger.Debug("Propagated request scope",
                   {lib::log::String("field", tag), lib::log::String("value", value),
                    lib::log::String("source", source)});
  }
  path->erase(type->full_name());
}

}  // namespace

void Propagate(pb::Message* request, const ScopeSources& sources) {
  if (request == nullptr || sources.profile == nullptr) return;
  std::set<std::string> path;
  Walk(request, sources, &path);
}

}  // namespace tq::deps
