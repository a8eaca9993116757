#include "view/json_writer.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "view/enum_string.h"
#include "view/json_doc.h"
#include "view/unit_bytes.h"
#include "view/value_types.h"

namespace tq::view {
namespace {

namespace pb = google::protobuf;
namespace errors = lib::errors;
using FD = pb::FieldDescriptor;

class Writer {
 public:
  explicit Writer(const Views& views) : views_(views) {}

  errors::Error Message(const pb::Message& msg, const MessageView& view, std::string* out) {
    const pb::Reflection* r = msg.GetReflection();
    out->push_back('{');
    bool first = true;
    auto key = [&](const std::string& k) {
      if (!first) out->push_back(',');
      first = false;
      AppendJsonString(out, k);
      out->push_back(':');
    };
    for (const FieldView& f : view.fields) {
      if (f.json.empty()) continue;
      if (f.is_oneof()) {
        key(f.json);
        out->push_back('{');
        const FD* set = r->GetOneofFieldDescriptor(msg, f.oneof);
        for (const FieldView& m : f.members) {
          if (m.field != set || m.json.empty()) continue;
          AppendJsonString(out, m.json);
          out->push_back(':');
          if (auto err = Single(msg, m, out)) return err;
        }
        out->push_back('}');
        continue;
      }
      const FD* fd = f.field;
      if (fd->is_map() || fd->is_repeated()) {
        int n = r->FieldSize(msg, fd);
        if (n == 0 && f.omit_empty) continue;
        key(f.json);
        if (auto err = fd->is_map() ? Map(msg, f, out) : List(msg, f, out)) return err;
        continue;
      }
      bool present = fd->has_presence() ? r->HasField(msg, fd) : !IsZero(msg, fd);
      if (fd->message_type() != nullptr || fd->has_presence()) {
        if (!present) {
          if (f.omit_empty) continue;
          key(f.json);
          out->append("null");
          continue;
        }
      } else if (!present && f.omit_empty && fd->enum_type() == nullptr) {
        // Enums always have a holder; other zero scalars are empty.
        continue;
      }
      key(f.json);
      if (auto err = Single(msg, f, out)) return err;
    }
    out->push_back('}');
    return nullptr;
  }

 private:
  static bool IsZero(const pb::Message& msg, const FD* fd) {
    const pb::Reflection* r = msg.GetReflection();
    switch (fd->cpp_type()) {
      case FD::CPPTYPE_INT32:
        return r->GetInt32(msg, fd) == 0;
      case FD::CPPTYPE_INT64:
        return r->GetInt64(msg, fd) == 0;
      case FD::CPPTYPE_UINT32:
        return r->GetUInt32(msg, fd) == 0;
      case FD::CPPTYPE_UINT64:
        return r->GetUInt64(msg, fd) == 0;
      case FD::CPPTYPE_FLOAT:
        return r->GetFloat(msg, fd) == 0;
      case FD::CPPTYPE_DOUBLE:
        return r->GetDouble(msg, fd) == 0;
      case FD::CPPTYPE_BOOL:
        return !r->GetBool(msg, fd);
      case FD::CPPTYPE_ENUM:
        return r->GetEnumValue(msg, fd) == 0;
      case FD::CPPTYPE_STRING:
        return r->GetString(msg, fd).empty();
      case FD::CPPTYPE_MESSAGE:
        return !r->HasField(msg, fd);
    }
    return false;
  }

  errors::Error Single(const pb::Message& msg, const FieldView& f, std::string* out) {
    return Value(msg, f.field, -1, f, out);
  }

  errors::Error List(const pb::Message& msg, const FieldView& f, std::string* out) {
    out->push_back('[');
    int n = msg.GetReflection()->FieldSize(msg, f.field);
    for (int i = 0; i < n; ++i) {
      if (i > 0) out->push_back(',');
      if (auto err = Value(msg, f.field, i, f, out)) return err;
    }
    out->push_back(']');
    return nullptr;
  }

  errors::Error Map(const pb::Message& msg, const FieldView& f, std::string* out) {
    const pb::Reflection* r = msg.GetReflection();
    const FD* key_fd = f.field->message_type()->map_key();
    const FD* value_fd = f.field->message_type()->map_value();
    std::vector<std::pair<std::string, const pb::Message*>> entries;
    for (int i = 0; i < r->FieldSize(msg, f.field); ++i) {
      const pb::Message& e = r->GetRepeatedMessage(msg, f.field, i);
      entries.emplace_back(KeyText(e, key_fd), &e);
    }
    // Later entries of the same key win, as in a parsed map.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    out->push_back('{');
    bool first = true;
    for (size_t i = 0; i < entries.size(); ++i) {
      if (i + 1 < entries.size() && entries[i + 1].first == entries[i].first) continue;
      if (!first) out->push_back(',');
      first = false;
      if (!AppendJsonString(out, entries[i].first)) return InvalidUtf8(entries[i].first);
      out->push_back(':');
      FieldView value_view = f;
      value_view.field = value_fd;
      if (auto err = Value(*entries[i].second, value_fd, -1, value_view, out)) return err;
    }
    out->push_back('}');
    return nullptr;
  }

