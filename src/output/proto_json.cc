#include "output/proto_json.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "lib/gofmt/number.h"
#include "lib/gofmt/time_format.h"
#include "output/go_json.h"
#include "schema/pool.h"

namespace tq::output {

namespace pb = google::protobuf;
using lib::errors::Error;

namespace {

using FD = pb::FieldDescriptor;

std::string Fraction(int32_t nanos) {
  if (nanos == 0) return "";
  char buf[16];
  if (nanos % 1000000 == 0) {
    snprintf(buf, sizeof buf, ".%03d", nanos / 1000000);
  } else if (nanos % 1000 == 0) {
    snprintf(buf, sizeof buf, ".%06d", nanos / 1000);
  } else {
    snprintf(buf, sizeof buf, ".%09d", nanos);
  }
  return buf;
}

std::string FloatText(double v, int bits) {
  if (std::isnan(v)) return "\"NaN\"";
  if (std::isinf(v)) return v > 0 ? "\"Infinity\"" : "\"-Infinity\"";
  return EsFloat(v, bits);
}

std::string LowerCamel(std::string_view path) {
  std::string out;
  bool up = false;
  for (char c : path) {
    if (c == '_') {
      up = true;
      continue;
    }
    out.push_back(up && c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c);
    up = false;
  }
  return out;
}

class Writer {
 public:
  Writer(std::string* out, const ProtoJsonOptions& options) : out_(out), options_(options) {}

  Error Message(const pb::Message& m) {
    const pb::Descriptor* d = m.GetDescriptor();
    const std::string& name = d->full_name();
    const pb::Reflection* r = m.GetReflection();
    if (name == "google.protobuf.Any") return Any(m, true);
    if (name == "google.protobuf.Timestamp") {
      int64_t s = r->GetInt64(m, d->FindFieldByName("seconds"));
      int32_t n = r->GetInt32(m, d->FindFieldByName("nanos"));
      AppendProtoString(out_, ProtoTimestampText(s, n));
      return nullptr;
    }
    if (name == "google.protobuf.Duration") {
      int64_t s = r->GetInt64(m, d->FindFieldByName("seconds"));
      int32_t n = r->GetInt32(m, d->FindFieldByName("nanos"));
      AppendProtoString(out_, ProtoDurationText(s, n));
      return nullptr;
    }
    if (name == "google.protobuf.FieldMask") {
      const FD* f = d->FindFieldByName("paths");
      std::string joined;
      for (int i = 0; i < r->FieldSize(m, f); ++i) {
        if (i > 0) joined += ",";
        joined += LowerCamel(r->GetRepeatedString(m, f, i));
      }
      AppendProtoString(out_, joined);
      return nullptr;
    }
    if (name == "google.protobuf.Struct") return StructFields(m);
    if (name == "google.protobuf.ListValue") return ListValue(m);
    if (name == "google.protobuf.Value") return Value(m);
    if (d->file()->name() == "google/protobuf/wrappers.proto") {
      return Single(m, d->FindFieldByName("value"));
    }
    return Fields(m, false);
  }

 private:
  Error Fields(const pb::Message& m, bool comma_first) {
    const pb::Descriptor* d = m.GetDescriptor();
    if (!comma_first) out_->push_back('{');
    bool first = !comma_first;
    for (int i = 0; i < d->field_count(); ++i) {
      const FD* f = d->field(i);
      if (!FieldEmitted(m, f)) continue;
      if (!first) out_->push_back(',');
      first = false;
      AppendProtoString(out_, options_.json_names ? f->json_name() : f->name());
      out_->push_back(':');
      if (Error err = FieldValue(m, f)) return err;
    }
    if (!comma_first) out_->push_back('}');
    return nullptr;
  }

