#include "cli/slice_values.h"

#include "lib/csv/csv.h"
#include "lib/gofmt/number.h"
#include "lib/gofmt/space.h"
#include "lib/gofmt/strconv.h"

namespace tq::cli {

using lib::gofmt::Parsed;

namespace {

// An empty text is an empty list, not a record with one empty field.
lib::csv::Record ReadAsCsv(std::string_view text) {
  if (text.empty()) return {};
  return lib::csv::ReadRecord(text);
}

std::vector<std::string_view> SplitAll(std::string_view s, char sep) {
  std::vector<std::string_view> out;
  size_t start = 0;
  for (;;) {
    size_t i = s.find(sep, start);
    if (i == std::string_view::npos) {
      out.push_back(s.substr(start));
      return out;
    }
    out.push_back(s.substr(start, i - start));
    start = i + 1;
  }
}

template <typename T>
void ReplaceOrAppend(std::vector<T>& target, std::vector<T>&& items, bool& changed) {
  if (!changed) {
    target = std::move(items);
  } else {
    for (auto&& item : items) target.push_back(std::move(item));
  }
  changed = true;
}

std::string MustBeKeyValue(std::string_view pair) {
  return std::string(pair) + " must be formatted as key=value";
}

}  // namespace

// --- stringSlice ---

std::string StringSliceValue::String() const {
  return "[" + lib::csv::WriteRecord(*v_.get()) + "]";
}

Error StringSliceValue::Set(std::string_view text) {
  lib::csv::Record rec = ReadAsCsv(text);
  if (rec.error) return Error::Failure(*rec.error);
  ReplaceOrAppend(*v_.get(), std::move(rec.fields), changed_);
  return Error();
}

Error StringSliceValue::Append(std::string_view text) {
  v_.get()->emplace_back(text);
  return Error();
}

Error StringSliceValue::Replace(const std::vector<std::string>& items) {
  *v_.get() = items;
  return Error();
}

// --- stringArray ---

std::string StringArrayValue::String() const {
  return "[" + lib::csv::WriteRecord(*v_.get()) + "]";
}

Error StringArrayValue::Set(std::string_view text) {
  std::vector<std::string> one{std::string(text)};
  ReplaceOrAppend(*v_.get(), std::move(one), changed_);
  return Error();
}

Error StringArrayValue::Append(std::string_view text) {
  v_.get()->emplace_back(text);
  return Error();
}

Error StringArrayValue::Replace(const std::vector<std::string>& items) {
  *v_.get() = items;
  return Error();
}

// --- boolSlice ---

std::string BoolSliceValue::String() const { return "[" + lib::csv::WriteRecord(GetSlice()) + "]"; }

Error BoolSliceValue::Set(std::string_view text) {
  std::string unquoted;
  for (char c : text) {
    if (c != '"' && c != '\'' && c != '`') unquoted += c;
  }
  lib::csv::Record rec = ReadAsCsv(unquoted);
  if (rec.error && *rec.error != "EOF") return Error::Failure(*rec.error);
  std::vector<bool> out;
  for (const std::string& item : rec.fields) {
    Parsed<bool> b = lib::gofmt::ParseBool(lib::gofmt::TrimSpace(item));
    if (!b.ok()) return Error::Failure(*b.error);
    out.push_back(b.value);
  }
  ReplaceOrAppend(*v_.get(), std::move(out), changed_);
  return Error();
}

Error BoolSliceValue::Append(std::string_view text) {
  Parsed<bool> b = lib::gofmt::ParseBool(text);
  if (!b.ok()) return Error::Failure(*b.error);
  v_.get()->push_back(b.value);
  return Error();
}

Error BoolSliceValue::Replace(const std::vector<std::string>& items) {
  std::vector<bool> out;
  for (const std::string& item : items) {
    Parsed<bool> b = lib::gofmt::ParseBool(item);
    if (!b.ok()) return Error::Failure(*b.error);
    out.push_back(b.value);
  }
  *v_.get() = std::move(out);
  return Error();
}

std::vector<std::string> BoolSliceValue::GetSlice() const {
  std::vector<std::string> out;
  for (bool b : *v_.get()) out.push_back(b ? "true" : "false");
  return out;
}

// --- number lists ---

Parsed<int64_t> ParseIntSliceItem(std::string_view s) { return lib::gofmt::Atoi(s); }
Parsed<int32_t> ParseInt32SliceItem(std::string_view s) {
  Parsed<int64_t> p = lib::gofmt::ParseInt(s, 0, 32);
  return {static_cast<int32_t>(p.value), p.error};
}
Parsed<int64_t> ParseInt64SliceItem(std::string_view s) { return lib::gofmt::ParseInt(s, 0, 64); }
Parsed<uint64_t> ParseUintSliceItem(std::string_view s) { return lib::gofmt::ParseUint(s, 10, 64); }
Parsed<float> ParseFloat32SliceItem(std::string_view s) {
  Parsed<double> p = lib::gofmt::ParseFloat(s, 32);
  return {static_cast<float>(p.value), p.error};
}
Parsed<double> ParseFloat64SliceItem(std::string_view s) { return lib::gofmt::ParseFloat(s, 64); }

std::string FormatIntItem(int64_t v) { return std::to_string(v); }
std::string FormatInt32Item(int32_t v) { return std::to_string(v); }
std::string FormatUintItem(uint64_t v) { return std::to_string(v); }
std::string FormatFloat32Item(float v) { return lib::gofmt::FormatFloat(v, 'f', 6, 32); }
std::string FormatFloat64Item(double v) { return lib::gofmt::FormatFloat(v, 'f', 6); }

template <typename T>
std::string NumberSliceValue<T>::String() const {
  std::string out = "[";
  const std::vector<T>& items = *v_.get();
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += ',';
    out += format_(items[i]);
  }
  out += ']';
  return out;
}

