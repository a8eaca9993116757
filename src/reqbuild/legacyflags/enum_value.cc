#include "reqbuild/legacyflags/enum_value.h"

#include <algorithm>

#include "lib/errors/client_error.h"
#include "lib/errors/panic.h"
#include "schema/pool.h"

namespace tq::reqbuild::legacyflags {
namespace {

bool Hidden(const std::string& user) { return user.find("unspecified") != std::string::npos; }

std::string JoinQuoted(const std::vector<std::string>& items) {
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += ", ";
    out += "'" + items[i] + "'";
  }
  return out;
}

// The user forms of the visible names, and of the aliases of those values.
void EnumUserStrings(const EnumInfos& infos, std::vector<std::string>* names,
                     std::vector<std::string>* aliases) {
  for (const EnumInfo& info : infos.entries()) {
    std::string user = EnumNameToUserString(info.name);
    if (Hidden(user)) continue;
    names->push_back(std::move(user));
    if (!info.alias.empty()) aliases->push_back(EnumNameToUserString(info.alias));
  }
}

size_t CommonPrefixLength(const std::vector<EnumInfo>& entries) {
  if (entries.size() < 2) return 0;
  size_t shortest = entries[0].name.size();
  for (const EnumInfo& e : entries) shortest = std::min(shortest, e.name.size());
  size_t l = 0;
  while (l < shortest) {
    char c = entries[0].name[l];
    bool same = std::all_of(entries.begin(), entries.end(),
                            [&](const EnumInfo& e) { return e.name[l] == c; });
    if (!same) break;
    ++l;
  }
  // No alias may come out empty.
  return l == shortest ? 0 : l;
}

}  // namespace

EnumTarget::EnumTarget(const google::protobuf::EnumDescriptor* descriptor, std::function<int()> get,
                       std::function<void(int)> set)
    : descriptor_(descriptor), get_(std::move(get)), set_(std::move(set)) {}

const google::protobuf::EnumDescriptor* FindEnumOrDie(std::string_view enum_type) {
  const google::protobuf::EnumDescriptor* d =
      schema::Pool()->FindEnumTypeByName(std::string(enum_type));
  if (d == nullptr) lib::errors::Panicf("expect pointer to enum, but got: %s", enum_type);
  return d;
}

EnumInfos::EnumInfos(const google::protobuf::EnumDescriptor* descriptor) {
  for (int i = 0; i < descriptor->value_count(); ++i) {
    entries_.push_back({descriptor->value(i)->name(), "", descriptor->value(i)->number()});
  }
  std::stable_sort(entries_.begin(), entries_.end(),
                   [](const EnumInfo& a, const EnumInfo& b) { return a.number < b.number; });
}

std::optional<int32_t> EnumInfos::Number(std::string_view text) const {
  if (text.empty()) return std::nullopt;
  for (const EnumInfo& e : entries_) {
    if (e.name == text || e.alias == text) return e.number;
  }
  return std::nullopt;
}

std::optional<std::string> EnumInfos::AliasOrName(int32_t number) const {
  for (const EnumInfo& e : entries_) {
    if (e.number == number) return e.alias.empty() ? e.name : e.alias;
  }
  return std::nullopt;
}

void EnumInfos::SetAliasWithoutCommonPrefix() {
  size_t l = CommonPrefixLength(entries_);
  if (l == 0) return;
  for (EnumInfo& e : entries_) e.alias = e.name.substr(l);
}

std::string EnumValuesHelp(const google::protobuf::EnumDescriptor* descriptor) {
  std::vector<std::string> names;
  for (int i = 0; i < descriptor->value_count(); ++i) {
    std::string user = EnumNameToUserString(descriptor->value(i)->name());
    if (!Hidden(user)) names.push_back(std::move(user));
  }
  if (names.empty()) return "";
  return " Values: " + JoinQuoted(names);
}

EnumValue::EnumValue(EnumTarget target, bool trim)
    : target_(std::move(target)), infos_(target_.descriptor()) {
  if (trim) infos_.SetAliasWithoutCommonPrefix();
}

std::string EnumValue::String() const {
  int n = target_.Get();
  if (n == 0) return "";
  if (auto s = infos_.AliasOrName(n)) return EnumNameToUserString(*s);
  // A default outside the enum is the command's bug; help still prints.
  return std::to_string(n);
}

std::string EnumValue::AcceptableValues() const {
  std::vector<std::string> names, aliases;
  EnumUserStrings(infos_, &names, &aliases);
  std::string out = "[" + JoinQuoted(names) + "]";
  if (!aliases.empty()) out += ", aliases: [" + JoinQuoted(aliases) + "]";
  return out;
}

std::string EnumValue::Values() const {
  std::vector<std::string> names, aliases;
  EnumUserStrings(infos_, &names, &aliases);
  std::string out = " Values:";
  for (const std::string& n : names) out += " '" + n + "',";
  if (out.back() == ',') out.pop_back();
  return out;
}

cli::Error EnumValue::Set(std::string_view text) {
  if (text.empty()) {
    target_.Set(0);
    return cli::Error();
  }
  if (auto n = infos_.Number(UserStringToEnumName(text))) {
    target_.Set(*n);
    return cli::Error();
  }
  lib::errors::Error err = lib::errors::ClientErrorf(
      "Unexpected enum value, possible values: %s.\nAny case and underscores are allowed.",
      AcceptableValues());
  return cli::Error::Failure(err.Text(), err);
}

EnumOption DontAddValuesToHelp() {
  return [](EnumValue& v) { v.set_ignore_values_in_usage(true); };
}

std::shared_ptr<EnumValue> NewEnumValue(EnumTarget target, bool trim) {
  return std::make_shared<EnumValue>(std::move(target), trim);
}

namespace {

std::shared_ptr<EnumValue> RegisterEnum(SetVar fs, EnumTarget target, std::string_view name,
                                        int value, std::string_view usage, bool trim,
                                        const std::vector<EnumOption>& options) {
  target.Set(value);
  auto v = NewEnumValue(std::move(target), trim);
  for (const EnumOption& o : options) o(*v);
  std::string text(usage);
  if (!v->ignore_values_in_usage()) text += v->Values();
  fs.Var(v, name, text);
  return v;
}

}  // namespace

std::shared_ptr<EnumValue> EnumVar(SetVar fs, EnumTarget target, std::string_view name, int value,
                                   std::string_view usage) {
  target.Set(value);
  const google::protobuf::EnumDescriptor* d = target.descriptor();
  auto v = NewEnumValue(std::move(target), false);
  fs.Var(v, name, std::string(usage) + EnumValuesHelp(d));
  return v;
}

std::shared_ptr<EnumValue> EnumVar(SetVar fs, EnumTarget target, std::string_view name, int value,
                                   std::string_view usage, const std::vector<EnumOption>& options) {
  return RegisterEnum(fs, std::move(target), name, value, usage, false, options);
}

std::shared_ptr<EnumValue> EnumVarWithOptions(SetVar fs, EnumTarget target, std::string_view name,
                                              int value, std::string_view usage,
                                              const std::vector<EnumOption>& options) {
  return RegisterEnum(fs, std::move(target), name, value, usage, false, options);
}

std::shared_ptr<EnumValue> TrimmedEnumVar(SetVar fs, EnumTarget target, std::string_view name,
                                          int value, std::string_view usage,
                                          const std::vector<EnumOption>& options) {
  return RegisterEnum(fs, std::move(target), name, value, usage, true, options);
}

}  // namespace tq::reqbuild::legacyflags
