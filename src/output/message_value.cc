#include "output/message_value.h"

#include <chrono>
#include <map>
#include <mutex>
#include <unordered_map>

#include "lib/gofmt/duration.h"
#include "lib/gofmt/time_format.h"
#include "output/prototext.h"

namespace tq::output {

namespace pb = google::protobuf;
using FD = pb::FieldDescriptor;
using tmpl::Value;

namespace {

bool IsLower(char c) { return c >= 'a' && c <= 'z'; }

std::string GoCamelCase(std::string_view s) {
  std::string b;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '.' && i + 1 < s.size() && IsLower(s[i + 1])) {
    } else if (c == '.') {
      b.push_back('_');
    } else if (c == '_' && (i == 0 || s[i - 1] == '.')) {
      b.push_back('X');
    } else if (c == '_' && i + 1 < s.size() && IsLower(s[i + 1])) {
    } else if (c >= '0' && c <= '9') {
      b.push_back(c);
    } else {
      if (IsLower(c)) c = static_cast<char>(c - 'a' + 'A');
      b.push_back(c);
      while (i + 1 < s.size() && IsLower(s[i + 1])) b.push_back(s[++i]);
    }
  }
  return b;
}

std::string TypeName(const pb::Descriptor* d) { return PackageTail(d) + "." + GoTypeName(d); }

std::string EnumGoName(const pb::EnumDescriptor* e) {
  std::string name = e->name();
  for (const pb::Descriptor* d = e->containing_type(); d != nullptr; d = d->containing_type()) {
    name = d->name() + "_" + name;
  }
  const std::string& pkg = e->file()->package();
  size_t dot = pkg.rfind('.');
  return (dot == std::string::npos ? pkg : pkg.substr(dot + 1)) + "." + name;
}

bool IsWellKnown(const pb::Descriptor* d) {
  const std::string& f = d->file()->name();
  return f == "google/protobuf/timestamp.proto" || f == "google/protobuf/duration.proto" ||
         f == "google/protobuf/wrappers.proto";
}

// One entry of a record: a field or a oneof.
struct Entry {
  const FD* field = nullptr;
  const pb::OneofDescriptor* oneof = nullptr;
};

struct TypeInfo {
  std::shared_ptr<tmpl::Type> record;                  // the message record
  tmpl::TypeRef pointer;                               // *record
  std::vector<std::pair<std::string, Entry>> entries;  // declaration order
  std::map<std::string, Entry, std::less<>> by_name;
  std::map<const pb::OneofDescriptor*, std::shared_ptr<tmpl::Type>> oneof_types;
};

class Types {
 public:
  static Types& Get() {
    static Types* const kTypes = new Types();
    return *kTypes;
  }

  const TypeInfo& Message(const pb::Descriptor* d) {
    std::lock_guard<std::recursive_mutex> lock(mu_);
    auto it = messages_.find(d);
    if (it != messages_.end()) return *it->second;
    auto info = std::make_unique<TypeInfo>();
    std::vector<std::string> names;
    for (int i = 0; i < d->field_count(); ++i) {
      const FD* f = d->field(i);
      const pb::OneofDescriptor* o = f->real_containing_oneof();
      if (o == nullptr) {
        info->entries.push_back({GoFieldName(f->name()), {f, nullptr}});
      } else if (o->field(0) == f) {
        info->entries.push_back({GoFieldName(o->name()), {nullptr, o}});
        std::vector<std::string> members;
        for (int k = 0; k < o->field_count(); ++k)
          members.push_back(GoFieldName(o->field(k)->name()));
        info->oneof_types[o] = tmpl::RecordType(
            PackageTail(d) + "." + GoTypeName(d) + "_" + GoCamelCase(o->name()), members);
      }
    }
    for (const auto& [name, e] : info->entries) {
      names.push_back(name);
      info->by_name.emplace(name, e);
    }
    info->record = tmpl::RecordType(TypeName(d), names);
    info->record->string_form = [](const Value& v) {
      // Reached for a record value or a pointer to one.
      const tmpl::RecordValue* rec =
          v.kind() == tmpl::Kind::kPointer ? v.target()->record() : v.record();
      return rec == nullptr ? std::string("<nil>") : ShortText(rec);
    };
    info->pointer = tmpl::PointerTo(info->record);
    TypeInfo& ref = *info;
    messages_.emplace(d, std::move(info));
    return ref;
  }