template <typename T>
Error NumberSliceValue<T>::Set(std::string_view text) {
  std::vector<T> out;
  for (std::string_view item : SplitAll(text, ',')) {
    Parsed<T> p = parse_(item);
    if (!p.ok()) return Error::Failure(*p.error);
    out.push_back(p.value);
  }
  ReplaceOrAppend(*v_.get(), std::move(out), changed_);
  return Error();
}

template <typename T>
std::optional<bool> NumberSliceValue<T>::DefaultIsZero(std::string_view d) const {
  // Only the plain int list has a fixed zero text; the others follow the generic rule.
  if (type_ == "intSlice") return d == "[]";
  return std::nullopt;
}

template <typename T>
Error NumberSliceValue<T>::Append(std::string_view text) {
  Parsed<T> p = parse_(text);
  if (!p.ok()) return Error::Failure(*p.error);
  v_.get()->push_back(p.value);
  return Error();
}

template <typename T>
Error NumberSliceValue<T>::Replace(const std::vector<std::string>& items) {
  std::vector<T> out;
  for (const std::string& item : items) {
    Parsed<T> p = parse_(item);
    if (!p.ok()) return Error::Failure(*p.error);
    out.push_back(p.value);
  }
  *v_.get() = std::move(out);
  return Error();
}

template <typename T>
std::vector<std::string> NumberSliceValue<T>::GetSlice() const {
  std::vector<std::string> out;
  for (T v : *v_.get()) out.push_back(format_(v));
  return out;
}

template class NumberSliceValue<int32_t>;
template class NumberSliceValue<int64_t>;
template class NumberSliceValue<uint64_t>;
template class NumberSliceValue<float>;
template class NumberSliceValue<double>;

// --- maps ---

std::string StringToStringValue::String() const {
  std::vector<std::string> records;
  for (const auto& [k, v] : *v_.get()) records.push_back(k + "=" + v);
  // A lone empty record prints as nothing, like an empty map.
  std::string csv = lib::csv::WriteRecord(records);
  return "[" + std::string(lib::gofmt::TrimSpace(csv)) + "]";
}

Error StringToStringValue::Set(std::string_view text) {
  std::vector<std::string> pairs;
  size_t equals = 0;
  for (char c : text) equals += c == '=';
  if (equals == 0) return Error::Failure(MustBeKeyValue(text));
  if (equals == 1) {
    std::string_view one = text;
    while (!one.empty() && one.front() == '"') one.remove_prefix(1);
    while (!one.empty() && one.back() == '"') one.remove_suffix(1);
    pairs.emplace_back(one);
  } else {
    lib::csv::Record rec = lib::csv::ReadRecord(text);
    if (rec.error) return Error::Failure(*rec.error);
    pairs = std::move(rec.fields);
  }
  std::map<std::string, std::string> out;
  for (const std::string& pair : pairs) {
    size_t eq = pair.find('=');
    if (eq == std::string::npos) return Error::Failure(MustBeKeyValue(pair));
    out[pair.substr(0, eq)] = pair.substr(eq + 1);
  }
  if (!changed_) {
    *v_.get() = std::move(out);
  } else {
    for (auto& [k, v] : out) (*v_.get())[k] = std::move(v);
  }
  changed_ = true;
  return Error();
}

std::string StringToIntValue::String() const {
  std::string out = "[";
  bool first = true;
  for (const auto& [k, v] : *v_.get()) {
    if (!first) out += ',';
    first = false;
    out += k + "=" + std::to_string(v);
  }
  out += ']';
  return out;
}

Error StringToIntValue::Set(std::string_view text) {
  std::map<std::string, int64_t> out;
  for (std::string_view pair : SplitAll(text, ',')) {
    size_t eq = pair.find('=');
    if (eq == std::string_view::npos) return Error::Failure(MustBeKeyValue(pair));
    Parsed<int64_t> n = lib::gofmt::Atoi(pair.substr(eq + 1));
    if (!n.ok()) return Error::Failure(*n.error);
    out[std::string(pair.substr(0, eq))] = n.value;
  }
  if (!changed_) {
    *v_.get() = std::move(out);
  } else {
    for (auto& [k, v] : out) (*v_.get())[k] = v;
  }
  changed_ = true;
  return Error();
}

}  // namespace tq::cli
