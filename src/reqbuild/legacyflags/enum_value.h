// Enum flags of hand-written commands: a schema enum given by name in any
// case with "-" or "_" (optionally by a shorter alias), shown in lower case
// with "-".
#pragma once

#include <google/protobuf/descriptor.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/value.h"
#include "flags/enum_value.h"
#include "reqbuild/legacyflags/set_var.h"

namespace tq::reqbuild::legacyflags {

// A variable of a schema enum: its descriptor and how to read and write its
// number. Typed (LITE) enums carry no descriptor, so the full type name is
// given; an unknown name is a programmer's error (the process stops).
class EnumTarget {
 public:
  EnumTarget(const google::protobuf::EnumDescriptor* descriptor, std::function<int()> get,
             std::function<void(int)> set);
  const google::protobuf::EnumDescriptor* descriptor() const { return descriptor_; }
  int Get() const { return get_(); }
  void Set(int number) const { set_(number); }

 private:
  const google::protobuf::EnumDescriptor* descriptor_;
  std::function<int()> get_;
  std::function<void(int)> set_;
};

// The enum type named `enum_type` ("tarvon.rozuz.compute.v1.IpVersion") in
// the schema's pool; stops the process when there is none.
const google::protobuf::EnumDescriptor* FindEnumOrDie(std::string_view enum_type);

// EnumRef(&request_type_, "tarvon.rozuz.compute.v1.Disk.Type").
template <typename E>
EnumTarget EnumRef(E* target, std::string_view enum_type) {
  return EnumTarget(
      FindEnumOrDie(enum_type), [target] { return static_cast<int>(*target); },
      [target](int n) { *target = static_cast<E>(n); });
}

struct EnumInfo {
  std::string name;
  std::string alias;  // "" when none
  int32_t number = 0;
};

// One entry per value of an enum, sorted by number.
class EnumInfos {
 public:
  explicit EnumInfos(const google::protobuf::EnumDescriptor* descriptor);
  // The number of the first entry whose name or alias equals `text`; nullopt
  // for "" and for no match.
  std::optional<int32_t> Number(std::string_view text) const;
  // The alias, else the name, of the first entry with `number`.
  std::optional<std::string> AliasOrName(int32_t number) const;
  // Aliases: every name without the bytes all names share in front (none when
  // fewer than two values, or when a name is the shared prefix itself).
  void SetAliasWithoutCommonPrefix();
  const std::vector<EnumInfo>& entries() const { return entries_; }

 private:
  std::vector<EnumInfo> entries_;
};

// NETWORK_SSD -> "network-ssd", and back (upper case, "-" -> "_").
using flags::EnumNameToUserString;
using flags::UserStringToEnumName;

// " Values: 'a', 'b'" over the descriptor's values in schema order, leaving
// out the "unspecified" ones; "" when none is left.
std::string EnumValuesHelp(const google::protobuf::EnumDescriptor* descriptor);

class EnumValue final : public cli::Value {
 public:
  EnumValue(EnumTarget target, bool trim);

  // The current value's alias or name in user form; "" for number 0. A
  // number the enum lacks prints as the number.
  std::string String() const override;
  // "" stores 0; else the lookup form of `text` must match a name or alias.
  // Failure (a client error): "Unexpected enum value, possible values:
  // ['a', 'b'], aliases: ['x'].\nAny case and underscores are allowed."
  cli::Error Set(std::string_view text) override;
  std::string Type() const override { return "string"; }

  // " Values: 'a', 'b'" in number order (names only, "unspecified" left out);
  // " Values:" when nothing is left.
  std::string Values() const;
  // "['a', 'b']" or "['a', 'b'], aliases: ['x']".
  std::string AcceptableValues() const;

  const EnumInfos& infos() const { return infos_; }
  bool ignore_values_in_usage() const { return ignore_values_in_usage_; }
  void set_ignore_values_in_usage(bool on) { ignore_values_in_usage_ = on; }

 private:
  EnumTarget target_;
  EnumInfos infos_;
  bool ignore_values_in_usage_ = false;
};

using EnumOption = std::function<void(EnumValue&)>;
// Registers the usage without the list of values.
EnumOption DontAddValuesToHelp();

std::shared_ptr<EnumValue> NewEnumValue(EnumTarget target, bool trim);

// Stores `value` into the target and registers the flag; the usage is
// followed by EnumValuesHelp.
std::shared_ptr<EnumValue> EnumVar(SetVar fs, EnumTarget target, std::string_view name, int value,
                                   std::string_view usage);
// The same value kind registered with options: the usage is followed by
// Values() (number order, " Values:" then " 'a'," per value, last comma
// dropped) unless DontAddValuesToHelp is given.
std::shared_ptr<EnumValue> EnumVar(SetVar fs, EnumTarget target, std::string_view name, int value,
                                   std::string_view usage, const std::vector<EnumOption>& options);
std::shared_ptr<EnumValue> EnumVarWithOptions(SetVar fs, EnumTarget target, std::string_view name,
                                              int value, std::string_view usage,
                                              const std::vector<EnumOption>& options = {});
// As EnumVarWithOptions, with aliases: the names less their common prefix.
std::shared_ptr<EnumValue> TrimmedEnumVar(SetVar fs, EnumTarget target, std::string_view name,
                                          int value, std::string_view usage,
                                          const std::vector<EnumOption>& options = {});

}  // namespace tq::reqbuild::legacyflags