  Error FieldValue(const pb::Message& m, const FD* f) {
    const pb::Reflection* r = m.GetReflection();
    if (f->is_map()) {
      out_->push_back('{');
      bool first = true;
      const FD* vf = f->message_type()->map_value();
      for (const pb::Message* e : SortedMapEntries(m, f)) {
        if (!first) out_->push_back(',');
        first = false;
        AppendProtoString(out_, MapKeyText(*e));
        out_->push_back(':');
        if (Error err = Single(*e, vf)) return err;
      }
      out_->push_back('}');
      return nullptr;
    }
    if (f->is_repeated()) {
      out_->push_back('[');
      for (int i = 0; i < r->FieldSize(m, f); ++i) {
        if (i > 0) out_->push_back(',');
        if (Error err = Element(m, f, i)) return err;
      }
      out_->push_back(']');
      return nullptr;
    }
    return Single(m, f);
  }

  Error Element(const pb::Message& m, const FD* f, int i) {
    const pb::Reflection* r = m.GetReflection();
    switch (f->cpp_type()) {
      case FD::CPPTYPE_INT32:
        out_->append(std::to_string(r->GetRepeatedInt32(m, f, i)));
        break;
      case FD::CPPTYPE_UINT32:
        out_->append(std::to_string(r->GetRepeatedUInt32(m, f, i)));
        break;
      case FD::CPPTYPE_INT64:
        Quoted(std::to_string(r->GetRepeatedInt64(m, f, i)));
        break;
      case FD::CPPTYPE_UINT64:
        Quoted(std::to_string(r->GetRepeatedUInt64(m, f, i)));
        break;
      case FD::CPPTYPE_FLOAT:
        out_->append(FloatText(r->GetRepeatedFloat(m, f, i), 32));
        break;
      case FD::CPPTYPE_DOUBLE:
        out_->append(FloatText(r->GetRepeatedDouble(m, f, i), 64));
        break;
      case FD::CPPTYPE_BOOL:
        out_->append(r->GetRepeatedBool(m, f, i) ? "true" : "false");
        break;
      case FD::CPPTYPE_STRING: {
        std::string s = r->GetRepeatedString(m, f, i);
        if (f->type() == FD::TYPE_BYTES) s = Base64(s);
        AppendProtoString(out_, s);
        break;
      }
      case FD::CPPTYPE_ENUM:
        Enum(f, r->GetRepeatedEnumValue(m, f, i));
        break;
      case FD::CPPTYPE_MESSAGE:
        return Message(r->GetRepeatedMessage(m, f, i));
    }
    return nullptr;
  }

  Error Single(const pb::Message& m, const FD* f) {
    const pb::Reflection* r = m.GetReflection();
    switch (f->cpp_type()) {
      case FD::CPPTYPE_INT32:
        out_->append(std::to_string(r->GetInt32(m, f)));
        break;
      case FD::CPPTYPE_UINT32:
        out_->append(std::to_string(r->GetUInt32(m, f)));
        break;
      case FD::CPPTYPE_INT64:
        Quoted(std::to_string(r->GetInt64(m, f)));
        break;
      case FD::CPPTYPE_UINT64:
        Quoted(std::to_string(r->GetUInt64(m, f)));
        break;
      case FD::CPPTYPE_FLOAT:
        out_->append(FloatText(r->GetFloat(m, f), 32));
        break;
      case FD::CPPTYPE_DOUBLE:
        out_->append(FloatText(r->GetDouble(m, f), 64));
        break;
      case FD::CPPTYPE_BOOL:
        out_->append(r->GetBool(m, f) ? "true" : "false");
        break;
      case FD::CPPTYPE_STRING: {
        std::string s = r->GetString(m, f);
        if (f->type() == FD::TYPE_BYTES) s = Base64(s);
        AppendProtoString(out_, s);
        break;
      }
      case FD::CPPTYPE_ENUM:
        if (f->enum_type()->full_name() == "google.protobuf.NullValue") {
          out_->append("null");
        } else {
          Enum(f, r->GetEnumValue(m, f));
        }
        break;
      case FD::CPPTYPE_MESSAGE:
        return Message(r->GetMessage(m, f));
    }
    return nullptr;
  }

  void Quoted(const std::string& s) {
    out_->push_back('"');
    out_->append(s);
    out_->push_back('"');
  }

  void Enum(const FD* f, int number) {
    const pb::EnumValueDescriptor* v = f->enum_type()->FindValueByNumber(number);
    if (v != nullptr) {
      AppendProtoString(out_, v->name());
    } else {
      out_->append(std::to_string(number));
    }
  }

