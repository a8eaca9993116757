#include "autoprompt/suggesters/shorthand.h"

#include <google/protobuf/descriptor.h>

#include <algorithm>
#include <set>

#include "flags/shorthand_value.h"

namespace tq::autoprompt::suggesters {
namespace {

using google::protobuf::FieldDescriptor;

// An object of the syntax: a message's view, or a oneof group whose members are its keys.
struct Record {
  const view::MessageView* message = nullptr;
  const view::FieldView* oneof = nullptr;
  explicit operator bool() const { return message != nullptr || oneof != nullptr; }
  friend bool operator==(const Record&, const Record&) = default;
};

bool IsWellKnown(const view::MessageView* mv) {
  const std::string& pkg = mv->descriptor->file()->package();
  return pkg == "google.protobuf" || pkg == "google.type" || pkg == "google.rpc";
}

// The keyed fields of a record, oneof members flattened in place. Made on each call: a
// process-wide cache keyed by the view would outlive views that are dropped.
std::vector<const view::FieldView*> KeyedFields(const Record& r) {
  std::vector<const view::FieldView*> out;
  if (r.oneof != nullptr) {
    for (const auto& m : r.oneof->members) {
      if (!m.name.empty()) out.push_back(&m);
    }
    return out;
  }
  if (r.message == nullptr || IsWellKnown(r.message)) return out;
  for (const auto& f : r.message->fields) {
    if (f.is_oneof()) {
      if (!f.name.empty()) out.push_back(&f);
      for (const auto& m : f.members) {
        if (!m.name.empty()) out.push_back(&m);
      }
    } else if (!f.name.empty()) {
      out.push_back(&f);
    }
  }
  return out;
}

bool HasKeys(const Record& r) { return r && !KeyedFields(r).empty(); }

bool IsMap(const view::FieldView& f) { return f.field != nullptr && f.field->is_map(); }
bool IsList(const view::FieldView& f) {
  return f.field != nullptr && f.field->is_repeated() && !f.field->is_map();
}

// The record a field holds, lists looked through; none for maps and scalars.
Record RecordOf(const view::FieldView& f, const view::Views& views) {
  if (f.is_oneof()) return Record{nullptr, &f};
  if (f.field == nullptr || IsMap(f) || f.field->cpp_type() != FieldDescriptor::CPPTYPE_MESSAGE) {
    return {};
  }
  return Record{&views.OfField(f), nullptr};
}

const view::FieldView* KeyedField(const Record& r, const std::string& key) {
  for (const view::FieldView* f : KeyedFields(r)) {
    if (f->name == key) return f;
  }
  return nullptr;
}

std::string Opener(const view::FieldView& f, const view::Views& views) {
  if (IsMap(f)) return "{";
  if (IsList(f)) {
    Record elem = RecordOf(f, views);
    if (elem && !HasKeys(elem)) return "";
    return "[";
  }
  return HasKeys(RecordOf(f, views)) ? "{" : "";
}

std::string Brief(const view::FieldView& f) {
  if (f.is_oneof()) return "[object]";
  if (IsMap(f)) return "[map]";
  if (IsList(f)) return "[list]";
  switch (f.field->cpp_type()) {
    case FieldDescriptor::CPPTYPE_BOOL:
      return "[bool]";
    case FieldDescriptor::CPPTYPE_INT32:
    case FieldDescriptor::CPPTYPE_INT64:
    case FieldDescriptor::CPPTYPE_UINT32:
    case FieldDescriptor::CPPTYPE_UINT64:
      return "[int]";
    case FieldDescriptor::CPPTYPE_FLOAT:
    case FieldDescriptor::CPPTYPE_DOUBLE:
      return "[number]";
    case FieldDescriptor::CPPTYPE_STRING:
      return "[string]";
    case FieldDescriptor::CPPTYPE_ENUM:
    case FieldDescriptor::CPPTYPE_MESSAGE:
      return "[object]";
  }
  return "";
}

std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}

std::string Description(const view::FieldView& f) {
  std::string help = Trim(f.help);
  if (help.size() >= 2 && help.front() == '"' && help.back() == '"') {
    help = Trim(help.substr(1, help.size() - 2));
  }
  std::string brief = Brief(f);
  std::string first = help.substr(0, help.find('\n'));
  if (help.empty()) return brief;
  if (brief.empty()) return first;
  return brief + "  " + first;
}

std::string Lower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

bool EndsWithCloser(const std::string& s) {
  return !s.empty() && (s.back() == '}' || s.back() == ']');
}

enum class FrameKind { kObject, kList };
struct Frame {
  FrameKind kind;
  Record record;
  std::set<std::string> used;
};

std::vector<Item> EnumItems(const view::FieldView* field, const std::string& typed,
                            const std::string& value_text) {
  if (field == nullptr || field->field == nullptr || IsList(*field) ||
      field->field->cpp_type() != FieldDescriptor::CPPTYPE_ENUM) {
    return {};
  }
  std::vector<std::string> names;
  const auto* e = field->field->enum_type();
  for (int i = 0; i < e->value_count(); ++i) {
    std::string upper = e->value(i)->name();
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper.find("UNSPECIFIED") != std::string::npos ||
        upper.find("UNKNOWN") != std::string::npos) {
      continue;
    }
    names.push_back(Lower(e->value(i)->name()));
  }
  if (names.empty()) return {};
  std::string base = typed.substr(0, typed.size() - value_text.size());
  std::string want = Lower(value_text);
  if (std::find(names.begin(), names.end(), want) != names.end()) return {};
  std::vector<Item> out;
  for (const auto& n : names) {
    if (n.rfind(want, 0) == 0) out.push_back(Item{base + n, n, "enum"});
  }
  return out;
}

}  // namespace

