#include "lib/validate/mask.h"

#include <google/protobuf/descriptor.h>

namespace tq::lib::validate {

namespace pb = google::protobuf;

const Mask* Mask::Field(std::string_view name) const {
  auto it = children_.find(name);
  return it == children_.end() ? nullptr : it->second.get();
}

void Mask::Insert(std::string_view path) {
  Mask* node = this;
  while (true) {
    size_t dot = path.find('.');
    std::string_view name = path.substr(0, dot);
    auto it = node->children_.find(name);
    if (it == node->children_.end()) {
      it = node->children_.emplace(std::string(name), std::make_unique<Mask>()).first;
    }
    node = it->second.get();
    if (dot == std::string_view::npos) return;
    path.remove_prefix(dot + 1);
  }
}

std::unique_ptr<Mask> ParsePaths(const std::vector<std::string>& paths) {
  auto mask = std::make_unique<Mask>();
  for (const std::string& p : paths) mask->Insert(p);
  return mask;
}

std::unique_ptr<Mask> GetMask(const pb::Message& request) {
  const pb::FieldDescriptor* f = request.GetDescriptor()->FindFieldByName("update_mask");
  if (f == nullptr || f->is_repeated() || f->cpp_type() != pb::FieldDescriptor::CPPTYPE_MESSAGE ||
      f->message_type()->full_name() != "google.protobuf.FieldMask") {
    return nullptr;
  }
  const pb::Reflection* r = request.GetReflection();
  if (!r->HasField(request, f)) return nullptr;
  const pb::Message& field_mask = r->GetMessage(request, f);
  const pb::FieldDescriptor* paths = field_mask.GetDescriptor()->FindFieldByNumber(1);
  const pb::Reflection* mr = field_mask.GetReflection();
  const int n = mr->FieldSize(field_mask, paths);
  if (n == 0) return nullptr;
  std::vector<std::string> list;
  list.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) list.push_back(mr->GetRepeatedString(field_mask, paths, i));
  return ParsePaths(list);
}

}  // namespace tq::lib::validate
