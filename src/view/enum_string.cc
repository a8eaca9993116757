#include "view/enum_string.h"

#include "lib/gofmt/utf8.h"
#include "schema/pool.h"
#include "view/json_doc.h"

namespace tq::view {
namespace {

namespace pb = google::protobuf;
namespace errors = lib::errors;
namespace gofmt = lib::gofmt;

// Upper case by Unicode rules as far as enum names can tell: ASCII letters,
// and the two non-ASCII letters whose upper case is ASCII.
std::string Upper(std::string_view s) {
  std::string out;
  size_t i = 0;
  while (i < s.size()) {
    gofmt::DecodedRune r = gofmt::DecodeRune(s.substr(i));
    if (r.rune == 0x0131) {
      out.push_back('I');
    } else if (r.rune == 0x017F) {
      out.push_back('S');
    } else if (r.width == 1 && s[i] >= 'a' && s[i] <= 'z') {
      out.push_back(static_cast<char>(s[i] - 'a' + 'A'));
    } else {
      out.append(s.substr(i, r.width));
    }
    i += r.width;
  }
  return out;
}

}  // namespace

std::string EnumJson(const pb::EnumDescriptor* type, int number) {
  const pb::EnumValueDescriptor* v = type->FindValueByNumber(number);
  if (v == nullptr) return std::to_string(number);
  std::string out;
  AppendJsonString(&out, v->name());
  return out;
}

std::string EnumText(const pb::EnumDescriptor* type, int number) {
  return schema::EnumName(type, number);
}

errors::Result<std::optional<int>> ParseEnumJson(const pb::EnumDescriptor* type,
                                                 std::string_view raw) {
  if (raw == "null") return std::optional<int>();
  auto v = ParseJson(raw);
  if (!v.ok()) {
    return errors::Errorf("enumwrap: expected string or number, got %s: %w", raw, v.error());
  }
  if (v->kind != JsonValue::Kind::kString) {
    int64_t n;
    std::string desc;
    if (!JsonToInt(*v, 32, &n, &desc)) {
      return errors::Errorf("enumwrap: expected string or number, got %s: %w", raw,
                            GoValueTypeError(desc, "int32"));
    }
    return std::optional<int>(static_cast<int>(n));
  }
  std::string upper = Upper(v->text);
  if (const pb::EnumValueDescriptor* e = type->FindValueByName(upper)) {
    return std::optional<int>(e->number());
  }
  size_t dot = upper.rfind('.');
  if (dot != std::string::npos && dot + 1 < upper.size()) {
    if (const pb::EnumValueDescriptor* e = type->FindValueByName(Upper(upper.substr(dot + 1)))) {
      return std::optional<int>(e->number());
    }
  }
  return errors::Errorf("enumwrap: unknown enum name %q for %s", v->text, type->full_name());
}

std::string EnumExample(const pb::EnumDescriptor* type) {
  for (int i = 0; i < type->value_count(); ++i) {
    std::string upper = Upper(type->value(i)->name());
    if (upper.find("UNSPECIFIED") == std::string::npos &&
        upper.find("UNKNOWN") == std::string::npos &&
        upper.find("UNDEFINED") == std::string::npos) {
      return type->value(i)->name();
    }
  }
  return type->value_count() > 0 ? type->value(0)->name() : "";
}

std::string EnumExampleVariants(const pb::EnumDescriptor* type) {
  std::string out;
  for (int i = 0; i < type->value_count(); ++i) {
    if (i > 0) out += " | ";
    out += type->value(i)->name();
  }
  return out;
}

}  // namespace tq::view
