#include "flags/scalar_field.h"

namespace tq::flags {
namespace {

using google::protobuf::FieldDescriptor;
using google::protobuf::Message;

template <typename V, typename T, typename... Extra>
std::shared_ptr<V> Make(T initial, Extra... extra) {
  return std::make_shared<V>(nullptr, initial, extra...);
}

}  // namespace

ScalarBinding MakeScalarBinding(const FieldDescriptor* f, const Message* msg) {
  const google::protobuf::Reflection* r = msg != nullptr ? msg->GetReflection() : nullptr;
  ScalarBinding b;
  switch (f->cpp_type()) {
    case FieldDescriptor::CPPTYPE_BOOL: {
      auto v = Make<cli::BoolValue>(r != nullptr && r->GetBool(*msg, f));
      b.value = v;
      b.write = [v, f](Message* m) { m->GetReflection()->SetBool(m, f, *v->target()); };
      break;
    }
    case FieldDescriptor::CPPTYPE_STRING: {
      if (f->type() == FieldDescriptor::TYPE_BYTES) break;
      auto v =
          std::make_shared<cli::StringValue>(nullptr, r != nullptr ? r->GetString(*msg, f) : "");
      b.value = v;
      b.write = [v, f](Message* m) { m->GetReflection()->SetString(m, f, *v->target()); };
      break;
    }
    case FieldDescriptor::CPPTYPE_INT32: {
      auto v = Make<cli::IntValue<int32_t>>(r != nullptr ? r->GetInt32(*msg, f) : 0, "int32");
      b.value = v;
      b.write = [v, f](Message* m) { m->GetReflection()->SetInt32(m, f, *v->target()); };
      break;
    }
    case FieldDescriptor::CPPTYPE_INT64: {
      auto v = Make<cli::IntValue<int64_t>>(r != nullptr ? r->GetInt64(*msg, f) : 0, "int64");
      b.value = v;
      b.write = [v, f](Message* m) { m->GetReflection()->SetInt64(m, f, *v->target()); };
      break;
    }
    case FieldDescriptor::CPPTYPE_UINT32: {
      auto v = Make<cli::IntValue<uint32_t>>(r != nullptr ? r->GetUInt32(*msg, f) : 0u, "uint32");
      b.value = v;
      b.write = [v, f](Message* m) { m->GetReflection()->SetUInt32(m, f, *v->target()); };
      break;
    }
    case FieldDescriptor::CPPTYPE_UINT64: {
      auto v = Make<cli::IntValue<uint64_t>>(r != nullptr ? r->GetUInt64(*msg, f) : uint64_t{0},
                                             "uint64");
      b.value = v;
      b.write = [v, f](Message* m) { m->GetReflection()->SetUInt64(m, f, *v->target()); };
      break;
    }
    case FieldDescriptor::CPPTYPE_FLOAT: {
      auto v = Make<cli::FloatValue<float>>(r != nullptr ? r->GetFloat(*msg, f) : 0.0f);
      b.value = v;
      b.write = [v, f](Message* m) { m->GetReflection()->SetFloat(m, f, *v->target()); };
      break;
    }
    case FieldDescriptor::CPPTYPE_DOUBLE: {
      auto v = Make<cli::FloatValue<double>>(r != nullptr ? r->GetDouble(*msg, f) : 0.0);
      b.value = v;
      b.write = [v, f](Message* m) { m->GetReflection()->SetDouble(m, f, *v->target()); };
      break;
    }
    default:
      break;
  }
  return b;
}

void CopySingularField(const Message& from, Message* to, const FieldDescriptor* f) {
  const google::protobuf::Reflection* rf = from.GetReflection();
  const google::protobuf::Reflection* rt = to->GetReflection();
  if (f->has_presence() && !rf->HasField(from, f)) {
    rt->ClearField(to, f);
    return;
  }
  switch (f->cpp_type()) {
    case FieldDescriptor::CPPTYPE_BOOL:
      rt->SetBool(to, f, rf->GetBool(from, f));
      break;
    case FieldDescriptor::CPPTYPE_STRING:
      rt->SetString(to, f, rf->GetString(from, f));
      break;
    case FieldDescriptor::CPPTYPE_INT32:
      rt->SetInt32(to, f, rf->GetInt32(from, f));
      break;
    case FieldDescriptor::CPPTYPE_INT64:
      rt->SetInt64(to, f, rf->GetInt64(from, f));
      break;
    case FieldDescriptor::CPPTYPE_UINT32:
      rt->SetUInt32(to, f, rf->GetUInt32(from, f));
      break;
    case FieldDescriptor::CPPTYPE_UINT64:
      rt->SetUInt64(to, f, rf->GetUInt64(from, f));
      break;
    case FieldDescriptor::CPPTYPE_FLOAT:
      rt->SetFloat(to, f, rf->GetFloat(from, f));
      break;
    case FieldDescriptor::CPPTYPE_DOUBLE:
      rt->SetDouble(to, f, rf->GetDouble(from, f));
      break;
    case FieldDescriptor::CPPTYPE_ENUM:
      rt->SetEnumValue(to, f, rf->GetEnumValue(from, f));
      break;
    case FieldDescriptor::CPPTYPE_MESSAGE: {
      Message* dst = rt->MutableMessage(to, f);
      dst->Clear();
      dst->CopyFrom(rf->GetMessage(from, f));
      break;
    }
  }
}

}  // namespace tq::flags
