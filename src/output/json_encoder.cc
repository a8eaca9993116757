#include "output/json_encoder.h"

#include <chrono>
#include <cmath>

#include "lib/gofmt/duration.h"
#include "lib/gofmt/number.h"
#include "lib/gofmt/quote.h"
#include "lib/gofmt/time_format.h"
#include "lib/gofmt/utf8.h"
#include "output/go_json.h"
#include "output/json_walker.h"
#include "output/proto_json.h"

namespace tq::output {

namespace pb = google::protobuf;
using FD = pb::FieldDescriptor;
using lib::errors::Error;
using lib::errors::Errorf;

namespace {

bool IsWrapper(const pb::Descriptor* d) {
  return d->file()->name() == "google/protobuf/wrappers.proto";
}

// The value form of a well-known message in a view-backed result; false when
// the type has none.
bool AppendValueForm(std::string* out, const pb::Message& m, Error* err) {
  const pb::Descriptor* d = m.GetDescriptor();
  const pb::Reflection* r = m.GetReflection();
  const std::string& name = d->full_name();
  if (name == "google.protobuf.Timestamp") {
    int64_t s = r->GetInt64(m, d->FindFieldByName("seconds"));
    lib::gofmt::WallTime t{std::chrono::seconds(s)};
    AppendGoString(out, lib::gofmt::FormatTime(lib::gofmt::InUtc(t), lib::gofmt::kRfc3339), true);
    return true;
  }
  if (name == "google.protobuf.Duration") {
    int64_t s = r->GetInt64(m, d->FindFieldByName("seconds"));
    int32_t n = r->GetInt32(m, d->FindFieldByName("nanos"));
    std::chrono::nanoseconds span = std::chrono::seconds(s) + std::chrono::nanoseconds(n);
    AppendGoString(out, lib::gofmt::DurationString(span), true);
    return true;
  }
  if (name == "google.type.TimeOfDay") {
    char buf[32];
    snprintf(buf, sizeof buf, "%02d:%02d:%02d", r->GetInt32(m, d->FindFieldByName("hours")),
             r->GetInt32(m, d->FindFieldByName("minutes")),
             r->GetInt32(m, d->FindFieldByName("seconds")));
    AppendGoString(out, buf, true);
    return true;
  }
  if (name == "google.protobuf.Empty") {
    out->append("null");
    return true;
  }
  if (IsWrapper(d)) {
    const FD* f = d->FindFieldByName("value");
    switch (f->cpp_type()) {
      case FD::CPPTYPE_INT32:
        out->append(std::to_string(r->GetInt32(m, f)));
        break;
      case FD::CPPTYPE_UINT32:
        out->append(std::to_string(r->GetUInt32(m, f)));
        break;
      case FD::CPPTYPE_INT64:
        out->append(std::to_string(r->GetInt64(m, f)));
        break;
      case FD::CPPTYPE_UINT64:
        out->append(std::to_string(r->GetUInt64(m, f)));
        break;
      case FD::CPPTYPE_FLOAT:
        out->append(EsFloat(r->GetFloat(m, f), 32));
        break;
      case FD::CPPTYPE_DOUBLE:
        out->append(EsFloat(r->GetDouble(m, f), 64));
        break;
      case FD::CPPTYPE_BOOL:
        out->append(r->GetBool(m, f) ? "true" : "false");
        break;
      default: {
        std::string s = r->GetString(m, f);
        AppendGoString(out, f->type() == FD::TYPE_BYTES ? Base64(s) : s, true);
      }
    }
    return true;
  }
  if (name == "google.protobuf.Struct" || name == "google.protobuf.Value" ||
      name == "google.protobuf.ListValue" || name == "google.protobuf.Any" ||
      name == "google.rpc.Status") {
    std::string json;
    *err = AppendProtoJson(&json, m, {});
    out->append(EscapeHtml(json));
    return true;
  }
  return false;
}

// The proto-aware JSON of a result's messages: in a view-backed result,
// well-known fields (not map values) take their value forms.
class ResultWalker final : public JsonWalker {
 public:
  ResultWalker(std::string* out, const JSONEncoder& enc, bool view)
      : JsonWalker(out, Style(enc)), view_(view) {}

  Error Message(const pb::Message& m) override {
    if (m.GetDescriptor()->full_name() == "google.protobuf.Any") {
      std::string json;
      if (Error err = AppendProtoJson(&json, m, {})) return Errorf("marshal Any: %w", err);
      out_->append(json);
      return nullptr;
    }
    return Fields(m, true);
  }

 private:
  static JsonStyle Style(const JSONEncoder& enc) {
    return JsonStyle{
        .strings = JsonStyle::Strings::kGoHtml,
        .quote_int64 = enc.quote_int64,
        .floats = enc.fixed_float ? JsonStyle::Floats::kPlain : JsonStyle::Floats::kShortest};
  }

