#include "reqbuild/updatemask/path_map.h"

#include <string_view>

namespace tq::reqbuild::updatemask {
namespace {

using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using Map = std::map<std::string, std::string>;

std::string BuildPath(std::string_view prefix, std::string_view part) {
  if (prefix.empty()) return std::string(part);
  std::string out = std::string(prefix) + "." + std::string(part);
  if (!out.empty() && out.back() == '.') out.pop_back();
  return out;
}

bool IsWalkedMessage(const FieldDescriptor* f) {
  // Value types (timestamps, wrappers, ...) are set as a whole.
  return f != nullptr && !f->is_repeated() && f->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE &&
         f->message_type()->file()->package().rfind("google.", 0) != 0;
}

void WalkFields(const Message& msg, const std::vector<view::FieldView>& fields,
                const view::Views& views, const std::string& proto_prefix,
                const std::string& name_prefix, Map* out);

void WalkOneof(const Message& msg, const view::FieldView& group, const view::Views& views,
               const std::string& proto_prefix, const std::string& name_prefix, Map* out) {
  const google::protobuf::Reflection* r = msg.GetReflection();
  if (r->GetOneofFieldDescriptor(msg, group.oneof) == nullptr) return;  // no member chosen
  const std::string group_path = BuildPath(name_prefix, group.name);
  Map inner;
  WalkFields(msg, group.members, views, proto_prefix, group_path, &inner);
  const std::string cut = group_path + ".";
  for (const auto& [key, value] : inner) {
    (*out)[key] = value;
    (*out)[NormalizeFieldMaskPath(key)] = value;
    if (key.rfind(cut, 0) == 0) {
      std::string rest = BuildPath(name_prefix, std::string_view(key).substr(cut.size()));
      (*out)[rest] = value;
      (*out)[NormalizeFieldMaskPath(rest)] = value;
    }
  }
  for (const view::FieldView& m : group.members) {
    if (m.no_update_mask || m.name.empty() || m.proto.empty() || m.field == nullptr) continue;
    if (!r->HasField(msg, m.field)) continue;
    const std::string proto_path = BuildPath(proto_prefix, m.proto);
    (*out)[group_path] = proto_path;
    (*out)[NormalizeFieldMaskPath(group_path)] = proto_path;
  }
}

void WalkFields(const Message& msg, const std::vector<view::FieldView>& fields,
                const view::Views& views, const std::string& proto_prefix,
                const std::string& name_prefix, Map* out) {
  for (const view::FieldView& fv : fields) {
    if (fv.name.empty() || fv.no_update_mask) continue;
    if (fv.is_oneof()) {
      WalkOneof(msg, fv, views, proto_prefix, name_prefix, out);
      continue;
    }
    const std::string proto_path = BuildPath(proto_prefix, fv.proto);
    const std::string name_path = BuildPath(name_prefix, fv.name);
    (*out)[name_path] = proto_path;
    if (!proto_path.empty() && proto_path != name_path) (*out)[proto_path] = proto_path;
    if (IsWalkedMessage(fv.field) && msg.GetReflection()->HasField(msg, fv.field)) {
      const Message& sub = msg.GetReflection()->GetMessage(msg, fv.field);
      Map nested;
      WalkFields(sub, views.OfField(fv).fields, views, proto_path, name_path, &nested);
      for (auto& [k, v] : nested) (*out)[k] = std::move(v);
    }
  }
}

}  // namespace

std::string NormalizeFieldMaskPath(std::string_view path) {
  std::string out(path);
  for (char& c : out) {
    if (c == '-') c = '_';
  }
  return out;
}

PathMap PathMap::Build(const Message& request, const view::MessageView& view,
                       const view::Views& views) {
  PathMap pm;
  WalkFields(request, view.fields, views, "", "", &pm.entries_);
  for (const auto& [k, v] : pm.entries_) {
    if (!v.empty()) pm.normalized_.emplace(NormalizeFieldMaskPath(k), v);
  }
  return pm;
}

std::string PathMap::Lookup(std::string_view key) const {
  auto it = entries_.find(std::string(key));
  if (it != entries_.end() && !it->second.empty()) return it->second;
  auto n = normalized_.find(NormalizeFieldMaskPath(key));
  return n == normalized_.end() ? std::string() : n->second;
}

std::vector<std::string> ExcludedFields(const view::MessageView& view) {
  std::vector<std::string> out;
  for (const view::FieldView& fv : view.fields) {
    if (fv.no_update_mask && !fv.proto.empty()) out.push_back(fv.proto);
  }
  return out;
}

}  // namespace tq::reqbuild::updatemask
