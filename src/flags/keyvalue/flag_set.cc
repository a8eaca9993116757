#include "flags/keyvalue/flag_set.h"

#include <algorithm>

#include "lib/csv/csv.h"
#include "lib/errors/client_error.h"
#include "lib/errors/panic.h"
#include "lib/gofmt/duration.h"
#include "lib/gofmt/sprintf.h"
#include "lib/gofmt/strconv.h"
#include "lib/gofmt/utf8.h"
#include "view/json_doc.h"

namespace tq::flags::keyvalue {
namespace {

using lib::errors::Error;

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

cli::Error Fail(const Error& err) { return cli::Error::Failure(err.Text(), err); }
cli::Error Fail(const std::string& text) { return cli::Error::Failure(text); }

class BoolValue final : public cli::Value, public NoValue {
 public:
  explicit BoolValue(bool* p) : p_(p) {}
  std::string String() const override { return *p_ ? "true" : "false"; }
  cli::Error Set(std::string_view text) override {
    auto b = ParseBoolProperty(text);
    if (!b.ok()) return Fail(b.error());
    *p_ = b.value();
    return cli::Error();
  }
  std::string Type() const override { return "bool"; }
  cli::Error SetNoValue() override {
    *p_ = true;
    return cli::Error();
  }

 private:
  bool* p_;
};

class BytesBase64Value final : public cli::Value {
 public:
  explicit BytesBase64Value(std::string* p) : p_(p) {}
  std::string String() const override { return view::Base64Encode(*p_); }
  cli::Error Set(std::string_view text) override {
    auto d = view::Base64Decode(text);
    if (!d.ok()) return Fail(d.error());
    *p_ = std::move(d.value());
    return cli::Error();
  }
  std::string Type() const override { return "bytesBase64"; }

 private:
  std::string* p_;
};

class DurationValue final : public cli::Value {
 public:
  explicit DurationValue(std::chrono::nanoseconds* p) : p_(p) {}
  std::string String() const override { return lib::gofmt::DurationString(*p_); }
  cli::Error Set(std::string_view text) override {
    auto d = lib::gofmt::ParseDuration(text);
    if (!d.ok()) return Fail(*d.error);
    *p_ = d.value;
    return cli::Error();
  }
  std::string Type() const override { return "duration"; }

 private:
  std::chrono::nanoseconds* p_;
};

class Float64Value final : public cli::Value {
 public:
  explicit Float64Value(double* p) : p_(p) {}
  std::string String() const override { return lib::gofmt::Sprintf("%.4f", *p_); }
  cli::Error Set(std::string_view text) override {
    auto d = lib::gofmt::ParseFloat(text, 64);
    if (!d.ok()) return Fail(*d.error);
    *p_ = d.value;
    return cli::Error();
  }
  std::string Type() const override { return "float64"; }

 private:
  double* p_;
};

template <typename T>
class IntValue final : public cli::Value {
 public:
  explicit IntValue(T* p) : p_(p) {}
  std::string String() const override { return std::to_string(*p_); }
  cli::Error Set(std::string_view text) override {
    // Parsed at the target's own width so that a number that does not fit
    // is refused instead of wrapping.
    auto d = lib::gofmt::ParseInt(text, 0, static_cast<int>(sizeof(T) * 8));
    if (!d.ok()) return Fail(*d.error);
    *p_ = static_cast<T>(d.value);
    return cli::Error();
  }
  std::string Type() const override { return sizeof(T) == 4 ? "int32" : "int64"; }

 private:
  T* p_;
};

class Int64WrapperValue final : public cli::Value {
 public:
  explicit Int64WrapperValue(std::optional<int64_t>* p) : p_(p) {}
  std::string String() const override { return p_->has_value() ? std::to_string(**p_) : ""; }
  cli::Error Set(std::string_view text) override {
    if (text.empty()) {
      p_->reset();
      return cli::Error();
    }
    auto d = lib::gofmt::ParseInt(text, 10, 64);
    if (!d.ok()) return Fail(*d.error);
    *p_ = d.value;
    return cli::Error();
  }
  std::string Type() const override { return "int64"; }

 private:
  std::optional<int64_t>* p_;
};

class StringValue final : public cli::Value {
 public:
  explicit StringValue(std::string* p) : p_(p) {}
  std::string String() const override { return *p_; }
  cli::Error Set(std::string_view text) override {
    p_->assign(text);
    return cli::Error();
  }
  std::string Type() const override { return "string"; }

 private:
  std::string* p_;
};

class StringArrayValue final : public cli::Value {
 public:
  explicit StringArrayValue(std::vector<std::string>* p) : p_(p) {}
  std::string String() const override {
    std::string out = "[";
    for (size_t i = 0; i < p_->size(); ++i) out += (i ? "," : "") + (*p_)[i];
    return out + "]";
  }
  cli::Error Set(std::string_view text) override {
    if (!changed_) p_->clear();
    changed_ = true;
    size_t start = 0;
    while (true) {
      size_t comma = text.find(',', start);
      p_->emplace_back(Trim(text.substr(
          start, comma == std::string_view::npos ? std::string_view::npos : comma - start)));
      if (comma == std::string_view::npos) break;
      start = comma + 1;
    }
    return cli::Error();
  }
  std::string Type() const override { return "[val1,val2,...]"; }

