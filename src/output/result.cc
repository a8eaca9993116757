#include "output/result.h"

namespace tq::output {

namespace pb = google::protobuf;

std::vector<MessageOverlay::Entry> MessageOverlay::Entries(const pb::Descriptor* type) const {
  std::vector<Entry> out;
  for (int i = 0; i < type->field_count(); ++i) {
    const pb::FieldDescriptor* f = type->field(i);
    const pb::OneofDescriptor* o = f->real_containing_oneof();
    if (o == nullptr) {
      out.push_back({f, nullptr});
    } else if (o->field(0) == f) {
      out.push_back({nullptr, o});
    }
  }
  return out;
}

std::string MessageOverlay::JsonKey(const pb::FieldDescriptor* field) const {
  return field->name();
}

std::string MessageOverlay::OneofKey(const pb::OneofDescriptor* oneof) const {
  return oneof->name();
}

bool MessageOverlay::AlwaysWritten(const pb::FieldDescriptor*) const { return false; }

std::string MessageOverlay::RecordTypeName(const pb::Descriptor* type) const {
  return GoTypeName(type);
}

const MessageOverlay& DefaultOverlay() {
  static const MessageOverlay* const kOverlay = new MessageOverlay();
  return *kOverlay;
}

Result Result::Message(MessagePtr message, View view) {
  Result r;
  r.kind_ = Kind::kMessage;
  r.view_ = view;
  r.type_ = message ? message->GetDescriptor() : nullptr;
  r.messages_.push_back(std::move(message));
  return r;
}

Result Result::NullMessage(const pb::Descriptor* type, View view) {
  Result r;
  r.kind_ = Kind::kMessage;
  r.view_ = view;
  r.type_ = type;
  r.messages_.push_back(nullptr);
  return r;
}

Result Result::MessageList(const pb::Descriptor* type, std::vector<MessagePtr> items, View view) {
  Result r;
  r.kind_ = Kind::kMessageList;
  r.view_ = view;
  r.type_ = type;
  r.messages_ = std::move(items);
  return r;
}

Result Result::Text(std::string text) {
  Result r;
  r.kind_ = Kind::kText;
  r.text_ = std::move(text);
  return r;
}

Result Result::TextList(std::vector<std::string> items) {
  Result r;
  r.kind_ = Kind::kTextList;
  r.texts_ = std::move(items);
  return r;
}

Result Result::Bytes(std::string bytes) {
  Result r;
  r.kind_ = Kind::kBytes;
  r.text_ = std::move(bytes);
  return r;
}

Result Result::Int(int64_t v) {
  Result r;
  r.kind_ = Kind::kInt;
  r.int_ = v;
  return r;
}

Result Result::Uint(uint64_t v) {
  Result r;
  r.kind_ = Kind::kUint;
  r.uint_ = v;
  return r;
}

Result Result::Float(double v) {
  Result r;
  r.kind_ = Kind::kFloat;
  r.float_ = v;
  return r;
}

Result Result::Bool(bool v) {
  Result r;
  r.kind_ = Kind::kBool;
  r.bool_ = v;
  return r;
}

Result Result::Generic(nlohmann::json v) {
  Result r;
  r.kind_ = Kind::kGeneric;
  r.generic_ = std::move(v);
  return r;
}

Result Result::Custom(std::shared_ptr<const CustomValue> v) {
  Result r;
  r.kind_ = Kind::kCustom;
  r.custom_ = std::move(v);
  return r;
}

std::string Result::TypeKey() const {
  if ((kind_ == Kind::kMessage || kind_ == Kind::kMessageList) && type_ == nullptr) return "<nil>";
  // A view-backed record is a type of its own: encoders registered for the
  // raw message do not serve it.
  std::string view = view_ == View::kView ? "view:" : "";
  switch (kind_) {
    case Kind::kMessage:
      return view + "*" + type_->full_name();
    case Kind::kMessageList:
      return view + "[]*" + type_->full_name();
    case Kind::kCustom:
      return "custom:" + custom_->TypeName();
    default:
      return TypeName();
  }
}

std::string Result::TypeName() const {
  if ((kind_ == Kind::kMessage || kind_ == Kind::kMessageList) && type_ == nullptr) return "<nil>";
  switch (kind_) {
    case Kind::kNone:
      return "<nil>";
    case Kind::kMessage:
      return "*" + PackageTail(type_) + "." + GoTypeName(type_);
    case Kind::kMessageList:
      return "[]*" + PackageTail(type_) + "." + GoTypeName(type_);
    case Kind::kText:
      return "string";
    case Kind::kTextList:
      return "[]string";
    case Kind::kBytes:
      return "[]uint8";
    case Kind::kInt:
      return "int64";
    case Kind::kUint:
      return "uint64";
    case Kind::kFloat:
      return "float64";
    case Kind::kBool:
      return "bool";
    case Kind::kGeneric:
      if (generic_.is_object()) return "map[string]interface {}";
      if (generic_.is_array()) return "[]interface {}";
      return "interface {}";
    case Kind::kCustom:
      return custom_->TypeName();
  }
  return "";
}

std::string GoTypeName(const pb::Descriptor* type) {
  std::string name = type->name();
  for (const pb::Descriptor* d = type->containing_type(); d != nullptr; d = d->containing_type()) {
    name = d->name() + "_" + name;
  }
  return name;
}

std::string PackageTail(const pb::Descriptor* type) {
  const std::string& pkg = type->file()->package();
  size_t dot = pkg.rfind('.');
  return dot == std::string::npos ? pkg : pkg.substr(dot + 1);
}

}  // namespace tq::output
