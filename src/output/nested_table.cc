#include "output/nested_table.h"

#include <algorithm>
#include <variant>

#include "lib/gofmt/number.h"
#include "lib/gofmt/utf8.h"
#include "output/json_encoder.h"
#include "output/proto_json.h"

namespace tq::output {

using lib::errors::Error;
using lib::errors::Errorf;

namespace {

using Outcome = std::variant<TableRow, std::unique_ptr<NestedTable>>;

bool Empty(const NestedTable& t) { return t.rows.empty() && t.tables.empty(); }

Outcome Convert(const std::string& name, const nlohmann::json& v);

void Add(NestedTable* t, std::optional<std::string> key, Outcome o) {
  if (auto* row = std::get_if<TableRow>(&o)) {
    if (!row->key && row->value.empty()) return;
    t->rows.push_back({std::move(key), row->value});
    return;
  }
  auto& child = std::get<std::unique_ptr<NestedTable>>(o);
  if (Empty(*child)) return;
  t->tables.push_back(std::move(child));
}

Outcome Convert(const std::string& name, const nlohmann::json& v) {
  if (v.is_object()) {
    auto t = std::make_unique<NestedTable>();
    t->name = name;
    std::vector<std::string> keys;
    for (const auto& [k, e] : v.items()) keys.push_back(k);
    std::sort(keys.begin(), keys.end());
    for (const std::string& k : keys) Add(t.get(), k, Convert(k, v.at(k)));
    if (Empty(*t)) return TableRow{};
    return t;
  }
  if (v.is_array()) {
    auto t = std::make_unique<NestedTable>();
    t->name = name;
    for (size_t i = 0; i < v.size(); ++i) {
      Add(t.get(), std::nullopt, Convert(name + "[" + std::to_string(i) + "]", v[i]));
    }
    if (Empty(*t)) return TableRow{};
    return t;
  }
  if (v.is_null()) return TableRow{};
  if (v.is_string()) return TableRow{std::nullopt, v.get<std::string>()};
  if (v.is_boolean()) return TableRow{std::nullopt, v.get<bool>() ? "true" : "false"};
  return TableRow{std::nullopt, lib::gofmt::FormatFloat(v.get<double>(), 'g', -1)};
}

int Chars(const std::string& s) { return static_cast<int>(lib::gofmt::RuneCount(s)); }

// The first `n` characters of `s` and the rest.
std::pair<std::string, std::string> CutChars(const std::string& s, int n) {
  size_t i = 0;
  for (int k = 0; k < n && i < s.size(); ++k) {
    auto r = lib::gofmt::DecodeRune(std::string_view(s).substr(i));
    i += r.width == 0 ? 1 : r.width;
  }
  return {s.substr(0, i), s.substr(i)};
}

std::string PadTo(const std::string& s, int width) {
  int n = Chars(s);
  return n < width ? s + std::string(width - n, ' ') : s;
}

std::vector<std::string> Pieces(const std::string& value, int width) {
  std::vector<std::string> out;
  std::string rest = value;
  int cut = std::min(width, 80);
  do {
    auto [head, tail] = CutChars(rest, cut);
    out.push_back(head);
    rest = tail;
  } while (!rest.empty());
  return out;
}

int CalcWidth(NestedTable* t) {
  int key_width = 0, value_width = 0;
  for (const TableRow& r : t->rows) {
    if (r.key) key_width = std::max(key_width, static_cast<int>(r.key->size()));
    value_width = std::max(value_width, std::min(Chars(r.value), 80));
  }
  int name_width = static_cast<int>(t->name.size()) + 4;
  int width;
  if (key_width > 0) {
    t->key_width = key_width;
    width = std::max(name_width, key_width + value_width + 7);
  } else {
    width = std::max(name_width, value_width + 4);
  }
  for (auto& child : t->tables) width = std::max(width, CalcWidth(child.get()) + 2);
  return width;
}

void Draw(const NestedTable& t, int depth, int width, std::string* out) {
  std::string prefix(depth, '|');
  auto line = [&](const std::string& content) { *out += prefix + content + prefix + "\n"; };
  std::string border = "+" + std::string(std::max(width - 2, 0), '-') + "+";
  if (!t.name.empty()) {
    line(border);
    int gap = width - 4 - static_cast<int>(t.name.size());
    int left = std::max(gap, 0) / 2;
    line("| " + std::string(left, ' ') + t.name + std::string(std::max(gap - left, 0), ' ') + " |");
  }
  line(border);
  int content = width - 4;
  for (const TableRow& r : t.rows) {
    if (r.key) {
      int d = std::max(content - t.key_width - 3, 1);
      std::vector<std::string> pieces = Pieces(r.value, d);
      for (size_t i = 0; i < pieces.size(); ++i) {
        std::string key = i == 0 ? *r.key : std::string();
        std::string k = static_cast<int>(key.size()) < t.key_width
                            ? key + std::string(t.key_width - key.size(), ' ')
                            : key;
        line("| " + k + " | " + PadTo(pieces[i], d) + " |");
      }
    } else {
      int w = std::max(content, 1);
      for (const std::string& p : Pieces(r.value, w)) line("| " + PadTo(p, w) + " |");
    }
  }
  for (const auto& child : t.tables) Draw(*child, depth + 1, width - 2, out);
  line(border);
}

}  // namespace

std::string NestedTable::Render() {
  int width = CalcWidth(this);
  std::string out;
  Draw(*this, 0, width, &out);
  return out;
}

std::unique_ptr<NestedTable> ConvertGeneric(const std::string& name, const nlohmann::json& value) {
  Outcome o = Convert(name, value);
  if (auto* t = std::get_if<std::unique_ptr<NestedTable>>(&o)) return std::move(*t);
  auto t = std::make_unique<NestedTable>();
  t->name = name;
  return t;
}

lib::errors::Result<std::unique_ptr<NestedTable>> ConvertTable(const std::string& name,
                                                               const Result& value) {
  std::string json;
  bool messages =
      value.kind() == Result::Kind::kMessage || value.kind() == Result::Kind::kMessageList;
  if (messages) {
    bool list = value.kind() == Result::Kind::kMessageList;
    if (list) json.push_back('[');
    for (size_t i = 0; i < value.messages().size(); ++i) {
      if (i > 0) json.push_back(',');
      const MessagePtr& m = value.messages()[i];
      Error err;
      if (m == nullptr) {
        json += list ? "null" : "{}";
      } else if (value.view() == View::kView) {
        err = AppendViewRecordJson(&json, *m, value.overlay());
      } else if (list) {
        // A list is no message: the standard writer sees generated records.
        err = AppendGoRecordJson(&json, *m);
      } else {
        err = AppendProtoJson(&json, *m, {});
      }
      if (err) {
        bool mapping = value.view() == View::kRaw && !list;
        return Errorf(mapping ? "protojson marshal: %w" : "json marshal: %w", err);
      }
    }
    if (list) json.push_back(']');
  } else {
    auto raw = NewJSONEncoder().EncodeRaw(value);
    if (!raw.ok()) return Errorf("json marshal: %w", raw.error());
    json = *raw;
  }
  nlohmann::json generic;
  try {
    generic = nlohmann::json::parse(json);
  } catch (const nlohmann::json::exception& e) {
    return Errorf("json unmarshal: %w", lib::errors::New(e.what()));
  }
  return ConvertGeneric(name, generic);
}

}  // namespace tq::output
