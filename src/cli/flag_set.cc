#include "cli/flag_set.h"

#include "cli/flag_usage.h"
#include "cli/null_stream.h"
#include "cli/slice_values.h"
#include "lib/errors/panic.h"
#include "lib/gofmt/quote.h"

namespace tq::cli {

using lib::errors::Panic;
using lib::gofmt::Quote;
using lib::gofmt::QuoteRune;

namespace {

// After an unknown flag written without "=": its value is the next word unless that word
// begins with "-".
void StripUnknownFlagValue(std::vector<std::string>& args) {
  if (args.empty()) return;
  const std::string& first = args.front();
  if (!first.empty() && first[0] == '-') return;
  args.erase(args.begin());
}

template <typename V>
const V* ValueAs(const Flag* flag) {
  return flag ? dynamic_cast<const V*>(flag->value.get()) : nullptr;
}

}  // namespace

FlagSet::FlagSet(std::string name) : name_(std::move(name)) {}

std::ostream& FlagSet::Output() const { return output_ ? *output_ : NullOutput(); }

void FlagSet::SetNormalizeFunc(std::function<std::string(std::string_view)> fn) {
  normalize_ = std::move(fn);
  // Re-key the flags under their new names.
  std::map<std::string, std::shared_ptr<Flag>, std::less<>> formal;
  for (const auto& flag : ordered_formal_) formal[Normalize(flag->name)] = flag;
  formal_ = std::move(formal);
  std::map<std::string, std::shared_ptr<Flag>, std::less<>> actual;
  for (const auto& flag : ordered_actual_) actual[Normalize(flag->name)] = flag;
  actual_ = std::move(actual);
  sorted_formal_.clear();
}

std::string FlagSet::Normalize(std::string_view name) const {
  return normalize_ ? normalize_(name) : std::string(name);
}

Flag* FlagSet::AddFlag(std::shared_ptr<Flag> flag) {
  std::string key = Normalize(flag->name);
  if (formal_.count(key) > 0) {
    std::string msg = name_ + " flag redefined: " + flag->name;
    Output() << msg << "\n";
    Panic(msg);
  }
  formal_[key] = flag;
  ordered_formal_.push_back(flag);
  if (flag->shorthand.empty()) return flag.get();
  if (flag->shorthand.size() > 1) {
    Panic(Quote(flag->shorthand) + " shorthand is more than one ASCII character");
  }
  const char c = flag->shorthand[0];
  if (auto it = shorthands_.find(c); it != shorthands_.end()) {
    Panic("unable to redefine " + QuoteRune(static_cast<unsigned char>(c)) + " shorthand in " +
          Quote(name_) + " flagset: it's already used for " + Quote(it->second->name) + " flag");
  }
  shorthands_[c] = flag;
  return flag.get();
}

void FlagSet::AddFlagSet(const FlagSet& other) {
  for (const auto& flag : other.OrderedFlags()) {
    if (Lookup(flag->name) == nullptr) AddFlag(flag);
  }
}

Flag* FlagSet::VarPF(std::shared_ptr<Value> value, std::string_view name,
                     std::string_view shorthand, std::string_view usage) {
  auto flag = std::make_shared<Flag>();
  flag->name = std::string(name);
  flag->shorthand = std::string(shorthand);
  flag->usage = std::string(usage);
  flag->def_value = value->String();
  flag->value = std::move(value);
  return AddFlag(std::move(flag));
}

Flag* FlagSet::Lookup(std::string_view name) const {
  auto it = formal_.find(Normalize(name));
  return it == formal_.end() ? nullptr : it->second.get();
}

Flag* FlagSet::ShorthandLookup(std::string_view name) const {
  if (name.empty()) return nullptr;
  if (name.size() > 1) {
    std::string msg =
        "can not look up shorthand which is more than one ASCII character: " + Quote(name);
    Output() << msg;
    Panic(msg);
  }
  auto it = shorthands_.find(name[0]);
  return it == shorthands_.end() ? nullptr : it->second.get();
}

bool FlagSet::Changed(std::string_view name) const {
  const Flag* flag = Lookup(name);
  return flag != nullptr && flag->changed;
}

bool FlagSet::HasAvailableFlags() const {
  for (const auto& flag : ordered_formal_) {
    if (!flag->hidden) return true;
  }
  return false;
}

const std::vector<std::shared_ptr<Flag>>& FlagSet::OrderedFlags() const {
  if (!sort_flags_) return ordered_formal_;
  if (sorted_formal_.size() != formal_.size()) {
    sorted_formal_.clear();
    for (const auto& [key, flag] : formal_) sorted_formal_.push_back(flag);
  }
  return sorted_formal_;
}

void FlagSet::VisitAll(const std::function<void(Flag&)>& fn) const {
  // A copy, so that the callback may add flags.
  std::vector<std::shared_ptr<Flag>> flags = OrderedFlags();
  for (const auto& flag : flags) fn(*flag);
}

void FlagSet::Visit(const std::function<void(Flag&)>& fn) const {
  std::vector<std::shared_ptr<Flag>> flags;
  if (sort_flags_) {
    for (const auto& [key, flag] : actual_) flags.push_back(flag);
  } else {
    flags = ordered_actual_;
  }
  for (const auto& flag : flags) fn(*flag);
}

Error FlagSet::MarkHidden(std::string_view name) {
  Flag* flag = Lookup(name);
  if (flag == nullptr) return Error::Failure("flag " + Quote(name) + " does not exist");
  flag->hidden = true;
  return Error();
}

Error FlagSet::MarkDeprecated(std::string_view name, std::string_view message) {
  Flag* flag = Lookup(name);
  if (flag == nullptr) return Error::Failure("flag " + Quote(name) + " does not exist");
  if (message.empty()) {
    return Error::Failure("deprecated message for flag " + Quote(name) + " must be set");
  }
  flag->deprecated = std::string(message);
  flag->hidden = true;
  return Error();
}

Error FlagSet::MarkShorthandDeprecated(std::string_view name, std::string_view message) {
  Flag* flag = Lookup(name);
  if (flag == nullptr) return Error::Failure("flag " + Quote(name) + " does not exist");
  if (message.empty()) {
    return Error::Failure("deprecated message for flag " + Quote(name) + " must be set");
  }
  flag->shorthand_deprecated = std::string(message);
  return Error();
}

Error FlagSet::SetAnnotation(std::string_view name, std::string_view key,
                             std::vector<std::string> values) {
  Flag* flag = Lookup(name);
  if (flag == nullptr) return Error::Failure("no such flag -" + std::string(name));
  flag->annotations[std::string(key)] = std::move(values);
  return Error();
}

Error FlagSet::Set(std::string_view name, std::string_view value) {
  std::string key = Normalize(name);
  auto it = formal_.find(key);
  if (it == formal_.end()) return Error::Failure("no such flag -" + std::string(name));
  const std::shared_ptr<Flag>& flag = it->second;
  Error err = flag->value->Set(value);
  if (!err.ok()) {
    std::string flag_name = !flag->shorthand.empty() && flag->shorthand_deprecated.empty()
                                ? "-" + flag->shorthand + ", --" + flag->name
                                : "--" + flag->name;
    // The value's own error becomes text inside this one and is not carried on: callers that
    // prefer a cause to the message would show the failure without the flag's name.
    return Error(ErrorKind::kFlag, "invalid argument " + Quote(value) + " for " +
                                       Quote(flag_name) + " flag: " + err.message());
  }
  if (!flag->changed) {
    actual_[key] = flag;
    ordered_actual_.push_back(flag);
    flag->changed = true;
  }
  if (!flag->deprecated.empty()) {
    Output() << "Flag --" << flag->name << " has been deprecated, " << flag->deprecated << "\n";
  }
  return Error();
}

void FlagSet::Usage() {
  if (usage_) {
    usage_();
    return;
  }
  Output() << "Usage of " << name_ << ":\n" << FlagUsages();
}

std::string FlagSet::FlagUsages() const { return FlagUsagesWrapped(*this, 0); }

Error FlagSet::ParseLongArg(std::string_view s, std::vector<std::string>& rest) {
  std::string_view name = s.substr(2);
  if (name.empty() || name[0] == '-' || name[0] == '=') {
    return Error(ErrorKind::kFlag, "bad flag syntax: " + std::string(s));
  }
  const size_t eq = name.find('=');
  const bool has_value = eq != std::string_view::npos;
  std::string_view value_text = has_value ? name.substr(eq + 1) : std::string_view();
  if (has_value) name = name.substr(0, eq);
  Flag* flag = Lookup(name);
  if (flag == nullptr) {
    if (name == "help") {
      Usage();
      return Error::HelpRequested();
    }
    if (allow_unknown_flags_) {
      if (!has_value) StripUnknownFlagValue(rest);
      return Error();
    }
    return Error(ErrorKind::kFlag, "unknown flag: --" + std::string(name));
  }
  std::string value;
  if (has_value) {
    value = std::string(value_text);
  } else if (!flag->no_opt_def_val.empty()) {
    value = flag->no_opt_def_val;
  } else if (!rest.empty()) {
    value = rest.front();
    rest.erase(rest.begin());
  } else {
    return Error(ErrorKind::kFlag, "flag needs an argument: " + std::string(s));
  }
  return Set(flag->name, value);
}

Error FlagSet::ParseSingleShortArg(std::string_view& shorthands,
                                   const std::vector<std::string>& args,
                                   std::vector<std::string>& out_args) {
  out_args = args;
  const std::string_view whole = shorthands;
  const char c = shorthands[0];
  shorthands.remove_prefix(1);
  auto it = shorthands_.find(c);
  if (it == shorthands_.end()) {
    if (c == 'h') {
      Usage();
      return Error::HelpRequested();
    }
    if (allow_unknown_flags_) {
      if (whole.size() > 2 && whole[1] == '=') {
        shorthands = {};
        return Error();
      }
      StripUnknownFlagValue(out_args);
      return Error();
    }
    return Error(ErrorKind::kFlag,
                 "unknown shorthand flag: " + QuoteRune(static_cast<unsigned char>(c)) + " in -" +
                     std::string(whole));
  }
  const Flag& flag = *it->second;
  std::string value;
  if (whole.size() > 2 && whole[1] == '=') {
    value = std::string(whole.substr(2));
    shorthands = {};
  } else if (!flag.no_opt_def_val.empty()) {
    value = flag.no_opt_def_val;
  } else if (whole.size() > 1) {
    value = std::string(whole.substr(1));
    shorthands = {};
  } else if (!args.empty()) {
    value = args.front();
    out_args.erase(out_args.begin());
  } else {
    return Error(ErrorKind::kFlag,
                 "flag needs an argument: " + QuoteRune(static_cast<unsigned char>(c)) + " in -" +
                     std::string(whole));
  }
  if (!flag.shorthand_deprecated.empty()) {
    Output() << "Flag shorthand -" << flag.shorthand << " has been deprecated, "
             << flag.shorthand_deprecated << "\n";
  }
  return Set(flag.name, value);
}

Error FlagSet::ParseShortArg(std::string_view s, std::vector<std::string>& rest) {
  std::string_view shorthands = s.substr(1);
  // Every letter of a group starts from the same following words, so only the last letter
  // decides which of them are consumed.
  const std::vector<std::string> args = rest;
  std::vector<std::string> out = rest;
  while (!shorthands.empty()) {
    Error err = ParseSingleShortArg(shorthands, args, out);
    if (!err.ok()) return err;
  }
  rest = std::move(out);
  return Error();
}

Error FlagSet::Parse(const std::vector<std::string>& arguments) {
  parsed_ = true;
  args_.clear();
  args_len_at_dash_ = -1;
  std::vector<std::string> rest = arguments;
  while (!rest.empty()) {
    std::string s = std::move(rest.front());
    rest.erase(rest.begin());
    if (s.size() < 2 || s[0] != '-') {
      args_.push_back(std::move(s));
      if (!interspersed_) {
        args_.insert(args_.end(), rest.begin(), rest.end());
        return Error();
      }
      continue;
    }
    Error err;
    if (s[1] == '-') {
      if (s.size() == 2) {
        args_len_at_dash_ = static_cast<int>(args_.size());
        args_.insert(args_.end(), rest.begin(), rest.end());
        break;
      }
      err = ParseLongArg(s, rest);
    } else {
      err = ParseShortArg(s, rest);
    }
    if (!err.ok()) return err;
  }
  return Error();
}

namespace {

template <typename T>
lib::gofmt::Parsed<T> NotDefined(std::string_view name) {
  lib::gofmt::Parsed<T> r;
  r.error = "flag accessed but not defined: " + std::string(name);
  return r;
}

template <typename V, typename T>
lib::gofmt::Parsed<T> GetTyped(const Flag* flag, std::string_view name, std::string_view type) {
  if (flag == nullptr) return NotDefined<T>(name);
  lib::gofmt::Parsed<T> r;
  const V* v = ValueAs<V>(flag);
  if (v == nullptr || flag->value->Type() != type) {
    r.error =
        "trying to get " + std::string(type) + " value of flag of type " + flag->value->Type();
    return r;
  }
  r.value = *v->target();
  return r;
}

}  // namespace

lib::gofmt::Parsed<bool> FlagSet::GetBool(std::string_view name) const {
  return GetTyped<BoolValue, bool>(Lookup(name), name, "bool");
}
lib::gofmt::Parsed<std::string> FlagSet::GetString(std::string_view name) const {
  return GetTyped<StringValue, std::string>(Lookup(name), name, "string");
}
lib::gofmt::Parsed<int64_t> FlagSet::GetInt(std::string_view name) const {
  return GetTyped<IntValue<int64_t>, int64_t>(Lookup(name), name, "int");
}
lib::gofmt::Parsed<int64_t> FlagSet::GetInt64(std::string_view name) const {
  return GetTyped<IntValue<int64_t>, int64_t>(Lookup(name), name, "int64");
}
lib::gofmt::Parsed<std::vector<std::string>> FlagSet::GetStringSlice(std::string_view name) const {
  return GetTyped<StringSliceValue, std::vector<std::string>>(Lookup(name), name, "stringSlice");
}
lib::gofmt::Parsed<std::vector<std::string>> FlagSet::GetStringArray(std::string_view name) const {
  return GetTyped<StringArrayValue, std::vector<std::string>>(Lookup(name), name, "stringArray");
}
lib::gofmt::Parsed<std::chrono::nanoseconds> FlagSet::GetDuration(std::string_view name) const {
  return GetTyped<DurationValue, std::chrono::nanoseconds>(Lookup(name), name, "duration");
}

}  // namespace tq::cli
