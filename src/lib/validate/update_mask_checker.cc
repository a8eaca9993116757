#include "lib/validate/update_mask_checker.h"

#include <algorithm>
#include <set>

#include "lib/errors/panic.h"
#include "schema/pool.h"

namespace tq::lib::validate {

namespace errs = lib::errors;
using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;

struct UpdateMaskCheckerFactory::Tree {
  std::map<std::string, std::unique_ptr<Tree>, std::less<>> fields;  // null: a leaf
};

namespace {

using Tree = UpdateMaskCheckerFactory::Tree;

bool IsSingularMessage(const FieldDescriptor* field) {
  return field->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE && !field->is_repeated();
}

// Singular message fields open a sub-tree unless their type is already on
// the path; everything else is a leaf.
std::unique_ptr<Tree> BuildTree(const Descriptor* type, std::set<std::string>* on_path) {
  auto tree = std::make_unique<Tree>();
  on_path->insert(type->full_name());
  for (int i = 0; i < type->field_count(); ++i) {
    const FieldDescriptor* field = type->field(i);
    std::unique_ptr<Tree> sub;
    if (IsSingularMessage(field) && !on_path->count(field->message_type()->full_name())) {
      sub = BuildTree(field->message_type(), on_path);
    }
    tree->fields[field->name()] = std::move(sub);
  }
  on_path->erase(type->full_name());
  return tree;
}

void CollectAsWhole(const Descriptor* type, const std::string& prefix,
                    const std::vector<std::string>& as_one, std::set<std::string>* on_path,
                    std::vector<std::string>* out) {
  on_path->insert(type->full_name());
  for (int i = 0; i < type->field_count(); ++i) {
    const FieldDescriptor* field = type->field(i);
    if (!IsSingularMessage(field)) continue;
    const Descriptor* sub = field->message_type();
    if (on_path->count(sub->full_name())) continue;
    const std::string path = prefix.empty() ? field->name() : prefix + "." + field->name();
    if (std::find(as_one.begin(), as_one.end(), sub->full_name()) != as_one.end()) {
      out->push_back(path);
    }
    CollectAsWhole(sub, path, as_one, on_path, out);
  }
  on_path->erase(type->full_name());
}

std::vector<std::string> Split(const std::string& path) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    size_t dot = path.find('.', start);
    parts.push_back(path.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
    if (dot == std::string::npos) return parts;
    start = dot + 1;
  }
}

std::string Join(const std::vector<std::string>& parts, size_t count) {
  std::string out;
  for (size_t i = 0; i < count; ++i) {
    if (i > 0) out += '.';
    out += parts[i];
  }
  return out;
}

std::optional<PathNotExistViolation> Walk(const Tree& root, const std::string& path) {
  std::vector<std::string> segments = Split(path);
  const Tree* tree = &root;
  for (size_t i = 0; i < segments.size(); ++i) {
    auto it = tree == nullptr ? root.fields.end() : tree->fields.find(segments[i]);
    if (tree == nullptr || it == tree->fields.end()) {
      return PathNotExistViolation{path, Join(segments, i), segments[i]};
    }
    tree = it->second.get();
  }
  return std::nullopt;
}

std::string InvalidMaskText(const std::vector<FieldPathViolation>& violations) {
  std::string text = "Invalid update_mask: ";
  for (size_t i = 0; i < violations.size(); ++i) {
    if (i > 0) text += "; ";
    text += "invalid path " + ViolationString(violations[i]);
  }
  return text;
}

errs::Result<std::shared_ptr<const UpdateMaskCheckerFactory>> Make(
    const Descriptor* request, const std::vector<UpdateMaskOption>& option_list, bool v2) {
  UpdateMaskOptions options;
  for (const auto& option : option_list) option(&options);
  if (v2) options.v2_one_of_handling = true;

  std::set<std::string> on_path;
  std::unique_ptr<Tree> tree = BuildTree(request, &on_path);

  const FieldDescriptor* first = request->FindFieldByNumber(1);
  if (first == nullptr) {
    return errs::New("request has no field with number 1, but expect '.*_id' or 'id'");
  }
  const auto& excluded = options.excluded_fields;
  const bool first_excluded =
      std::find(excluded.begin(), excluded.end(), first->name()) != excluded.end();
  if (!first_excluded && !first->name().ends_with("_id") && first->name() != "id") {
    return errs::Errorf(
        "field with number 1 is '%s', but expect '.*_id' or 'id' (or pass it via "
        "WithExcludedFields)",
        first->name());
  }
  std::set<std::string> removed(excluded.begin(), excluded.end());
  removed.insert(first->name());
  removed.insert("update_mask");
  for (const auto& name : removed) tree->fields.erase(name);

  std::vector<std::string> collected;
  CollectAsWhole(request, "", options.as_one, &on_path, &collected);
  std::vector<std::string> as_whole;
  for (auto& path : collected) {
    // A path below a removed field can never be named, so it needs no rule.
    if (removed.count(Split(path).front())) continue;
    if (auto violation = Walk(*tree, path)) {
      errs::Panic("invalid as whole path: " + violation->String());
    }
    as_whole.push_back(std::move(path));
  }
  return std::make_shared<const UpdateMaskCheckerFactory>(
      request, std::move(tree), std::move(as_whole), options.v2_one_of_handling);
}

}  // namespace

