// The properties of one composite flag value ("name=boot,size=20"): each
// property is bound to a typed variable, and Parse fills them from one text.
// Square or curly brackets group values that hold commas ("zones=[a,b]").
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/value.h"
#include "lib/errors/result.h"

namespace tq::flags::keyvalue {

// Offered by values that accept the bare property name (booleans).
class NoValue {
 public:
  virtual ~NoValue() = default;
  virtual cli::Error SetNoValue() = 0;
};

class FlagSet;

// A command-line flag whose value is parsed by a FlagSet; the command tree
// listing shows its properties.
class FlagSetValue : public cli::Value {
 public:
  virtual const FlagSet& GetFlagSet() const = 0;
};

struct Flag {
  std::string name;
  std::string usage;
  std::shared_ptr<cli::Value> value;
  bool changed = false;
  bool hidden = false;
  bool required = false;
};

class FlagSet {
 public:
  // A name added twice is a programmer's error: "flag '%s' in redefined".
  void AddFlag(Flag flag);

  // Each stores `value` into *p first, then adds the property.
  void BoolVar(bool* p, std::string_view name, bool value, std::string_view usage);
  void BytesBase64Var(std::string* p, std::string_view name, std::string value,
                      std::string_view usage);
  void DurationVar(std::chrono::nanoseconds* p, std::string_view name,
                   std::chrono::nanoseconds value, std::string_view usage);
  void Float64Var(double* p, std::string_view name, double value, std::string_view usage);
  // Base prefixes (0x, 0o, 0b, 0) and underscores allowed; a number beyond
  // 32 bits is refused ("value out of range").
  void Int32Var(int32_t* p, std::string_view name, int32_t value, std::string_view usage);
  void Int64Var(int64_t* p, std::string_view name, int64_t value, std::string_view usage);
  // Decimal only; "" makes it absent.
  void Int64WrapperVar(std::optional<int64_t>* p, std::string_view name,
                       std::optional<int64_t> value, std::string_view usage);
  void StringVar(std::string* p, std::string_view name, std::string value, std::string_view usage);
  // Comma-separated items; the first value replaces the default, later append.
  void StringArrayVar(std::vector<std::string>* p, std::string_view name,
                      std::vector<std::string> value, std::string_view usage);
  // A second value fails with "only single value expected".
  void StringSingleVar(std::string* p, std::string_view name, std::string value,
                       std::string_view usage);
  void Var(std::shared_ptr<cli::Value> value, std::string_view name, std::string_view usage);

  const Flag* Lookup(std::string_view name) const;
  bool Changed(std::string_view name) const;  // false for an unknown name
  // Unknown name: "flag %q does not exist".
  lib::errors::Error MarkHidden(std::string_view name);
  lib::errors::Error MarkRequired(std::string_view name);
  int CountFlagsChanged(const std::vector<std::string>& names) const;
  // "exactly one of 'a' or 'b' should be set" unless exactly one was given.
  lib::errors::Error ExactlyOneFlagChanged(const std::vector<std::string>& names) const;
  void VisitAll(const std::function<void(const Flag&)>& fn) const;

  // Fills the properties from "PROPERTY=VALUE[,PROPERTY=VALUE...]". Errors:
  // bracket errors, "unknown property '%s'", "invalid argument %q for %q
  // property: %v", "invalid syntax for %q property", "required property '%s'
  // is not set". Properties are applied in the order their names first appear.
  lib::errors::Error Parse(std::string_view text);

  // "name\tusage[ (required)]\n" per visible property.
  std::string Usage() const;

 private:
  std::vector<Flag> flags_;
  std::map<std::string, size_t, std::less<>> by_name_;
};

// The split of a composite value: per property name its values in order
// (nullopt for a bare name), names in order of first appearance.
using Pairs = std::vector<std::pair<std::string, std::vector<std::optional<std::string>>>>;
lib::errors::Result<Pairs> SplitComposite(std::string_view text);

// "value should be 'true' or 'false', but not '%s'"; also "yes" and "no".
lib::errors::Result<bool> ParseBoolProperty(std::string_view text);

}  // namespace tq::flags::keyvalue