  static std::string KeyText(const pb::Message& e, const FD* fd) {
    const pb::Reflection* r = e.GetReflection();
    switch (fd->cpp_type()) {
      case FD::CPPTYPE_INT32:
        return std::to_string(r->GetInt32(e, fd));
      case FD::CPPTYPE_INT64:
        return std::to_string(r->GetInt64(e, fd));
      case FD::CPPTYPE_UINT32:
        return std::to_string(r->GetUInt32(e, fd));
      case FD::CPPTYPE_UINT64:
        return std::to_string(r->GetUInt64(e, fd));
      case FD::CPPTYPE_BOOL:
        return r->GetBool(e, fd) ? "true" : "false";
      default:
        return r->GetString(e, fd);
    }
  }

  static errors::Error InvalidUtf8(const std::string& s) {
    return errors::Errorf("json: invalid UTF-8 in string: %q", s);
  }

  // One value of field `fd` of `msg` (element `index` of a repeated field, or
  // the singular value for index -1).
  errors::Error Value(const pb::Message& msg, const FD* fd, int index, const FieldView& f,
                      std::string* out) {
    const pb::Reflection* r = msg.GetReflection();
    bool rep = index >= 0;
    if (f.unit_bytes && !rep && fd->cpp_type() == FD::CPPTYPE_INT64) {
      auto s = UnitBytes::FromProto(r->GetInt64(msg, fd)).MarshalJson();
      if (!s.ok()) return s.error();
      out->append(*s);
      return nullptr;
    }
    std::string scalar;
    switch (fd->cpp_type()) {
      case FD::CPPTYPE_INT32:
        scalar = std::to_string(rep ? r->GetRepeatedInt32(msg, fd, index) : r->GetInt32(msg, fd));
        break;
      case FD::CPPTYPE_INT64:
        scalar = std::to_string(rep ? r->GetRepeatedInt64(msg, fd, index) : r->GetInt64(msg, fd));
        break;
      case FD::CPPTYPE_UINT32:
        scalar = std::to_string(rep ? r->GetRepeatedUInt32(msg, fd, index) : r->GetUInt32(msg, fd));
        break;
      case FD::CPPTYPE_UINT64:
        scalar = std::to_string(rep ? r->GetRepeatedUInt64(msg, fd, index) : r->GetUInt64(msg, fd));
        break;
      case FD::CPPTYPE_FLOAT:
      case FD::CPPTYPE_DOUBLE: {
        bool is32 = fd->cpp_type() == FD::CPPTYPE_FLOAT;
        double v = is32 ? (rep ? r->GetRepeatedFloat(msg, fd, index) : r->GetFloat(msg, fd))
                        : (rep ? r->GetRepeatedDouble(msg, fd, index) : r->GetDouble(msg, fd));
        auto s = JsonFloat(v, is32 ? 32 : 64);
        if (!s.ok()) return s.error();
        scalar = *s;
        break;
      }
      case FD::CPPTYPE_BOOL:
        scalar =
            (rep ? r->GetRepeatedBool(msg, fd, index) : r->GetBool(msg, fd)) ? "true" : "false";
        break;
      case FD::CPPTYPE_ENUM:
        out->append(EnumJson(fd->enum_type(), rep ? r->GetRepeatedEnumValue(msg, fd, index)
                                                  : r->GetEnumValue(msg, fd)));
        return nullptr;
      case FD::CPPTYPE_STRING: {
        std::string s = rep ? r->GetRepeatedString(msg, fd, index) : r->GetString(msg, fd);
        if (fd->type() == FD::TYPE_BYTES) {
          AppendJsonString(out, Base64Encode(s));
          return nullptr;
        }
        if (!AppendJsonString(out, s)) return InvalidUtf8(s);
        return nullptr;
      }
      case FD::CPPTYPE_MESSAGE: {
        const pb::Message& m = rep ? r->GetRepeatedMessage(msg, fd, index) : r->GetMessage(msg, fd);
        ValueType t = ValueTypeOf(fd->message_type());
        if (t != ValueType::kNone) {
          auto s = MarshalValue(&m);
          if (!s.ok()) {
            return errors::Errorf("json: error calling MarshalJSON for type *clitypes.%s: %w",
                                  ValueTypeName(t), s.error());
          }
          out->append(*s);
          return nullptr;
        }
        return Message(m, views_.Of(fd->message_type(), f.variant), out);
      }
    }
    if (f.json_string) {
      AppendJsonString(out, scalar);
    } else {
      out->append(scalar);
    }
    return nullptr;
  }

  const Views& views_;
};

}  // namespace

errors::Result<std::string> WriteJson(const pb::Message& msg, const MessageView& view,
                                      const Views& views) {
  if (view.descriptor != msg.GetDescriptor()) {
    return errors::Errorf("internal: view of %s used for %s", view.descriptor->full_name(),
                          msg.GetDescriptor()->full_name());
  }
  std::string out;
  if (auto err = Writer(views).Message(msg, view, &out)) return err;
  return out;
}

errors::Result<std::string> WriteJson(const pb::Message& msg, const Views& views) {
  return WriteJson(msg, views.Of(msg.GetDescriptor()), views);
}

}  // namespace tq::view