  Error StructFields(const pb::Message& m) {
    const FD* f = m.GetDescriptor()->FindFieldByName("fields");
    return FieldValue(m, f);
  }

  Error ListValue(const pb::Message& m) {
    const FD* f = m.GetDescriptor()->FindFieldByName("values");
    return FieldValue(m, f);
  }

  Error Value(const pb::Message& m) {
    const pb::Reflection* r = m.GetReflection();
    const pb::OneofDescriptor* kind = m.GetDescriptor()->FindOneofByName("kind");
    const FD* f = r->GetOneofFieldDescriptor(m, kind);
    if (f == nullptr) {
      out_->append("null");
      return nullptr;
    }
    return Single(m, f);
  }

  Error Any(const pb::Message& m, bool) {
    const pb::Descriptor* d = m.GetDescriptor();
    const pb::Reflection* r = m.GetReflection();
    std::string url = r->GetString(m, d->FindFieldByName("type_url"));
    std::string value = r->GetString(m, d->FindFieldByName("value"));
    if (url.empty() && value.empty()) {
      out_->append("{}");
      return nullptr;
    }
    std::unique_ptr<pb::Message> inner = schema::UnpackAny(url, value);
    if (inner == nullptr) {
      return lib::errors::New("unable to resolve \"" + url + "\": \"not found\"");
    }
    out_->push_back('{');
    AppendProtoString(out_, "@type");
    out_->push_back(':');
    AppendProtoString(out_, url);
    const pb::Descriptor* id = inner->GetDescriptor();
    // Well-known types (Empty among them: "{}") keep their mapped form under "value".
    bool wkt = id->file()->package() == "google.protobuf";
    if (wkt) {
      out_->append(",\"value\":");
      if (Error err = Message(*inner)) return err;
    } else {
      if (Error err = Fields(*inner, true)) return err;
    }
    out_->push_back('}');
    return nullptr;
  }

  std::string* out_;
  const ProtoJsonOptions& options_;
};

}  // namespace

Error AppendProtoJson(std::string* out, const pb::Message& message,
                      const ProtoJsonOptions& options) {
  Writer w(out, options);
  return w.Message(message);
}

std::vector<const pb::Message*> SortedMapEntries(const pb::Message& message, const FD* field) {
  const pb::Reflection* r = message.GetReflection();
  std::vector<const pb::Message*> entries;
  for (int i = 0; i < r->FieldSize(message, field); ++i) {
    entries.push_back(&r->GetRepeatedMessage(message, field, i));
  }
  const FD* kf = field->message_type()->map_key();
  auto less = [kf](const pb::Message* a, const pb::Message* b) {
    const pb::Reflection* ra = a->GetReflection();
    const pb::Reflection* rb = b->GetReflection();
    switch (kf->cpp_type()) {
      case FD::CPPTYPE_INT32:
        return ra->GetInt32(*a, kf) < rb->GetInt32(*b, kf);
      case FD::CPPTYPE_INT64:
        return ra->GetInt64(*a, kf) < rb->GetInt64(*b, kf);
      case FD::CPPTYPE_UINT32:
        return ra->GetUInt32(*a, kf) < rb->GetUInt32(*b, kf);
      case FD::CPPTYPE_UINT64:
        return ra->GetUInt64(*a, kf) < rb->GetUInt64(*b, kf);
      case FD::CPPTYPE_BOOL:
        return !ra->GetBool(*a, kf) && rb->GetBool(*b, kf);
      default:
        return ra->GetString(*a, kf) < rb->GetString(*b, kf);
    }
  };
  std::stable_sort(entries.begin(), entries.end(), less);
  return entries;
}

std::string MapKeyText(const pb::Message& entry) {
  const FD* kf = entry.GetDescriptor()->map_key();
  const pb::Reflection* r = entry.GetReflection();
  switch (kf->cpp_type()) {
    case FD::CPPTYPE_INT32:
      return std::to_string(r->GetInt32(entry, kf));
    case FD::CPPTYPE_INT64:
      return std::to_string(r->GetInt64(entry, kf));
    case FD::CPPTYPE_UINT32:
      return std::to_string(r->GetUInt32(entry, kf));
    case FD::CPPTYPE_UINT64:
      return std::to_string(r->GetUInt64(entry, kf));
    case FD::CPPTYPE_BOOL:
      return r->GetBool(entry, kf) ? "true" : "false";
    default:
      return r->GetString(entry, kf);
  }
}

bool FieldEmitted(const pb::Message& message, const FD* field) {
  const pb::Reflection* r = message.GetReflection();
  if (field->is_repeated()) return r->FieldSize(message, field) > 0;
  return r->HasField(message, field);
}

std::string Base64(std::string_view bytes) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t i = 0;
  while (i + 2 < bytes.size()) {
    uint32_t n = (uint8_t(bytes[i]) << 16) | (uint8_t(bytes[i + 1]) << 8) | uint8_t(bytes[i + 2]);
    out += kAlphabet[n >> 18];
    out += kAlphabet[(n >> 12) & 63];
    out += kAlphabet[(n >> 6) & 63];
    out += kAlphabet[n & 63];
    i += 3;
  }
  if (i + 1 == bytes.size()) {
    uint32_t n = uint8_t(bytes[i]) << 16;
    out += kAlphabet[n >> 18];
    out += kAlphabet[(n >> 12) & 63];
    out += "==";
  } else if (i + 2 == bytes.size()) {
    uint32_t n = (uint8_t(bytes[i]) << 16) | (uint8_t(bytes[i + 1]) << 8);
    out += kAlphabet[n >> 18];
    out += kAlphabet[(n >> 12) & 63];
    out += kAlphabet[(n >> 6) & 63];
    out += '=';
  }
  return out;
}

