#include "flags/field_tree.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <tuple>

#include "flags/help_text.h"
#include "view/unit_bytes.h"
#include "view/value_types.h"

namespace tq::flags {
namespace {

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;

std::string EnumText(const google::protobuf::EnumDescriptor* e) {
  std::vector<std::string> names;
  for (int i = 0; i < e->value_count(); ++i) {
    std::string upper = e->value(i)->name();
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper.find("UNSPECIFIED") != std::string::npos ||
        upper.find("UNKNOWN") != std::string::npos)
      continue;
    names.push_back(e->value(i)->name());
  }
  std::sort(names.begin(), names.end());
  std::string out = "enum<";
  for (size_t i = 0; i < names.size(); ++i) out += (i ? "|" : "") + names[i];
  return out + ">";
}

std::string ScalarText(const FieldDescriptor* f) {
  switch (f->cpp_type()) {
    case FieldDescriptor::CPPTYPE_BOOL:
      return "boolean";
    case FieldDescriptor::CPPTYPE_INT32:
    case FieldDescriptor::CPPTYPE_INT64:
      return "integer";
    case FieldDescriptor::CPPTYPE_UINT32:
    case FieldDescriptor::CPPTYPE_UINT64:
      return "uint";
    case FieldDescriptor::CPPTYPE_FLOAT:
      return "float32";
    case FieldDescriptor::CPPTYPE_DOUBLE:
      return "float64";
    case FieldDescriptor::CPPTYPE_STRING:
      return f->type() == FieldDescriptor::TYPE_BYTES ? "bytes" : "string";
    default:
      return "";
  }
}

// Elements of lists and maps: scalars by name, everything held by reference
// (messages, enums, byte lists) as "struct".
std::string ElemText(const FieldDescriptor* f) {
  if (f->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE ||
      f->cpp_type() == FieldDescriptor::CPPTYPE_ENUM || f->type() == FieldDescriptor::TYPE_BYTES) {
    return "struct";
  }
  return ScalarText(f);
}

// The message a field expands into, or null.
const Descriptor* Expandable(const FieldDescriptor* f) {
  if (f == nullptr) return nullptr;
  const FieldDescriptor* elem = f;
  if (f->is_map()) {
    if (f->message_type()->map_key()->cpp_type() != FieldDescriptor::CPPTYPE_STRING) return nullptr;
    elem = f->message_type()->map_value();
  }
  if (elem->cpp_type() != FieldDescriptor::CPPTYPE_MESSAGE) return nullptr;
  const Descriptor* d = elem->message_type();
  if (view::IsWellKnownType(d) || view::ValueTypeOf(d) == view::ValueType::kEmpty) return nullptr;
  return d;
}

const char* NameColor(int depth) {
  switch (depth) {
    case 0:
      return "1;37";
    case 1:
      return "1;36";
    case 2:
      return "1;32";
    default:
      return "1;33";
  }
}

void Render(const std::vector<view::FieldView>& fields, const view::Views& views, int depth,
            std::set<const Descriptor*>* expanding, bool colors, int width, std::string* out) {
  std::string indent(static_cast<size_t>(depth) * 2, ' ');
  for (const view::FieldView& fv : fields) {
    if (fv.name.empty()) continue;
    out->append(indent);
    if (colors) {
      out->append("\x1b[").append(NameColor(depth)).append("m").append(fv.name).append("\x1b[0m");
    } else {
      out->append(fv.name);
    }
    out->append(" -> (");
    std::string type = HumanFieldType(fv);
    out->append(colors ? "\x1b[1m" + type + "\x1b[0m" : type);
    out->append(")\n");
    std::string help = PrepareHelp(fv.help);
    if (!help.empty()) WriteHelp(out, indent + "  ", help, width);
    if (fv.is_oneof()) {
      Render(fv.members, views, depth + 1, expanding, colors, width, out);
      continue;
    }
    const Descriptor* d = Expandable(fv.field);
    if (d == nullptr || expanding->count(d) != 0) continue;
    expanding->insert(d);
    Render(views.Of(d, fv.variant).fields, views, depth + 1, expanding, colors, width, out);
    expanding->erase(d);
  }
}

}  // namespace

std::string HumanFieldType(const view::FieldView& fv) {
  if (fv.is_oneof()) {
    std::vector<std::string> names;
    for (const view::FieldView& m : fv.members) {
      if (!m.name.empty()) names.push_back(m.name);
    }
    if (names.empty()) return "oneof";
    std::sort(names.begin(), names.end());
    std::string out = "oneof<";
    for (size_t i = 0; i < names.size(); ++i) out += (i ? "|" : "") + names[i];
    return out + ">";
  }
  const FieldDescriptor* f = fv.field;
  if (fv.unit_bytes) return std::string(view::UnitBytes::kCliTypeName);
  if (f->is_map()) return "map[string," + ElemText(f->message_type()->map_value()) + "]";
  if (f->is_repeated()) return "[]" + ElemText(f);
  if (f->cpp_type() == FieldDescriptor::CPPTYPE_ENUM) return EnumText(f->enum_type());
  if (f->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE) {
    if (view::IsWellKnownType(f->message_type())) {
      return std::string(view::CliTypeName(view::ValueTypeOf(f->message_type())));
    }
    return "struct";
  }
  return ScalarText(f);
}

std::string StructFieldsHelp(const view::FieldView& fv, const view::Views& views, bool colors,
                             int terminal_width) {
  const Descriptor* d = Expandable(fv.field);
  if (d == nullptr) return "";
  const view::MessageView& mv = views.Of(d, fv.variant);
  using Key = std::tuple<const view::Views*, const Descriptor*, std::string, bool, int>;
  static std::mutex mu;
  static auto* cache = new std::map<Key, std::string>();
  Key key{&views, d, mv.variant, colors, terminal_width};
  {
    std::lock_guard<std::mutex> lock(mu);
    auto it = cache->find(key);
    if (it != cache->end()) return it->second;
  }
  std::set<const Descriptor*> expanding{d};
  std::string out;
  Render(mv.fields, views, 0, &expanding, colors, terminal_width, &out);
  while (!out.empty() && out.back() == '\n') out.pop_back();
  std::lock_guard<std::mutex> lock(mu);
  cache->emplace(key, out);
  return out;
}

}  // namespace tq::flags