  Error Nested(const pb::Message& m, const FD* f, Slot slot, int index) override {
    switch (slot) {
      case Slot::kMapValue:
        return Message(m);
      case Slot::kElement:
        if (Error err = Form(m)) {
          return Errorf("marshal list element %d of %s: %w", index, f->full_name(), err);
        }
        return nullptr;
      case Slot::kField: {
        Error err = Form(m);
        if (err && view_) return Errorf("%s: %w", f->full_name(), err);
        return err;
      }
    }
    return nullptr;
  }

  bool Emitted(const pb::Message& m, const FD* f) override {
    return view_ ? MirrorFieldEmitted(m, f) : FieldEmitted(m, f);
  }

  Error Form(const pb::Message& m) {
    if (view_) {
      Error err;
      if (AppendValueForm(out_, m, &err)) return err;
    }
    return Message(m);
  }

  bool view_;
};

Error WalkMessage(std::string* out, const pb::Message* m, const JSONEncoder& enc, bool view) {
  if (m == nullptr) {
    out->append("{}");
    return nullptr;
  }
  ResultWalker w(out, enc, view);
  return w.Message(*m);
}

Error AppendFallback(std::string* out, const Result& value) {
  switch (value.kind()) {
    case Result::Kind::kNone:
      out->append("null");
      return nullptr;
    case Result::Kind::kText:
      if (!lib::gofmt::ValidUtf8(value.text())) {
        return lib::errors::New("json: invalid UTF-8 in string: " +
                                lib::gofmt::Quote(value.text()));
      }
      AppendGoString(out, value.text(), false);
      return nullptr;
    case Result::Kind::kTextList: {
      out->push_back('[');
      for (size_t i = 0; i < value.texts().size(); ++i) {
        if (i > 0) out->push_back(',');
        AppendGoString(out, value.texts()[i], false);
      }
      out->push_back(']');
      return nullptr;
    }
    case Result::Kind::kBytes:
      AppendGoString(out, Base64(value.text()), false);
      return nullptr;
    case Result::Kind::kInt:
      out->append(std::to_string(value.int_value()));
      return nullptr;
    case Result::Kind::kUint:
      out->append(std::to_string(value.uint_value()));
      return nullptr;
    case Result::Kind::kFloat: {
      double v = value.float_value();
      if (std::isnan(v) || std::isinf(v)) {
        return lib::errors::New("json: unsupported value: " + lib::gofmt::FormatFloat(v, 'g', -1));
      }
      out->append(EsFloat(v, 64));
      return nullptr;
    }
    case Result::Kind::kBool:
      out->append(value.bool_value() ? "true" : "false");
      return nullptr;
    case Result::Kind::kGeneric:
      AppendGenericJson(out, value.generic());
      return nullptr;
    case Result::Kind::kCustom: {
      const auto* own = value.As<JsonMarshaler>();
      if (own == nullptr) {
        return lib::errors::New("json: unsupported type: " + value.TypeName());
      }
      auto json = own->MarshalJSON();
      if (!json.ok()) {
        return Errorf("json: error calling MarshalJSON for type %s: %w", value.TypeName(),
                      json.error());
      }
      auto compact = CompactJson(*json);
      if (!compact.ok()) {
        return Errorf("json: error calling MarshalJSON for type %s: %w", value.TypeName(),
                      compact.error());
      }
      out->append(*compact);
      return nullptr;
    }
    case Result::Kind::kMessage:
    case Result::Kind::kMessageList: {
      // Messages reach the fall-back writer only inside a list led by a null
      // element: written as the generated records they stand for.
      out->push_back('[');
      for (size_t i = 0; i < value.messages().size(); ++i) {
        if (i > 0) out->push_back(',');
        const MessagePtr& m = value.messages()[i];
        if (m == nullptr) {
          out->append("null");
        } else if (Error err = AppendGoRecordJson(out, *m)) {
          return err;
        }
      }
      out->push_back(']');
      return nullptr;
    }
  }
  return nullptr;
}

}  // namespace

lib::errors::Result<std::string> CompactJson(std::string_view json) {
  nlohmann::json parsed;
  try {
    parsed = nlohmann::json::parse(json);
  } catch (const nlohmann::json::exception& e) {
    return lib::errors::New(e.what());
  }
  // Strip insignificant blanks without touching string contents.
  std::string out;
  bool in_string = false;
  for (size_t i = 0; i < json.size(); ++i) {
    char c = json[i];
    if (in_string) {
      out.push_back(c);
      if (c == '\\') {
        out.push_back(json[++i]);
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
      out.push_back(c);
    } else if (c != ' ' && c != '\n' && c != '\t' && c != '\r') {
      out.push_back(c);
    }
  }
  return out;
}

lib::errors::Result<std::string> JSONEncoder::EncodeRaw(const Result& value) const {
  std::string out;
  bool view = value.view() == View::kView;
  if (value.kind() == Result::Kind::kMessageList) {
    const auto& items = value.messages();
    if (items.empty()) return std::string("[]");
    if (items.front() == nullptr) {
      if (Error err = AppendFallback(&out, value)) return err;
      return out;
    }
    out.push_back('[');
    for (size_t i = 0; i < items.size(); ++i) {
      if (i > 0) out.push_back(',');
      if (Error err = WalkMessage(&out, items[i].get(), *this, view)) {
        return Errorf("marshal slice element %d: %w", i, err);
      }
    }
    out.push_back(']');
    return out;
  }
  if (value.kind() == Result::Kind::kMessage) {
    if (Error err = WalkMessage(&out, value.message().get(), *this, view)) {
      return Errorf("proto-aware marshal: %w", err);
    }
    return out;
  }
  if (value.kind() == Result::Kind::kTextList && value.texts().empty()) return std::string("[]");
  if (value.kind() == Result::Kind::kBytes && value.text().empty()) return std::string("[]");
  if (Error err = AppendFallback(&out, value)) return err;
  return out;
}

lib::errors::Result<std::string> JSONEncoder::Encode(const Result& value) const {
  auto raw = EncodeRaw(value);
  if (!raw.ok()) return raw.error();
  std::string out;
  if (Error err = IndentJson(*raw, &out)) return Errorf("indent json: %w", err);
  return out;
}

JSONEncoder NewJSONEncoder() { return JSONEncoder{.quote_int64 = true, .fixed_float = false}; }

JSONEncoder NewYAMLSourceJSONEncoder() {
  return JSONEncoder{.quote_int64 = false, .fixed_float = true};
}

lib::errors::Result<nlohmann::json> MarshalToJSONValue(const Result& value) {
  auto raw = NewJSONEncoder().EncodeRaw(value);
  if (!raw.ok()) return raw.error();
  try {
    return nlohmann::json::parse(*raw);
  } catch (const nlohmann::json::exception& e) {
    return Errorf("unmarshal proto-aware json: %w", lib::errors::New(e.what()));
  }
}

namespace {

// A view-backed message as its own record: the overlay's order and keys.
class RecordWriter final : public JsonWalker {
 public:
  RecordWriter(std::string* out, const MessageOverlay& overlay)
      : JsonWalker(out, JsonStyle{.strings = JsonStyle::Strings::kGoHtml,
                                  .floats = JsonStyle::Floats::kEs,
                                  .enums = JsonStyle::Enums::kSchemaName}),
        overlay_(overlay) {}

  Error Message(const pb::Message& m) override {
    Error err;
    if (AppendValueForm(out_, m, &err)) return err;
    const pb::Reflection* r = m.GetReflection();
    out_->push_back('{');
    bool first = true;
    for (const MessageOverlay::Entry& e : overlay_.Entries(m.GetDescriptor())) {
      if (e.oneof != nullptr) {
        const FD* set = r->GetOneofFieldDescriptor(m, e.oneof);
        std::string oneof_key = overlay_.OneofKey(e.oneof);
        // The group is a record held by value: written even when no member is set.
        if (oneof_key.empty()) continue;
        MemberKey(oneof_key, &first);
        out_->push_back('{');
        std::string member_key = set == nullptr ? std::string() : overlay_.JsonKey(set);
        if (!member_key.empty()) {
          bool member_first = true;
          MemberKey(member_key, &member_first);
          if (Error err = FieldValue(m, set)) return err;
        }
        out_->push_back('}');
        continue;
      }
      const FD* f = e.field;
      std::string json_key = overlay_.JsonKey(f);
      if (json_key.empty()) continue;
      if (!overlay_.AlwaysWritten(f) && IsEmpty(m, f)) continue;
      MemberKey(json_key, &first);
      if (f->cpp_type() == FD::CPPTYPE_MESSAGE && !f->is_repeated() && !r->HasField(m, f)) {
        out_->append("null");  // a nil pointer written because it is always written
        continue;
      }
      if (Error err = FieldValue(m, f)) return err;
    }
    out_->push_back('}');
    return nullptr;
  }

 private:
  // Go's omitempty: zero numbers, false, empty texts, lists and maps, nil records.
  static bool IsEmpty(const pb::Message& m, const FD* f) {
    const pb::Reflection* r = m.GetReflection();
    if (f->is_repeated()) return r->FieldSize(m, f) == 0;
    return !r->HasField(m, f);
  }

  const MessageOverlay& overlay_;
};

}  // namespace

Error AppendViewRecordJson(std::string* out, const pb::Message& message,
                           const MessageOverlay& overlay) {
  RecordWriter w(out, overlay);
  return w.Message(message);
}

}  // namespace tq::output