std::string ProtoTimestampText(int64_t seconds, int32_t nanos) {
  lib::gofmt::WallTime t{std::chrono::seconds(seconds)};
  std::string s = lib::gofmt::FormatTime(lib::gofmt::InUtc(t), "2006-01-02T15:04:05");
  return s + Fraction(nanos) + "Z";
}

std::string ProtoDurationText(int64_t seconds, int32_t nanos) {
  std::string sign;
  if (seconds < 0 || nanos < 0) {
    sign = "-";
    seconds = seconds < 0 ? -seconds : seconds;
    nanos = nanos < 0 ? -nanos : nanos;
  }
  return sign + std::to_string(seconds) + Fraction(nanos) + "s";
}

}  // namespace tq::output

namespace tq::output {

namespace {

std::string GoCamel(std::string_view s) {
  std::string b;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    auto lower = [](char x) { return x >= 'a' && x <= 'z'; };
    if (c == '_' && i == 0) {
      b.push_back('X');
    } else if (c == '_' && i + 1 < s.size() && lower(s[i + 1])) {
    } else if (c >= '0' && c <= '9') {
      b.push_back(c);
    } else {
      if (lower(c)) c = static_cast<char>(c - 'a' + 'A');
      b.push_back(c);
      while (i + 1 < s.size() && lower(s[i + 1])) b.push_back(s[++i]);
    }
  }
  return b;
}

class GoRecordWriter {
 public:
  explicit GoRecordWriter(std::string* out) : out_(out) {}

  Error Message(const pb::Message& m) {
    const pb::Descriptor* d = m.GetDescriptor();
    const pb::Reflection* r = m.GetReflection();
    out_->push_back('{');
    bool first = true;
    auto key = [&](const std::string& k) {
      if (!first) out_->push_back(',');
      first = false;
      AppendGoString(out_, k, false);
      out_->push_back(':');
    };
    for (int i = 0; i < d->field_count(); ++i) {
      const FD* f = d->field(i);
      const pb::OneofDescriptor* o = f->real_containing_oneof();
      if (o != nullptr) {
        if (o->field(0) != f) continue;
        const FD* set = r->GetOneofFieldDescriptor(m, o);
        if (set == nullptr) continue;
        key(GoCamel(o->name()));
        out_->push_back('{');
        AppendGoString(out_, GoCamel(set->name()), false);
        out_->push_back(':');
        if (Error err = Field(m, set)) return err;
        out_->push_back('}');
        continue;
      }
      if (!FieldEmitted(m, f)) continue;
      key(f->name());
      if (Error err = Field(m, f)) return err;
    }
    out_->push_back('}');
    return nullptr;
  }

