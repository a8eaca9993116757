#include "view/value_types.h"

#include <google/protobuf/util/json_util.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <map>

#include "lib/gofmt/duration.h"
#include "lib/gofmt/number.h"
#include "lib/gofmt/sprintf.h"
#include "lib/gofmt/time_format.h"
#include "view/enum_string.h"
#include "view/json_doc.h"

namespace tq::view {
namespace {

namespace pb = google::protobuf;
namespace errors = lib::errors;
namespace gofmt = lib::gofmt;

struct TypeInfo {
  std::string_view name, cli, shorthand, example;
};

const TypeInfo& Info(ValueType t) {
  static const std::map<ValueType, TypeInfo> kInfo = {
      {ValueType::kNone, {"", "", "", ""}},
      {ValueType::kAny,
       {"Any", "any", "JSON-encoded google.protobuf.Any (must include \"@type\")",
        "{\"@type\": \"type.googleapis.com/...\", \"field\": \"value\"}"}},
      {ValueType::kDuration, {"Duration", "duration", "duration", "1h30m"}},
      {ValueType::kEmpty, {"Empty", "", "", ""}},
      {ValueType::kStatus,
       {"Status", "status", "JSON-encoded google.rpc.Status",
        "{\"code\": 3, \"message\": \"invalid argument\"}"}},
      {ValueType::kStruct, {"Struct", "struct", "JSON object", "{\"key\": \"value\"}"}},
      {ValueType::kValue, {"Value", "value", "JSON value", "\"any JSON value\""}},
      {ValueType::kListValue, {"ListValue", "list", "JSON array", "[1, 2, 3]"}},
      {ValueType::kTimeOfDay, {"TimeOfDay", "timeofday", "timeOfDay", "05:20:00"}},
      {ValueType::kTimestamp, {"Timestamp", "timestamp", "timestamp", "1996-10-16T00:30:00Z"}},
      {ValueType::kString, {"String", "string", "", "example"}},
      {ValueType::kBool, {"Bool", "boolean", "", "true"}},
      {ValueType::kInt32, {"Int32", "integer", "", "42"}},
      {ValueType::kUInt32, {"UInt32", "uint", "", "42"}},
      {ValueType::kInt64, {"Int64", "integer", "", "42"}},
      {ValueType::kUInt64, {"UInt64", "uint", "", "42"}},
      {ValueType::kFloat, {"Float", "float", "", "0.01"}},
      {ValueType::kDouble, {"Double", "float64", "", "0.01"}},
      {ValueType::kBytes, {"Bytes", "bytes", "", "bytes"}},
  };
  return kInfo.at(t);
}

const pb::FieldDescriptor* F(const pb::Message& m, const char* name) {
  return m.GetDescriptor()->FindFieldByName(name);
}

int64_t I64(const pb::Message& m, const char* name) {
  return m.GetReflection()->GetInt64(m, F(m, name));
}
int32_t I32(const pb::Message& m, const char* name) {
  return m.GetReflection()->GetInt32(m, F(m, name));
}

// Seconds and nanos as a nanosecond count, saturating at the int64 range.
std::chrono::nanoseconds DurationOf(const pb::Message& m) {
  __int128 ns = static_cast<__int128>(I64(m, "seconds")) * 1000000000 + I32(m, "nanos");
  if (ns > std::numeric_limits<int64_t>::max()) ns = std::numeric_limits<int64_t>::max();
  if (ns < std::numeric_limits<int64_t>::min()) ns = std::numeric_limits<int64_t>::min();
  return std::chrono::nanoseconds(static_cast<int64_t>(ns));
}

gofmt::WallTime InstantOf(const pb::Message& m) {
  return gofmt::WallTime(std::chrono::seconds(I64(m, "seconds")) +
                         std::chrono::nanoseconds(I32(m, "nanos")));
}

std::string TimeOfDayText(const pb::Message& m) {
  return gofmt::Sprintf("%02d:%02d:%02d", I32(m, "hours"), I32(m, "minutes"), I32(m, "seconds"));
}

std::string Quoted(std::string_view s) {
  std::string out;
  AppendJsonString(&out, s);
  return out;
}

// Reads `json` as a JSON string (Go's strict reader), for the types whose
// JSON form is text.
errors::Result<std::string> ReadString(std::string_view json, ValueType t) {
  auto v = ParseJson(json);
  if (!v.ok()) return errors::Errorf("unmarshal types.%s: %w", Info(t).name, v.error());
  if (v->kind == JsonValue::Kind::kNull) return std::string();
  if (v->kind != JsonValue::Kind::kString) {
    return errors::Errorf("unmarshal types.%s: %w", Info(t).name,
                          GoValueTypeError(KindWord(*v), "string"));
  }
  return v->text;
}

// hours of one or two digits, two-digit minutes and seconds, an optional
// fraction after "." or ",", nothing else.
bool ParseTimeOfDay(std::string_view s, int* h, int* m, int* sec) {
  auto digit = [&](size_t i) { return i < s.size() && s[i] >= '0' && s[i] <= '9'; };
  size_t i = 0;
  if (!digit(0)) return false;
  *h = s[0] - '0';
  i = 1;
  if (digit(1)) {
    *h = *h * 10 + (s[1] - '0');
    i = 2;
  }
  auto two = [&](int* out) {
    if (i >= s.size() || s[i] != ':' || !digit(i + 1) || !digit(i + 2)) return false;
    *out = (s[i + 1] - '0') * 10 + (s[i + 2] - '0');
    i += 3;
    return true;
  };
  if (!two(m) || !two(sec)) return false;
  if (i < s.size()) {
    if (s[i] != '.' && s[i] != ',') return false;
    ++i;
    if (!digit(i)) return false;
    while (digit(i)) ++i;
  }
  return i == s.size() && *h <= 23 && *m <= 59 && *sec <= 59;
}

errors::Result<std::string> ProtoJson(const pb::Message& m, ValueType t) {
  if (t == ValueType::kValue && m.GetReflection()->GetOneofFieldDescriptor(
                                    m, m.GetDescriptor()->FindOneofByName("kind")) == nullptr) {
    return std::string("null");
  }
  pb::util::JsonPrintOptions options;
  options.preserve_proto_field_names = true;
  std::string out;
  auto status = pb::util::MessageToJsonString(m, &out, options);
  if (!status.ok()) {
    return errors::Errorf("marshal types.%s: %s", Info(t).name, std::string(status.message()));
  }
  return out;
}

}  // namespace

ValueType ValueTypeOf(const pb::Descriptor* message) {
  if (message == nullptr) return ValueType::kNone;
  static const std::map<std::string, ValueType, std::less<>> kByName = {
      {"google.protobuf.Any", ValueType::kAny},
      {"google.protobuf.Duration", ValueType::kDuration},
      {"google.protobuf.Empty", ValueType::kEmpty},
      {"google.rpc.Status", ValueType::kStatus},
      {"google.protobuf.Struct", ValueType::kStruct},
      {"google.protobuf.Value", ValueType::kValue},
      {"google.protobuf.ListValue", ValueType::kListValue},
      {"google.type.TimeOfDay", ValueType::kTimeOfDay},
      {"google.protobuf.Timestamp", ValueType::kTimestamp},
      {"google.protobuf.StringValue", ValueType::kString},
      {"google.protobuf.BoolValue", ValueType::kBool},
      {"google.protobuf.Int32Value", ValueType::kInt32},
      {"google.protobuf.UInt32Value", ValueType::kUInt32},
      {"google.protobuf.Int64Value", ValueType::kInt64},
      {"google.protobuf.UInt64Value", ValueType::kUInt64},
      {"google.protobuf.FloatValue", ValueType::kFloat},
      {"google.protobuf.DoubleValue", ValueType::kDouble},
      {"google.protobuf.BytesValue", ValueType::kBytes},
  };
  auto it = kByName.find(message->full_name());
  return it == kByName.end() ? ValueType::kNone : it->second;
}

bool IsWellKnownType(const pb::Descriptor* message) {
  ValueType t = ValueTypeOf(message);
  return t != ValueType::kNone && t != ValueType::kEmpty;
}

std::string_view ValueTypeName(ValueType t) { return Info(t).name; }
std::string_view CliTypeName(ValueType t) { return Info(t).cli; }
std::string_view ShorthandHelp(ValueType t) { return Info(t).shorthand; }
std::string_view Example(ValueType t) { return Info(t).example; }

errors::Result<std::string> MarshalValue(const pb::Message* m) {
  if (m == nullptr) return std::string("null");
  ValueType t = ValueTypeOf(m->GetDescriptor());
  const pb::Reflection* r = m->GetReflection();
  const pb::FieldDescriptor* value = F(*m, "value");
  switch (t) {
    case ValueType::kNone:
      return errors::Errorf("marshal: %s is not a value type", m->GetDescriptor()->full_name());
    case ValueType::kEmpty:
      return std::string("null");
    case ValueType::kAny:
    case ValueType::kStatus:
    case ValueType::kStruct:
    case ValueType::kValue:
    case ValueType::kListValue:
      return ProtoJson(*m, t);
    case ValueType::kDuration:
      return Quoted(gofmt::DurationString(DurationOf(*m)));
    case ValueType::kTimestamp:
      return Quoted(ValueString(m));
    case ValueType::kTimeOfDay:
      return Quoted(TimeOfDayText(*m));
    case ValueType::kString: {
      std::string out;
      if (!AppendJsonString(&out, r->GetString(*m, value))) {
        return errors::New("marshal types.String: json: invalid UTF-8 in string");
      }
      return out;
    }
    case ValueType::kBool:
      return std::string(r->GetBool(*m, value) ? "true" : "false");
    case ValueType::kInt32:
      return std::to_string(r->GetInt32(*m, value));
    case ValueType::kUInt32:
      return std::to_string(r->GetUInt32(*m, value));
    case ValueType::kInt64:
      return std::to_string(r->GetInt64(*m, value));
    case ValueType::kUInt64:
      return std::to_string(r->GetUInt64(*m, value));
    case ValueType::kFloat: {
      auto s = JsonFloat(r->GetFloat(*m, value), 32);
      if (!s.ok()) return errors::Errorf("marshal types.Float: %w", s.error());
      return s;
    }
    case ValueType::kDouble: {
      auto s = JsonFloat(r->GetDouble(*m, value), 64);
      if (!s.ok()) return errors::Errorf("marshal types.Double: %w", s.error());
      return s;
    }
    case ValueType::kBytes:
      return Quoted(Base64Encode(r->GetString(*m, value)));
  }
  return std::string("null");
}

errors::Error UnmarshalValue(std::string_view json, pb::Message* m) {
  ValueType t = ValueTypeOf(m->GetDescriptor());
  const pb::Reflection* r = m->GetReflection();
  const pb::FieldDescriptor* value = F(*m, "value");
  switch (t) {
    case ValueType::kNone:
      return errors::Errorf("unmarshal: %s is not a value type", m->GetDescriptor()->full_name());
    case ValueType::kEmpty:
      m->Clear();
      return nullptr;
    case ValueType::kAny:
    case ValueType::kStatus:
    case ValueType::kStruct:
    case ValueType::kValue:
    case ValueType::kListValue: {
      m->Clear();
      auto status = pb::util::JsonStringToMessage(std::string(json), m);
      if (!status.ok()) {
        return errors::Errorf("unmarshal types.%s: %s", Info(t).name,
                              std::string(status.message()));
      }
      return nullptr;
    }
    case ValueType::kDuration: {
      auto text = ReadString(json, t);
      if (!text.ok()) return text.error();
      auto d = gofmt::ParseDuration(*text);
      if (!d.ok()) return errors::Errorf("parse duration %q: %s", *text, *d.error);
      int64_t ns = d.value.count();
      m->Clear();
      r->SetInt64(m, F(*m, "seconds"), ns / 1000000000);
      r->SetInt32(m, F(*m, "nanos"), static_cast<int32_t>(ns % 1000000000));
      return nullptr;
    }
    case ValueType::kTimestamp: {
      auto text = ReadString(json, t);
      if (!text.ok()) return text.error();
      gofmt::ZonedTime zt;
      std::string error;
      if (!gofmt::ParseRfc3339(*text, &zt, &error)) {
        return errors::Errorf("parse timestamp %q: %s", *text, error);
      }
      auto ns = zt.instant.time_since_epoch().count();
      int64_t secs = ns / 1000000000;
      int64_t nanos = ns % 1000000000;
      if (nanos < 0) {
        nanos += 1000000000;
        --secs;
      }
      m->Clear();
      r->SetInt64(m, F(*m, "seconds"), secs);
      r->SetInt32(m, F(*m, "nanos"), static_cast<int32_t>(nanos));
      return nullptr;
    }
    case ValueType::kTimeOfDay: {
      auto text = ReadString(json, t);
      if (!text.ok()) return text.error();
      int h = 0, min = 0, sec = 0;
      if (!ParseTimeOfDay(*text, &h, &min, &sec)) {
        return errors::Errorf(
            "expect time of day in format HH:MM:SS: %w",
            errors::Errorf("parsing time %q as \"15:04:05\": invalid time of day", *text));
      }
      m->Clear();
      r->SetInt32(m, F(*m, "hours"), h);
      r->SetInt32(m, F(*m, "minutes"), min);
      r->SetInt32(m, F(*m, "seconds"), sec);
      return nullptr;
    }
    default:
      break;
  }
  // Scalar wrappers: the plain value by Go's strict reader; null is the zero value.
  auto parsed = ParseJson(json);
  std::string_view name = Info(t).name;
  if (!parsed.ok()) return errors::Errorf("unmarshal types.%s: %w", name, parsed.error());
  const JsonValue& v = *parsed;
  std::string desc;
  auto mismatch = [&](std::string_view go_type) {
    return errors::Errorf("unmarshal types.%s: %w", name, GoValueTypeError(desc, go_type));
  };
  std::unique_ptr<pb::Message> fresh(m->New());
  if (!v.is_null()) {
    switch (t) {
      case ValueType::kString:
        if (v.kind != JsonValue::Kind::kString) {
          desc = std::string(KindWord(v));
          return mismatch("string");
        }
        r->SetString(fresh.get(), value, v.text);
        break;
      case ValueType::kBool:
        if (v.kind != JsonValue::Kind::kBool) {
          desc = std::string(KindWord(v));
          return mismatch("bool");
        }
        r->SetBool(fresh.get(), value, v.boolean);
        break;
      case ValueType::kInt32:
      case ValueType::kInt64: {
        int bits = t == ValueType::kInt32 ? 32 : 64;
        int64_t n;
        if (!JsonToInt(v, bits, &n, &desc)) return mismatch(bits == 32 ? "int32" : "int64");
        if (bits == 32) {
          r->SetInt32(fresh.get(), value, static_cast<int32_t>(n));
        } else {
          r->SetInt64(fresh.get(), value, n);
        }
        break;
      }
      case ValueType::kUInt32:
      case ValueType::kUInt64: {
        int bits = t == ValueType::kUInt32 ? 32 : 64;
        uint64_t n;
        if (!JsonToUint(v, bits, &n, &desc)) return mismatch(bits == 32 ? "uint32" : "uint64");
        if (bits == 32) {
          r->SetUInt32(fresh.get(), value, static_cast<uint32_t>(n));
        } else {
          r->SetUInt64(fresh.get(), value, n);
        }
        break;
      }
      case ValueType::kFloat:
      case ValueType::kDouble: {
        int bits = t == ValueType::kFloat ? 32 : 64;
        double d;
        if (!JsonToFloat(v, bits, &d, &desc)) return mismatch(bits == 32 ? "float32" : "float64");
        if (bits == 32) {
          r->SetFloat(fresh.get(), value, static_cast<float>(d));
        } else {
          r->SetDouble(fresh.get(), value, d);
        }
        break;
      }
      case ValueType::kBytes: {
        if (v.kind != JsonValue::Kind::kString) {
          desc = std::string(KindWord(v));
          return mismatch("[]uint8");
        }
        auto bytes = Base64Decode(v.text);
        if (!bytes.ok()) return errors::Errorf("unmarshal types.Bytes: %w", bytes.error());
        r->SetString(fresh.get(), value, *bytes);
        break;
      }
      default:
        break;
    }
  }
  m->CopyFrom(*fresh);
  return nullptr;
}

std::string ValueString(const pb::Message* m) {
  if (m == nullptr) return "";
  const pb::Reflection* r = m->GetReflection();
  const pb::FieldDescriptor* value = F(*m, "value");
  switch (ValueTypeOf(m->GetDescriptor())) {
    case ValueType::kAny:
      return r->GetString(*m, F(*m, "type_url"));
    case ValueType::kStatus:
      return r->GetString(*m, F(*m, "message"));
    case ValueType::kDuration:
      return gofmt::DurationString(DurationOf(*m));
    case ValueType::kTimestamp:
      return gofmt::FormatTime(gofmt::InUtc(InstantOf(*m)), "2006-01-02T15:04:05Z07:00");
    case ValueType::kTimeOfDay:
      return TimeOfDayText(*m);
    case ValueType::kString:
      return r->GetString(*m, value);
    case ValueType::kBool:
      return r->GetBool(*m, value) ? "true" : "false";
    case ValueType::kInt32:
      return std::to_string(r->GetInt32(*m, value));
    case ValueType::kUInt32:
      return std::to_string(r->GetUInt32(*m, value));
    case ValueType::kInt64:
      return std::to_string(r->GetInt64(*m, value));
    case ValueType::kUInt64:
      return std::to_string(r->GetUInt64(*m, value));
    case ValueType::kFloat:
      return gofmt::FormatFloat(r->GetFloat(*m, value), 'g', -1, 32);
    case ValueType::kDouble:
      return gofmt::FormatFloat(r->GetDouble(*m, value), 'g', -1, 64);
    case ValueType::kBytes:
      return Base64Encode(r->GetString(*m, value));
    default:
      return "";
  }
}

std::optional<std::string> SpecialExample(const pb::FieldDescriptor* field) {
  if (field->enum_type() != nullptr) return Quoted(EnumExampleVariants(field->enum_type()));
  switch (ValueTypeOf(field->message_type())) {
    case ValueType::kDuration:
      return Quoted("0s");
    case ValueType::kTimeOfDay:
      return Quoted("00:00:00");
    case ValueType::kTimestamp:
      return Quoted("1970-01-01T00:00:00Z");
    case ValueType::kEmpty:
      return std::string("null");
    default:
      return std::nullopt;
  }
}

std::string TimestampPretty(const pb::Message* m) {
  if (m == nullptr) return "";
  return gofmt::FormatTime(gofmt::InUtc(InstantOf(*m)), "2006-01-02 15:04:05 -07");
}

}  // namespace tq::view