UpdateMaskOption WithExcludedFields(std::vector<std::string> names) {
  return [names = std::move(names)](UpdateMaskOptions* o) {
    o->excluded_fields.insert(o->excluded_fields.end(), names.begin(), names.end());
  };
}

std::string PathNotExistViolation::String() const {
  std::string text = "'" + field_path + "': there is no field '" + invalid_segment + "'";
  if (!valid_prefix.empty()) text += " in '" + valid_prefix + "'";
  return text;
}

std::string PathCannotBeUpdatedSeparatelyFromParent::String() const {
  return "'" + field_path + "': field can not be updated separate from '" + parent_path + "'";
}

std::string ViolationString(const FieldPathViolation& violation) {
  return std::visit([](const auto& v) { return v.String(); }, violation);
}

InvalidUpdateMaskError::InvalidUpdateMaskError(std::vector<FieldPathViolation> violations)
    : Node(InvalidMaskText(violations)), violations_(std::move(violations)) {}

std::optional<errs::StatusInfo> InvalidUpdateMaskError::GrpcStatus() const {
  return errs::StatusInfo{errs::StatusCode::kInvalidArgument, text(), {}};
}

UpdateMaskCheckerFactory::UpdateMaskCheckerFactory(const Descriptor* request,
                                                   std::unique_ptr<Tree> tree,
                                                   std::vector<std::string> as_whole, bool v2)
    : request_(request),
      allowed_paths_(std::move(tree)),
      as_whole_(std::move(as_whole)),
      v2_one_of_handling_(v2) {}

UpdateMaskCheckerFactory::~UpdateMaskCheckerFactory() = default;

errs::Result<std::shared_ptr<const UpdateMaskCheckerFactory>> UpdateMaskCheckerFactory::New(
    const Descriptor* request, const std::vector<UpdateMaskOption>& options) {
  return Make(request, options, false);
}

errs::Result<std::shared_ptr<const UpdateMaskCheckerFactory>> UpdateMaskCheckerFactory::NewV2(
    const Descriptor* request, const std::vector<UpdateMaskOption>& options) {
  return Make(request, options, true);
}

std::optional<FieldPathViolation> UpdateMaskCheckerFactory::Check(const std::string& path) const {
  if (auto missing = Walk(*allowed_paths_, path)) return *missing;
  for (const auto& parent : as_whole_) {
    if (path.size() > parent.size() && path.starts_with(parent) && path[parent.size()] == '.') {
      return PathCannotBeUpdatedSeparatelyFromParent{path, parent};
    }
  }
  return std::nullopt;
}

errs::Error UpdateMaskCheckerFactory::ValidatePaths(const std::vector<std::string>& paths) const {
  std::vector<FieldPathViolation> violations;
  for (const auto& path : paths) {
    if (auto violation = Check(path)) violations.push_back(std::move(*violation));
  }
  if (violations.empty()) return {};
  return errs::Make<InvalidUpdateMaskError>(std::move(violations));
}

namespace {

errs::Result<const Descriptor*> DescriptorOf(const google::protobuf::MessageLite& request) {
  const Descriptor* type = schema::FindMessage(request.GetTypeName());
  if (type == nullptr) return errs::Errorf("unknown message type %s", request.GetTypeName());
  return type;
}

}  // namespace

errs::Result<std::shared_ptr<const UpdateMaskCheckerFactory>> NewUpdateMaskCheckerFactory(
    const google::protobuf::MessageLite& request, const std::vector<UpdateMaskOption>& options) {
  auto type = DescriptorOf(request);
  if (!type.ok()) return type.error();
  return UpdateMaskCheckerFactory::New(*type, options);
}

errs::Result<std::shared_ptr<const UpdateMaskCheckerFactory>> NewUpdateMaskCheckerFactoryV2(
    const google::protobuf::MessageLite& request, const std::vector<UpdateMaskOption>& options) {
  auto type = DescriptorOf(request);
  if (!type.ok()) return type.error();
  return UpdateMaskCheckerFactory::NewV2(*type, options);
}

}  // namespace tq::lib::validate