 private:
  Error Field(const pb::Message& m, const FD* f) {
    const pb::Reflection* r = m.GetReflection();
    if (f->is_map()) {
      // Go's writer orders map keys by their text.
      std::vector<const pb::Message*> entries = SortedMapEntries(m, f);
      std::stable_sort(entries.begin(), entries.end(),
                       [](const pb::Message* a, const pb::Message* b) {
                         return MapKeyText(*a) < MapKeyText(*b);
                       });
      out_->push_back('{');
      for (size_t i = 0; i < entries.size(); ++i) {
        if (i > 0) out_->push_back(',');
        AppendGoString(out_, MapKeyText(*entries[i]), false);
        out_->push_back(':');
        if (Error err = Value(*entries[i], f->message_type()->map_value(), -1)) return err;
      }
      out_->push_back('}');
      return nullptr;
    }
    if (f->is_repeated()) {
      out_->push_back('[');
      for (int i = 0; i < r->FieldSize(m, f); ++i) {
        if (i > 0) out_->push_back(',');
        if (Error err = Value(m, f, i)) return err;
      }
      out_->push_back(']');
      return nullptr;
    }
    return Value(m, f, -1);
  }

  Error Float(double v, int bits) {
    if (std::isnan(v) || std::isinf(v)) {
      return lib::errors::New("json: unsupported value: " + lib::gofmt::FormatFloat(v, 'g', -1));
    }
    out_->append(EsFloat(v, bits));
    return nullptr;
  }

  Error Value(const pb::Message& m, const FD* f, int i) {
    const pb::Reflection* r = m.GetReflection();
    bool rep = i >= 0;
    switch (f->cpp_type()) {
      case FD::CPPTYPE_INT32:
        out_->append(std::to_string(rep ? r->GetRepeatedInt32(m, f, i) : r->GetInt32(m, f)));
        break;
      case FD::CPPTYPE_INT64:
        out_->append(std::to_string(rep ? r->GetRepeatedInt64(m, f, i) : r->GetInt64(m, f)));
        break;
      case FD::CPPTYPE_UINT32:
        out_->append(std::to_string(rep ? r->GetRepeatedUInt32(m, f, i) : r->GetUInt32(m, f)));
        break;
      case FD::CPPTYPE_UINT64:
        out_->append(std::to_string(rep ? r->GetRepeatedUInt64(m, f, i) : r->GetUInt64(m, f)));
        break;
      case FD::CPPTYPE_FLOAT:
        return Float(rep ? r->GetRepeatedFloat(m, f, i) : r->GetFloat(m, f), 32);
      case FD::CPPTYPE_DOUBLE:
        return Float(rep ? r->GetRepeatedDouble(m, f, i) : r->GetDouble(m, f), 64);
      case FD::CPPTYPE_BOOL:
        out_->append((rep ? r->GetRepeatedBool(m, f, i) : r->GetBool(m, f)) ? "true" : "false");
        break;
      case FD::CPPTYPE_ENUM:
        out_->append(
            std::to_string(rep ? r->GetRepeatedEnumValue(m, f, i) : r->GetEnumValue(m, f)));
        break;
      case FD::CPPTYPE_STRING: {
        std::string s = rep ? r->GetRepeatedString(m, f, i) : r->GetString(m, f);
        AppendGoString(out_, f->type() == FD::TYPE_BYTES ? Base64(s) : s, false);
        break;
      }
      case FD::CPPTYPE_MESSAGE:
        return Message(rep ? r->GetRepeatedMessage(m, f, i) : r->GetMessage(m, f));
    }
    return nullptr;
  }

  std::string* out_;
};

}  // namespace

Error AppendGoRecordJson(std::string* out, const pb::Message& message) {
  GoRecordWriter w(out);
  return w.Message(message);
}

}  // namespace tq::output