std::vector<Item> ShorthandItems(const view::FieldView& field, const view::Views& views,
                                 const std::string& typed) {
  Record root = RecordOf(field, views);
  if (!HasKeys(root)) return {};
  const bool list_root = IsList(field);
  std::vector<Frame> stack;
  stack.push_back(Frame{list_root ? FrameKind::kList : FrameKind::kObject, root, {}});

  size_t seg = 0;
  bool in_value = false;
  const view::FieldView* remembered = nullptr;
  std::string value_text;
  size_t i = 0;
  while (i < typed.size()) {
    char c = typed[i];
    if (c == ',') {
      seg = i + 1;
      in_value = false;
      ++i;
    } else if (c == '=') {
      Frame& top = stack.back();
      std::string key;
      if (top.kind == FrameKind::kObject) {
        key = typed.substr(seg, i - seg);
        top.used.insert(key);
      }
      char next = i + 1 < typed.size() ? typed[i + 1] : '\0';
      const view::FieldView* kf =
          top.kind == FrameKind::kObject ? KeyedField(top.record, key) : nullptr;
      Record nested = kf != nullptr ? RecordOf(*kf, views) : Record{};
      if ((next == '{' || next == '[') && top.kind == FrameKind::kObject && HasKeys(nested)) {
        stack.push_back(Frame{next == '[' ? FrameKind::kList : FrameKind::kObject, nested, {}});
        seg = i + 2;
        in_value = false;
        i += 2;
        continue;
      }
      size_t j = i + 1;
      while (j < typed.size() && typed[j] != ',' && typed[j] != '}' && typed[j] != ']') ++j;
      if (j < typed.size()) {
        in_value = false;
        i = j;
      } else {
        in_value = true;
        seg = typed.size();
        remembered = nullptr;
        value_text.clear();
        if (top.kind == FrameKind::kObject && !key.empty() && kf != nullptr) {
          remembered = kf;
          value_text = typed.substr(i + 1);
        }
        i = typed.size();
      }
    } else if (c == '[' || c == '{') {
      stack.push_back(
          Frame{c == '[' ? FrameKind::kList : FrameKind::kObject, stack.back().record, {}});
      seg = i + 1;
      in_value = false;
      ++i;
    } else if (c == '}' || c == ']') {
      if (stack.size() == 1 || (c == '}' && stack.back().kind == FrameKind::kList) ||
          (c == ']' && stack.back().kind == FrameKind::kObject)) {
        return {};
      }
      stack.pop_back();
      seg = i + 1;
      in_value = false;
      ++i;
    } else {
      ++i;
    }
  }

  const std::string partial = seg <= typed.size() ? typed.substr(seg) : "";
  const size_t depth = stack.size();
  const Frame& top = stack.back();
  const bool nested = top.kind == FrameKind::kObject && depth > 1;
  const bool at_list = top.kind == FrameKind::kList && !in_value;
  const bool closed_at_root =
      depth == 1 && !typed.empty() && partial.empty() && !in_value && EndsWithCloser(typed);

  if (in_value) {
    std::vector<Item> names = EnumItems(remembered, typed, value_text);
    if (!names.empty()) return names;
    if (nested && remembered != nullptr && !value_text.empty()) {
      return {Item{typed + "}", "}", "close current struct"}};
    }
    return {};
  }
  if (closed_at_root) return {};
  if (at_list) {
    if (typed.empty() && list_root) return {Item{"[{", "[{", "open list and first element"}};
    std::vector<Item> out;
    bool closed = !typed.empty() && typed.back() == '}';
    out.push_back(Item{typed + (closed ? ",{" : "{"), "{", "begin next list element"});
    if (closed) out.push_back(Item{typed + "]", "]", "close list"});
    return out;
  }
  std::vector<const view::FieldView*> fields = KeyedFields(top.record);
  if (partial.empty() && !top.used.empty() && EndsWithCloser(typed)) {
    std::vector<Item> out;
    bool unused = std::any_of(fields.begin(), fields.end(), [&](const view::FieldView* f) {
      return top.used.count(f->name) == 0;
    });
    if (unused) out.push_back(Item{typed + ",", ",", "continue with another field"});
    if (nested) out.push_back(Item{typed + "}", "}", "close current struct"});
    return out;
  }
  std::vector<Item> out;
  const std::string base = typed.substr(0, typed.size() - partial.size());
  for (const view::FieldView* f : fields) {
    if (top.used.count(f->name) != 0 || f->name.rfind(partial, 0) != 0) continue;
    std::string shown = f->name + "=" + Opener(*f, views);
    out.push_back(Item{base + shown, shown, Description(*f)});
  }
  std::sort(out.begin(), out.end(),
            [](const Item& a, const Item& b) { return a.display < b.display; });
  if (partial.empty() && !top.used.empty() && nested) {
    out.push_back(Item{typed + "}", "}", "close current struct"});
  }
  return out;
}

SuggestResult ShorthandSuggester::Suggest(const framework::Context&, const Deps& deps,
                                          const Cursor& cursor) {
  if (deps.current_flag == nullptr || !deps.current_flag->value) return std::vector<Item>{};
  const auto* value = dynamic_cast<const flags::ShorthandValue*>(deps.current_flag->value.get());
  if (value == nullptr || value->target().field == nullptr) return std::vector<Item>{};
  const view::Views& views =
      value->target().views != nullptr ? *value->target().views : view::Global();
  return ShorthandItems(*value->target().field, views, cursor.token);
}

}  // namespace tq::autoprompt::suggesters