 private:
  std::vector<std::string>* p_;
  bool changed_ = false;
};

class SingleStringValue final : public cli::Value {
 public:
  explicit SingleStringValue(std::string* p) : p_(p) {}
  std::string String() const override { return *p_; }
  cli::Error Set(std::string_view text) override {
    if (changed_) return Fail(lib::errors::NewClientError({"only single value expected"}));
    changed_ = true;
    p_->assign(text);
    return cli::Error();
  }
  std::string Type() const override { return "string"; }

 private:
  std::string* p_;
  bool changed_ = false;
};

// Rewrites the text so that every top-level segment is one quoted CSV field;
// brackets group and are dropped.
lib::errors::Result<std::string> QuoteListValuesForCsv(std::string_view text) {
  bool square = false, curly = false;
  std::string out = "\"";
  size_t pos = 0;
  while (pos < text.size()) {
    lib::gofmt::DecodedRune d = lib::gofmt::DecodeRune(text.substr(pos));
    char32_t r = d.rune;
    switch (r) {
      case ',':
        out += (square || curly) ? "," : "\",\"";
        break;
      case '[':
        if (square) {
          return lib::errors::ClientErrorf(
              "unexpected open bracket '[' at pos %v: there is another open bracket '[' before, "
              "without matching close",
              static_cast<int64_t>(pos));
        }
        square = true;
        break;
      case ']':
        if (!square) {
          return lib::errors::ClientErrorf(
              "unexpected close bracket ']' at pos %v: there is no open bracket '[' before "
              "without matching close",
              static_cast<int64_t>(pos));
        }
        square = false;
        break;
      case '{':
        if (curly) {
          return lib::errors::ClientErrorf(
              "unexpected open bracket '{' at pos %v: there is another open bracket '{' before, "
              "without matching close",
              static_cast<int64_t>(pos));
        }
        curly = true;
        break;
      case '}':
        if (!curly) {
          return lib::errors::ClientErrorf(
              "unexpected close bracket '}' at pos %v: there is no open bracket '{' before "
              "without matching close",
              static_cast<int64_t>(pos));
        }
        curly = false;
        break;
      default:
        lib::gofmt::AppendRune(&out, r);
    }
    pos += d.width;
  }
  if (square)
    return lib::errors::NewClientError({"there is open bracket '[' without matching close"});
  if (curly)
    return lib::errors::NewClientError({"there is open bracket '{' without matching close"});
  return out + "\"";
}

}  // namespace

lib::errors::Result<bool> ParseBoolProperty(std::string_view text) {
  if (text == "no") return false;
  if (text == "yes") return true;
  auto b = lib::gofmt::ParseBool(text);
  if (!b.ok()) {
    return lib::errors::ClientErrorf("value should be 'true' or 'false', but not '%s'", text);
  }
  return b.value;
}

lib::errors::Result<Pairs> SplitComposite(std::string_view text) {
  text = Trim(text);
  if (!text.empty() && text.back() == ',') text.remove_suffix(1);
  Pairs pairs;
  if (text.empty()) return pairs;
  auto quoted = QuoteListValuesForCsv(text);
  if (!quoted.ok()) return quoted.error();
  lib::csv::Record rec = lib::csv::ReadRecord(quoted.value(), /*lazy_quotes=*/true);
  if (rec.error.has_value()) return lib::errors::New(*rec.error);
  for (const std::string& field : rec.fields) {
    size_t eq = field.find('=');
    std::string name(Trim(std::string_view(field).substr(0, eq)));
    std::optional<std::string> value;
    if (eq != std::string::npos) value = std::string(Trim(std::string_view(field).substr(eq + 1)));
    auto it =
        std::find_if(pairs.begin(), pairs.end(), [&](const auto& p) { return p.first == name; });
    if (it == pairs.end()) {
      pairs.emplace_back(name, std::vector<std::optional<std::string>>{});
      it = pairs.end() - 1;
    }
    it->second.push_back(std::move(value));
  }
  return pairs;
}

void FlagSet::AddFlag(Flag flag) {
  if (by_name_.count(flag.name) != 0) lib::errors::Panicf("flag '%s' in redefined", flag.name);
  by_name_[flag.name] = flags_.size();
  flags_.push_back(std::move(flag));
}

void FlagSet::BoolVar(bool* p, std::string_view name, bool value, std::string_view usage) {
  *p = value;
  Var(std::make_shared<BoolValue>(p), name, usage);
}
void FlagSet::BytesBase64Var(std::string* p, std::string_view name, std::string value,
                             std::string_view usage) {
  *p = std::move(value);
  Var(std::make_shared<BytesBase64Value>(p), name, usage);
}
void FlagSet::DurationVar(std::chrono::nanoseconds* p, std::string_view name,
                          std::chrono::nanoseconds value, std::string_view usage) {
  *p = value;
  Var(std::make_shared<DurationValue>(p), name, usage);
}
void FlagSet::Float64Var(double* p, std::string_view name, double value, std::string_view usage) {
  *p = value;
  Var(std::make_shared<Float64Value>(p), name, usage);
}
void FlagSet::Int32Var(int32_t* p, std::string_view name, int32_t value, std::string_view usage) {
  *p = value;
  Var(std::make_shared<IntValue<int32_t>>(p), name, usage);
}
void FlagSet::Int64Var(int64_t* p, std::string_view name, int64_t value, std::string_view usage) {
  *p = value;
  Var(std::make_shared<IntValue<int64_t>>(p), name, usage);
}
void FlagSet::Int64WrapperVar(std::optional<int64_t>* p, std::string_view name,
                              std::optional<int64_t> value, std::string_view usage) {
  *p = value;
  Var(std::make_shared<Int64WrapperValue>(p), name, usage);
}
void FlagSet::StringVar(std::string* p, std::string_view name, std::string value,
                        std::string_view usage) {
  *p = std::move(value);
  Var(std::make_shared<StringValue>(p), name, usage);
}
void FlagSet::StringArrayVar(std::vector<std::string>* p, std::string_view name,
                             std::vector<std::string> value, std::string_view usage) {
  *p = std::move(value);
  Var(std::make_shared<StringArrayValue>(p), name, usage);
}
void FlagSet::StringSingleVar(std::string* p, std::string_view name, std::string value,
                              std::string_view usage) {
  *p = std::move(value);
  Var(std::make_shared<SingleStringValue>(p), name, usage);
}
void FlagSet::Var(std::shared_ptr<cli::Value> value, std::string_view name,
                  std::string_view usage) {
  AddFlag(Flag{std::string(name), std::string(usage), std::move(value)});
}

const Flag* FlagSet::Lookup(std::string_view name) const {
  auto it = by_name_.find(name);
  return it == by_name_.end() ? nullptr : &flags_[it->second];
}

bool FlagSet::Changed(std::string_view name) const {
  const Flag* f = Lookup(name);
  return f != nullptr && f->changed;
}

Error FlagSet::MarkHidden(std::string_view name) {
  auto it = by_name_.find(name);
  if (it == by_name_.end()) return lib::errors::Errorf("flag %q does not exist", name);
  flags_[it->second].hidden = true;
  return nullptr;
}

Error FlagSet::MarkRequired(std::string_view name) {
  auto it = by_name_.find(name);
  if (it == by_name_.end()) return lib::errors::Errorf("flag %q does not exist", name);
  flags_[it->second].required = true;
  return nullptr;
}

int FlagSet::CountFlagsChanged(const std::vector<std::string>& names) const {
  int n = 0;
  for (const std::string& name : names) n += Changed(name) ? 1 : 0;
  return n;
}

Error FlagSet::ExactlyOneFlagChanged(const std::vector<std::string>& names) const {
  if (CountFlagsChanged(names) == 1) return nullptr;
  std::string list;
  for (size_t i = 0; i < names.size(); ++i) list += (i ? " or '" : "'") + names[i] + "'";
  return lib::errors::ClientErrorf("exactly one of %s should be set", list);
}

void FlagSet::VisitAll(const std::function<void(const Flag&)>& fn) const {
  for (const Flag& f : flags_) fn(f);
}

Error FlagSet::Parse(std::string_view text) {
  auto pairs = SplitComposite(text);
  if (!pairs.ok()) return pairs.error();
  for (const auto& [name, values] : pairs.value()) {
    auto it = by_name_.find(name);
    if (it == by_name_.end()) return lib::errors::Errorf("unknown property '%s'", name);
    Flag& flag = flags_[it->second];
    for (const std::optional<std::string>& v : values) {
      if (v.has_value()) {
        cli::Error err = flag.value->Set(*v);
        if (!err.ok()) {
          return lib::errors::Errorf("invalid argument %q for %q property: %v", *v, name,
                                     err.message());
        }
      } else if (auto* nv = dynamic_cast<NoValue*>(flag.value.get())) {
        cli::Error err = nv->SetNoValue();
        if (!err.ok()) return lib::errors::New(err.message());
      } else {
        return lib::errors::Errorf("invalid syntax for %q property", name);
      }
    }
    flag.changed = true;
  }
  for (const Flag& f : flags_) {
    if (f.required && !f.changed) {
      return lib::errors::Errorf("required property '%s' is not set", f.name);
    }
  }
  return nullptr;
}

std::string FlagSet::Usage() const {
  std::string out;
  for (const Flag& f : flags_) {
    if (f.hidden) continue;
    out += f.name + "\t" + f.usage + (f.required ? " (required)" : "") + "\n";
  }
  return out;
}

}  // namespace tq::flags::keyvalue