  tmpl::TypeRef Enum(const pb::EnumDescriptor* e) {
    std::lock_guard<std::recursive_mutex> lock(mu_);
    auto it = enums_.find(e);
    if (it != enums_.end()) return it->second;
    std::map<int64_t, std::string> names;
    for (int i = 0; i < e->value_count(); ++i)
      names.emplace(e->value(i)->number(), e->value(i)->name());
    tmpl::TypeRef t = tmpl::EnumType(EnumGoName(e), std::move(names));
    enums_.emplace(e, t);
    return t;
  }

  static std::string ShortText(const tmpl::RecordValue* rec);

 private:
  std::recursive_mutex mu_;
  std::unordered_map<const pb::Descriptor*, std::unique_ptr<TypeInfo>> messages_;
  std::unordered_map<const pb::EnumDescriptor*, tmpl::TypeRef> enums_;
};

class MessageRecord : public tmpl::RecordValue {
 public:
  MessageRecord(MessagePtr owner, const pb::Message* m, View view)
      : owner_(std::move(owner)), m_(m), view_(view) {}

  tmpl::FieldLookup Field(std::string_view name) const override {
    const TypeInfo& info = Types::Get().Message(m_->GetDescriptor());
    auto it = info.by_name.find(name);
    if (it == info.by_name.end()) return {};
    return {tmpl::FieldLookup::Status::kFound, EntryValue(it->second)};
  }

  std::vector<std::pair<std::string, Value>> Fields() const override {
    const TypeInfo& info = Types::Get().Message(m_->GetDescriptor());
    std::vector<std::pair<std::string, Value>> out;
    for (const auto& [name, e] : info.entries) out.emplace_back(name, EntryValue(e));
    return out;
  }

  const pb::Message& message() const { return *m_; }

 private:
  Value EntryValue(const Entry& e) const {
    if (e.oneof != nullptr) {
      const TypeInfo& info = Types::Get().Message(m_->GetDescriptor());
      std::vector<std::pair<std::string, Value>> members;
      const FD* set = m_->GetReflection()->GetOneofFieldDescriptor(*m_, e.oneof);
      for (int k = 0; k < e.oneof->field_count(); ++k) {
        const FD* f = e.oneof->field(k);
        Value v = f == set ? FieldValue(f) : UnsetMember(f);
        members.emplace_back(GoFieldName(f->name()), std::move(v));
      }
      return tmpl::Value::Record(info.oneof_types.at(e.oneof),
                                 std::make_shared<tmpl::FieldRecord>(std::move(members)));
    }
    return FieldValue(e.field);
  }

  Value UnsetMember(const FD* f) const {
    if (f->cpp_type() == FD::CPPTYPE_MESSAGE) {
      return tmpl::NilPointer(Types::Get().Message(f->message_type()).record);
    }
    return ScalarZero(f);
  }

  Value ScalarZero(const FD* f) const {
    const pb::Message& def =
        *m_->GetReflection()->GetMessageFactory()->GetPrototype(m_->GetDescriptor());
    return Scalar(def, f, -1);
  }

