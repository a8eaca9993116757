#include "flags/wellknown.h"

#include <chrono>

#include "flags/bytes_value.h"
#include "flags/scalar_field.h"
#include "flags/time_value.h"
#include "schema/pool.h"
#include "view/value_types.h"

namespace tq::flags {
namespace {

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::Message;

const FieldDescriptor* F(const Descriptor* d, const char* name) { return d->FindFieldByName(name); }

int64_t GetI64(const Message& m, const char* name) {
  const FieldDescriptor* f = F(m.GetDescriptor(), name);
  return f->cpp_type() == FieldDescriptor::CPPTYPE_INT64 ? m.GetReflection()->GetInt64(m, f)
                                                         : m.GetReflection()->GetInt32(m, f);
}

void SetI(Message* m, const char* name, int64_t v) {
  const FieldDescriptor* f = F(m->GetDescriptor(), name);
  if (f->cpp_type() == FieldDescriptor::CPPTYPE_INT64) {
    m->GetReflection()->SetInt64(m, f, v);
  } else {
    m->GetReflection()->SetInt32(m, f, static_cast<int32_t>(v));
  }
}

}  // namespace

std::optional<LoadStep> BindWellKnown(cli::FlagSet* fs, const std::string& name,
                                      const std::string& help, const Descriptor* type,
                                      const Message* current, WellKnownSetter set) {
  const std::string full_name = type->full_name();
  auto make = [full_name] { return schema::NewMessage(full_name); };
  cli::Flag* flag = nullptr;
  std::function<std::unique_ptr<Message>()> build;
  switch (view::ValueTypeOf(type)) {
    case view::ValueType::kDuration: {
      std::chrono::nanoseconds initial{0};
      if (current != nullptr) {
        initial = std::chrono::seconds(GetI64(*current, "seconds")) +
                  std::chrono::nanoseconds(GetI64(*current, "nanos"));
      }
      auto v = std::make_shared<cli::DurationValue>(nullptr, initial);
      flag = fs->VarPF(v, name, "", help + " (duration, e.g. 30s, 5m10s)");
      build = [v, make] {
        auto m = make();
        int64_t ns = v->target()->count();
        SetI(m.get(), "seconds", ns / 1000000000);
        SetI(m.get(), "nanos", ns % 1000000000);
        return m;
      };
      break;
    }
    case view::ValueType::kTimeOfDay: {
      auto v = std::make_shared<TimeValue>(TimeValue::Layout::kTimeOfDay);
      if (current != nullptr) {
        v->Reset(GetI64(*current, "hours") * 3600 + GetI64(*current, "minutes") * 60 +
                     GetI64(*current, "seconds"),
                 0);
      }
      flag = fs->VarPF(v, name, "", help + " (HH:MM[:SS])");
      build = [v, make] {
        auto m = make();
        SetI(m.get(), "hours", v->seconds() / 3600);
        SetI(m.get(), "minutes", v->seconds() / 60 % 60);
        SetI(m.get(), "seconds", v->seconds() % 60);
        SetI(m.get(), "nanos", 0);
        return m;
      };
      break;
    }
    case view::ValueType::kTimestamp: {
      auto v = std::make_shared<TimeValue>(TimeValue::Layout::kRfc3339);
      if (current != nullptr) {
        v->Reset(GetI64(*current, "seconds"), static_cast<int32_t>(GetI64(*current, "nanos")));
      }
      flag = fs->VarPF(v, name, "", help + " (RFC3339)");
      build = [v, make] {
        auto m = make();
        SetI(m.get(), "seconds", v->seconds());
        SetI(m.get(), "nanos", v->nanos());
        return m;
      };
      break;
    }
    case view::ValueType::kBytes: {
      std::string initial;
      if (current != nullptr) {
        initial = current->GetReflection()->GetString(*current, F(type, "value"));
      }
      auto v = std::make_shared<Base64Value>(nullptr, initial);
      flag = fs->VarPF(v, name, "", help + " (base64)");
      build = [v, make, type] {
        auto m = make();
        m->GetReflection()->SetString(m.get(), F(type, "value"), v->bytes());
        return m;
      };
      break;
    }
    case view::ValueType::kString:
    case view::ValueType::kBool:
    case view::ValueType::kInt32:
    case view::ValueType::kUInt32:
    case view::ValueType::kInt64:
    case view::ValueType::kUInt64:
    case view::ValueType::kFloat:
    case view::ValueType::kDouble: {
      const FieldDescriptor* inner = F(type, "value");
      ScalarBinding b = MakeScalarBinding(inner, current);
      flag = fs->VarPF(b.value, name, "", help);
      if (inner->cpp_type() == FieldDescriptor::CPPTYPE_BOOL) flag->no_opt_def_val = "true";
      build = [b, make] {
        auto m = make();
        b.write(m.get());
        return m;
      };
      break;
    }
    default:
      return std::nullopt;
  }
  return LoadStep([fs, name, build, set]() -> lib::errors::Error {
    if (!fs->Changed(name)) return nullptr;
    return set(build());
  });
}

}  // namespace tq::flags
