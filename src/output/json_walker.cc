#include "output/json_walker.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "lib/gofmt/number.h"
#include "output/go_json.h"
#include "output/proto_json.h"
#include "schema/pool.h"

namespace tq::output {

namespace pb = google::protobuf;
using FD = pb::FieldDescriptor;
using lib::errors::Error;

bool MirrorFieldEmitted(const pb::Message& m, const FD* f) {
  if (f->cpp_type() == FD::CPPTYPE_ENUM && !f->is_repeated() && !f->has_presence()) return true;
  return FieldEmitted(m, f);
}

Error JsonWalker::Message(const pb::Message& m) { return Fields(m, true); }

bool JsonWalker::Emitted(const pb::Message& m, const FD* f) { return FieldEmitted(m, f); }

Error JsonWalker::Nested(const pb::Message& m, const FD*, Slot, int) { return Message(m); }

void JsonWalker::String(std::string_view s) {
  switch (style_.strings) {
    case JsonStyle::Strings::kGo:
      AppendGoString(out_, s, false);
      return;
    case JsonStyle::Strings::kGoHtml:
      AppendGoString(out_, s, true);
      return;
    case JsonStyle::Strings::kProto:
      AppendProtoString(out_, s);
      return;
  }
}

void JsonWalker::MemberKey(std::string_view key, bool* first) {
  if (!*first) out_->push_back(',');
  *first = false;
  String(key);
  out_->push_back(':');
}

Error JsonWalker::Fields(const pb::Message& m, bool open) {
  const pb::Descriptor* d = m.GetDescriptor();
  if (open) out_->push_back('{');
  bool first = open;
  for (int i = 0; i < d->field_count(); ++i) {
    const FD* f = d->field(i);
    if (!Emitted(m, f)) continue;
    MemberKey(Key(f), &first);
    if (Error err = FieldValue(m, f)) return err;
  }
  if (open) out_->push_back('}');
  return nullptr;
}

Error JsonWalker::FieldValue(const pb::Message& m, const FD* f) {
  if (f->is_map()) {
    std::vector<const pb::Message*> entries = SortedMapEntries(m, f);
    if (style_.map_keys_by_text) {
      std::stable_sort(entries.begin(), entries.end(),
                       [](const pb::Message* a, const pb::Message* b) {
                         return MapKeyText(*a) < MapKeyText(*b);
                       });
    }
    const FD* value_field = f->message_type()->map_value();
    out_->push_back('{');
    bool first = true;
    for (const pb::Message* e : entries) {
      MemberKey(MapKeyText(*e), &first);
      if (Error err = Value(*e, value_field, -1, Slot::kMapValue)) return err;
    }
    out_->push_back('}');
    return nullptr;
  }
  if (f->is_repeated()) {
    const int n = m.GetReflection()->FieldSize(m, f);
    out_->push_back('[');
    for (int i = 0; i < n; ++i) {
      if (i > 0) out_->push_back(',');
      if (Error err = Value(m, f, i, Slot::kElement)) return err;
    }
    out_->push_back(']');
    return nullptr;
  }
  return Value(m, f, -1, Slot::kField);
}

Error JsonWalker::Value(const pb::Message& m, const FD* f, int index, Slot slot) {
  const pb::Reflection* r = m.GetReflection();
  const bool rep = index >= 0;
  auto int64 = [&](const std::string& digits) {
    if (style_.quote_int64) out_->push_back('"');
    out_->append(digits);
    if (style_.quote_int64) out_->push_back('"');
  };
  switch (f->cpp_type()) {
    case FD::CPPTYPE_INT32:
      out_->append(std::to_string(rep ? r->GetRepeatedInt32(m, f, index) : r->GetInt32(m, f)));
      return nullptr;
    case FD::CPPTYPE_UINT32:
      out_->append(std::to_string(rep ? r->GetRepeatedUInt32(m, f, index) : r->GetUInt32(m, f)));
      return nullptr;
    case FD::CPPTYPE_INT64:
      int64(std::to_string(rep ? r->GetRepeatedInt64(m, f, index) : r->GetInt64(m, f)));
      return nullptr;
    case FD::CPPTYPE_UINT64:
      int64(std::to_string(rep ? r->GetRepeatedUInt64(m, f, index) : r->GetUInt64(m, f)));
      return nullptr;
    case FD::CPPTYPE_FLOAT:
      return Float(rep ? r->GetRepeatedFloat(m, f, index) : r->GetFloat(m, f), 32);
    case FD::CPPTYPE_DOUBLE:
      return Float(rep ? r->GetRepeatedDouble(m, f, index) : r->GetDouble(m, f), 64);
    case FD::CPPTYPE_BOOL:
      out_->append((rep ? r->GetRepeatedBool(m, f, index) : r->GetBool(m, f)) ? "true" : "false");
      return nullptr;
    case FD::CPPTYPE_STRING: {
      std::string s = rep ? r->GetRepeatedString(m, f, index) : r->GetString(m, f);
      String(f->type() == FD::TYPE_BYTES ? Base64(s) : s);
      return nullptr;
    }
    case FD::CPPTYPE_ENUM:
      Enum(f, rep ? r->GetRepeatedEnumValue(m, f, index) : r->GetEnumValue(m, f));
      return nullptr;
    case FD::CPPTYPE_MESSAGE:
      return Nested(rep ? r->GetRepeatedMessage(m, f, index) : r->GetMessage(m, f), f, slot,
                    index);
  }
  return nullptr;
}

Error JsonWalker::Float(double v, int bits) {
  if (std::isnan(v) || std::isinf(v)) {
    if (style_.non_finite == JsonStyle::NonFinite::kError) {
      return lib::errors::New("json: unsupported value: " + lib::gofmt::FormatFloat(v, 'g', -1));
    }
    String(std::isnan(v) ? "NaN" : (v > 0 ? "Infinity" : "-Infinity"));
    return nullptr;
  }
  switch (style_.floats) {
    case JsonStyle::Floats::kShortest:
      out_->append(WalkFloat(v, bits, false));
      break;
    case JsonStyle::Floats::kPlain:
      out_->append(WalkFloat(v, bits, true));
      break;
    case JsonStyle::Floats::kEs:
      out_->append(EsFloat(v, bits));
      break;
  }
  return nullptr;
}

void JsonWalker::Enum(const FD* f, int number) {
  if (style_.null_value_as_null && f->enum_type()->full_name() == "google.protobuf.NullValue") {
    out_->append("null");
    return;
  }
  switch (style_.enums) {
    case JsonStyle::Enums::kName:
      if (const pb::EnumValueDescriptor* v = f->enum_type()->FindValueByNumber(number)) {
        String(v->name());
      } else {
        out_->append(std::to_string(number));
      }
      return;
    case JsonStyle::Enums::kSchemaName:
      String(schema::EnumName(f->enum_type(), number));
      return;
    case JsonStyle::Enums::kNumber:
      out_->append(std::to_string(number));
      return;
  }
}

}  // namespace tq::output