  Value Scalar(const pb::Message& m, const FD* f, int i) const {
    const pb::Reflection* r = m.GetReflection();
    bool rep = i >= 0;
    switch (f->cpp_type()) {
      case FD::CPPTYPE_INT32:
        return Value::Int(rep ? r->GetRepeatedInt32(m, f, i) : r->GetInt32(m, f),
                          tmpl::Int32Type());
      case FD::CPPTYPE_INT64:
        return Value::Int(rep ? r->GetRepeatedInt64(m, f, i) : r->GetInt64(m, f),
                          tmpl::Int64Type());
      case FD::CPPTYPE_UINT32:
        return Value::Uint(rep ? r->GetRepeatedUInt32(m, f, i) : r->GetUInt32(m, f),
                           tmpl::Uint32Type());
      case FD::CPPTYPE_UINT64:
        return Value::Uint(rep ? r->GetRepeatedUInt64(m, f, i) : r->GetUInt64(m, f),
                           tmpl::Uint64Type());
      case FD::CPPTYPE_FLOAT:
        return Value::Float(rep ? r->GetRepeatedFloat(m, f, i) : r->GetFloat(m, f),
                            tmpl::Float32Type());
      case FD::CPPTYPE_DOUBLE:
        return Value::Float(rep ? r->GetRepeatedDouble(m, f, i) : r->GetDouble(m, f));
      case FD::CPPTYPE_BOOL:
        return Value::Bool(rep ? r->GetRepeatedBool(m, f, i) : r->GetBool(m, f));
      case FD::CPPTYPE_ENUM:
        return Value::Int(rep ? r->GetRepeatedEnumValue(m, f, i) : r->GetEnumValue(m, f),
                          Types::Get().Enum(f->enum_type()));
      case FD::CPPTYPE_STRING: {
        std::string s = rep ? r->GetRepeatedString(m, f, i) : r->GetString(m, f);
        if (f->type() == FD::TYPE_BYTES) return tmpl::MakeBytes(std::move(s));
        return Value::String(std::move(s));
      }
      case FD::CPPTYPE_MESSAGE: {
        const pb::Message& sub = rep ? r->GetRepeatedMessage(m, f, i) : r->GetMessage(m, f);
        return Nested(&sub);
      }
    }
    return Value();
  }

  Value Nested(const pb::Message* sub) const {
    if (view_ == View::kView && IsWellKnown(sub->GetDescriptor())) return ValueForm(*sub);
    const TypeInfo& info = Types::Get().Message(sub->GetDescriptor());
    auto target = std::make_shared<const Value>(
        Value::Record(info.record, std::make_shared<MessageRecord>(owner_, sub, view_)));
    return Value::Pointer(info.pointer, std::move(target));
  }

  static Value ValueForm(const pb::Message& m) {
    const pb::Descriptor* d = m.GetDescriptor();
    const pb::Reflection* r = m.GetReflection();
    if (d->full_name() == "google.protobuf.Timestamp") {
      lib::gofmt::WallTime t{std::chrono::seconds(r->GetInt64(m, d->field(0)))};
      return Value::String(lib::gofmt::FormatTime(lib::gofmt::InUtc(t), lib::gofmt::kRfc3339));
    }
    if (d->full_name() == "google.protobuf.Duration") {
      auto span = std::chrono::seconds(r->GetInt64(m, d->field(0))) +
                  std::chrono::nanoseconds(r->GetInt32(m, d->field(1)));
      return Value::String(lib::gofmt::DurationString(span));
    }
    MessageRecord tmp(nullptr, &m, View::kRaw);
    return tmp.Scalar(m, d->FindFieldByName("value"), -1);
  }

  Value FieldValue(const FD* f) const {
    const pb::Reflection* r = m_->GetReflection();
    if (f->is_map()) {
      const FD* kf = f->message_type()->map_key();
      const FD* vf = f->message_type()->map_value();
      std::vector<std::pair<Value, Value>> entries;
      for (int i = 0; i < r->FieldSize(*m_, f); ++i) {
        const pb::Message& e = r->GetRepeatedMessage(*m_, f, i);
        entries.emplace_back(Scalar(e, kf, -1), Scalar(e, vf, -1));
      }
      tmpl::TypeRef vt = ElemType(vf);
      tmpl::TypeRef kt = ElemType(kf);
      if (r->FieldSize(*m_, f) == 0) return Value::Map(tmpl::MapOf(kt, vt), nullptr);
      return tmpl::MakeMap(kt, vt, std::move(entries));
    }
    if (f->is_repeated()) {
      int n = r->FieldSize(*m_, f);
      tmpl::TypeRef et = ElemType(f);
      if (n == 0) return Value::List(tmpl::ListOf(et), nullptr);
      std::vector<Value> items;
      for (int i = 0; i < n; ++i) items.push_back(Scalar(*m_, f, i));
      return tmpl::MakeList(et, std::move(items));
    }
    if (f->cpp_type() == FD::CPPTYPE_MESSAGE && !r->HasField(*m_, f)) {
      if (view_ == View::kView && IsWellKnown(f->message_type())) return Value::String("");
      return tmpl::NilPointer(Types::Get().Message(f->message_type()).record);
    }
    return Scalar(*m_, f, -1);
  }

