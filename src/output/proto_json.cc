#include "output/proto_json.h"

#include <algorithm>
#include <chrono>

#include "lib/gofmt/time_format.h"
#include "output/go_json.h"
#include "output/json_walker.h"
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

// The protobuf JSON mapping: well-known types in their mapped forms.
class ProtoWriter final : public JsonWalker {
 public:
  ProtoWriter(std::string* out, const ProtoJsonOptions& options)
      : JsonWalker(out, JsonStyle{.strings = JsonStyle::Strings::kProto,
                                  .quote_int64 = true,
                                  .floats = JsonStyle::Floats::kEs,
                                  .enums = JsonStyle::Enums::kName,
                                  .null_value_as_null = true}),
        options_(options) {}

  Error Message(const pb::Message& m) override {
    const pb::Descriptor* d = m.GetDescriptor();
    const std::string& name = d->full_name();
    const pb::Reflection* r = m.GetReflection();
    if (name == "google.protobuf.Any") return Any(m);
    if (name == "google.protobuf.Timestamp") {
      int64_t s = r->GetInt64(m, d->FindFieldByName("seconds"));
      int32_t n = r->GetInt32(m, d->FindFieldByName("nanos"));
      String(ProtoTimestampText(s, n));
      return nullptr;
    }
    if (name == "google.protobuf.Duration") {
      int64_t s = r->GetInt64(m, d->FindFieldByName("seconds"));
      int32_t n = r->GetInt32(m, d->FindFieldByName("nanos"));
      String(ProtoDurationText(s, n));
      return nullptr;
    }
    if (name == "google.protobuf.FieldMask") {
      const FD* f = d->FindFieldByName("paths");
      std::string joined;
      for (int i = 0; i < r->FieldSize(m, f); ++i) {
        if (i > 0) joined += ",";
        joined += LowerCamel(r->GetRepeatedString(m, f, i));
      }
      String(joined);
      return nullptr;
    }
    if (name == "google.protobuf.Struct") return FieldValue(m, d->FindFieldByName("fields"));
    if (name == "google.protobuf.ListValue") return FieldValue(m, d->FindFieldByName("values"));
    if (name == "google.protobuf.Value") {
      const FD* f = r->GetOneofFieldDescriptor(m, d->FindOneofByName("kind"));
      if (f == nullptr) {
        out_->append("null");
        return nullptr;
      }
      return Value(m, f, -1, Slot::kField);
    }
    if (d->file()->name() == "google/protobuf/wrappers.proto") {
      return Value(m, d->FindFieldByName("value"), -1, Slot::kField);
    }
    return Fields(m, true);
  }

 private:
  std::string Key(const FD* f) override { return options_.json_names ? f->json_name() : f->name(); }

  Error Any(const pb::Message& m) {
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
    String("@type");
    out_->push_back(':');
    String(url);
    const pb::Descriptor* id = inner->GetDescriptor();
    // Well-known types (Empty among them: "{}") keep their mapped form under "value".
    bool wkt = id->file()->package() == "google.protobuf";
    if (wkt) {
      out_->append(",\"value\":");
      if (Error err = Message(*inner)) return err;
    } else {
      if (Error err = Fields(*inner, false)) return err;
    }
    out_->push_back('}');
    return nullptr;
  }

  const ProtoJsonOptions& options_;
};

}  // namespace

Error AppendProtoJson(std::string* out, const pb::Message& message,
                      const ProtoJsonOptions& options) {
  ProtoWriter w(out, options);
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

// A message as Go's standard writer writes the generated record.
class GoRecordWriter final : public JsonWalker {
 public:
  explicit GoRecordWriter(std::string* out)
      : JsonWalker(out, JsonStyle{.strings = JsonStyle::Strings::kGo,
                                  .floats = JsonStyle::Floats::kEs,
                                  .non_finite = JsonStyle::NonFinite::kError,
                                  .enums = JsonStyle::Enums::kNumber,
                                  .map_keys_by_text = true}) {}

  Error Message(const pb::Message& m) override {
    const pb::Descriptor* d = m.GetDescriptor();
    const pb::Reflection* r = m.GetReflection();
    out_->push_back('{');
    bool first = true;
    for (int i = 0; i < d->field_count(); ++i) {
      const FD* f = d->field(i);
      const pb::OneofDescriptor* o = f->real_containing_oneof();
      if (o != nullptr) {
        if (o->field(0) != f) continue;
        const FD* set = r->GetOneofFieldDescriptor(m, o);
        if (set == nullptr) continue;
        MemberKey(GoCamel(o->name()), &first);
        out_->push_back('{');
        bool member_first = true;
        MemberKey(GoCamel(set->name()), &member_first);
        if (Error err = FieldValue(m, set)) return err;
        out_->push_back('}');
        continue;
      }
      if (!FieldEmitted(m, f)) continue;
      MemberKey(f->name(), &first);
      if (Error err = FieldValue(m, f)) return err;
    }
    out_->push_back('}');
    return nullptr;
  }
};

}  // namespace

Error AppendGoRecordJson(std::string* out, const pb::Message& message) {
  GoRecordWriter w(out);
  return w.Message(message);
}

}  // namespace tq::output
