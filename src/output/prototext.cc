#include "output/prototext.h"

#include <cmath>
#include <cstdio>

#include "lib/gofmt/number.h"
#include "lib/gofmt/utf8.h"
#include "output/proto_json.h"
#include "schema/pool.h"

namespace tq::output {

namespace pb = google::protobuf;
using FD = pb::FieldDescriptor;

namespace {

void Quote(std::string* out, std::string_view s) {
  out->push_back('"');
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 0x80) {
      auto r = lib::gofmt::DecodeRune(s.substr(i));
      if (r.rune == 0xFFFD && r.width <= 1) {
        char buf[8];
        snprintf(buf, sizeof buf, "\\x%02x", c);
        out->append(buf);
        ++i;
      } else {
        out->append(s.substr(i, r.width));
        i += r.width;
      }
      continue;
    }
    switch (c) {
      case '"':
        out->append("\\\"");
        break;
      case '\\':
        out->append("\\\\");
        break;
      case '\n':
        out->append("\\n");
        break;
      case '\r':
        out->append("\\r");
        break;
      case '\t':
        out->append("\\t");
        break;
      default:
        if (c < 0x20 || c == 0x7f) {
          char buf[8];
          snprintf(buf, sizeof buf, "\\x%02x", c);
          out->append(buf);
        } else {
          out->push_back(static_cast<char>(c));
        }
    }
    ++i;
  }
  out->push_back('"');
}

std::string Float(double v, int bits) {
  if (std::isnan(v)) return "nan";
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  return lib::gofmt::FormatFloat(v, 'g', -1, bits);
}

void Message(std::string* out, const pb::Message& m);

void Value(std::string* out, const pb::Message& m, const FD* f, int i) {
  const pb::Reflection* r = m.GetReflection();
  bool rep = i >= 0;
  switch (f->cpp_type()) {
    case FD::CPPTYPE_INT32:
      out->append(std::to_string(rep ? r->GetRepeatedInt32(m, f, i) : r->GetInt32(m, f)));
      break;
    case FD::CPPTYPE_INT64:
      out->append(std::to_string(rep ? r->GetRepeatedInt64(m, f, i) : r->GetInt64(m, f)));
      break;
    case FD::CPPTYPE_UINT32:
      out->append(std::to_string(rep ? r->GetRepeatedUInt32(m, f, i) : r->GetUInt32(m, f)));
      break;
    case FD::CPPTYPE_UINT64:
      out->append(std::to_string(rep ? r->GetRepeatedUInt64(m, f, i) : r->GetUInt64(m, f)));
      break;
    case FD::CPPTYPE_FLOAT:
      out->append(Float(rep ? r->GetRepeatedFloat(m, f, i) : r->GetFloat(m, f), 32));
      break;
    case FD::CPPTYPE_DOUBLE:
      out->append(Float(rep ? r->GetRepeatedDouble(m, f, i) : r->GetDouble(m, f), 64));
      break;
    case FD::CPPTYPE_BOOL:
      out->append((rep ? r->GetRepeatedBool(m, f, i) : r->GetBool(m, f)) ? "true" : "false");
      break;
    case FD::CPPTYPE_STRING:
      Quote(out, rep ? r->GetRepeatedString(m, f, i) : r->GetString(m, f));
      break;
    case FD::CPPTYPE_ENUM:
      out->append(schema::EnumName(f->enum_type(),
                                   rep ? r->GetRepeatedEnumValue(m, f, i) : r->GetEnumValue(m, f)));
      break;
    case FD::CPPTYPE_MESSAGE:
      out->push_back('{');
      Message(out, rep ? r->GetRepeatedMessage(m, f, i) : r->GetMessage(m, f));
      out->push_back('}');
      break;
  }
}

void Message(std::string* out, const pb::Message& m) {
  const pb::Descriptor* d = m.GetDescriptor();
  const pb::Reflection* r = m.GetReflection();
  bool first = true;
  auto sep = [&]() {
    if (!first) out->push_back(' ');
    first = false;
  };
  if (d->full_name() == "google.protobuf.Any") {
    std::string url = r->GetString(m, d->FindFieldByName("type_url"));
    std::string value = r->GetString(m, d->FindFieldByName("value"));
    if (auto inner = schema::UnpackAny(url, value)) {
      out->append("[" + url + "]:{");
      Message(out, *inner);
      out->push_back('}');
      return;
    }
  }
  for (int k = 0; k < d->field_count(); ++k) {
    const FD* f = d->field(k);
    if (!FieldEmitted(m, f)) continue;
    if (f->is_map()) {
      for (const pb::Message* e : SortedMapEntries(m, f)) {
        sep();
        out->append(f->name() + ":{key:");
        Value(out, *e, e->GetDescriptor()->map_key(), -1);
        out->append(" value:");
        Value(out, *e, e->GetDescriptor()->map_value(), -1);
        out->push_back('}');
      }
    } else if (f->is_repeated()) {
      for (int i = 0; i < r->FieldSize(m, f); ++i) {
        sep();
        out->append(f->name() + ":");
        Value(out, m, f, i);
      }
    } else {
      sep();
      out->append(f->name() + ":");
      Value(out, m, f, -1);
    }
  }
}

}  // namespace

std::string CompactText(const pb::Message& message) {
  std::string out;
  Message(&out, message);
  return out;
}

}  // namespace tq::output