  tmpl::TypeRef ElemType(const FD* f) const {
    switch (f->cpp_type()) {
      case FD::CPPTYPE_INT32:
        return tmpl::Int32Type();
      case FD::CPPTYPE_INT64:
        return tmpl::Int64Type();
      case FD::CPPTYPE_UINT32:
        return tmpl::Uint32Type();
      case FD::CPPTYPE_UINT64:
        return tmpl::Uint64Type();
      case FD::CPPTYPE_FLOAT:
        return tmpl::Float32Type();
      case FD::CPPTYPE_DOUBLE:
        return tmpl::Float64Type();
      case FD::CPPTYPE_BOOL:
        return tmpl::BoolType();
      case FD::CPPTYPE_ENUM:
        return Types::Get().Enum(f->enum_type());
      case FD::CPPTYPE_STRING:
        return f->type() == FD::TYPE_BYTES ? tmpl::ListOf(tmpl::Uint8Type()) : tmpl::StringType();
      case FD::CPPTYPE_MESSAGE:
        if (view_ == View::kView && IsWellKnown(f->message_type())) return tmpl::AnyType();
        return Types::Get().Message(f->message_type()).pointer;
    }
    return tmpl::AnyType();
  }

  MessagePtr owner_;
  const pb::Message* m_;
  View view_;
};

std::string Types::ShortText(const tmpl::RecordValue* rec) {
  const auto* mr = dynamic_cast<const MessageRecord*>(rec);
  if (mr == nullptr) return "";
  return CompactText(mr->message());
}

}  // namespace

std::string GoFieldName(std::string_view proto_name) {
  std::string name = GoCamelCase(proto_name);
  static constexpr std::string_view kReserved[] = {"Reset", "String", "ProtoMessage", "Descriptor",
                                                   "ProtoReflect"};
  for (std::string_view r : kReserved) {
    if (name == r) return name + "_";
  }
  return name;
}

Value MessageValue(MessagePtr message, const pb::Descriptor* type, View view) {
  const TypeInfo& info = Types::Get().Message(type);
  if (message == nullptr) return tmpl::NilPointer(info.record);
  const pb::Message* raw = message.get();
  auto target = std::make_shared<const Value>(
      Value::Record(info.record, std::make_shared<MessageRecord>(std::move(message), raw, view)));
  return Value::Pointer(info.pointer, std::move(target));
}

Value ResultValue(const Result& result) {
  switch (result.kind()) {
    case Result::Kind::kNone:
      return Value();
    case Result::Kind::kMessage:
      return MessageValue(result.message(), result.type(), result.view());
    case Result::Kind::kMessageList: {
      std::vector<Value> items;
      for (const MessagePtr& m : result.messages())
        items.push_back(MessageValue(m, result.type(), result.view()));
      return tmpl::MakeList(Types::Get().Message(result.type()).pointer, std::move(items));
    }
    case Result::Kind::kText:
      return Value::String(result.text());
    case Result::Kind::kTextList: {
      std::vector<Value> items;
      for (const std::string& s : result.texts()) items.push_back(Value::String(s));
      return tmpl::MakeList(tmpl::StringType(), std::move(items));
    }
    case Result::Kind::kBytes:
      return tmpl::MakeBytes(result.text());
    case Result::Kind::kInt:
      return Value::Int(result.int_value(), tmpl::Int64Type());
    case Result::Kind::kUint:
      return Value::Uint(result.uint_value(), tmpl::Uint64Type());
    case Result::Kind::kFloat:
      return Value::Float(result.float_value());
    case Result::Kind::kBool:
      return Value::Bool(result.bool_value());
    default:
      return Value();
  }
}

}  // namespace tq::output
