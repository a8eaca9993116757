// A set of flags and the parse of an argument list against it: long flags (--name, --name=v,
// --name v), shorthand groups (-abc, -n5, -n 5, -n=5), bare flags with implied values, the "--"
// terminator, flags between positional words or only before the first one, and optional
// tolerance of unknown flags.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/error.h"
#include "cli/flag.h"
#include "cli/value.h"
#include "lib/gofmt/parsed.h"

namespace tq::cli {

class FlagSet {
 public:
  explicit FlagSet(std::string name);
  FlagSet(const FlagSet&) = delete;
  FlagSet& operator=(const FlagSet&) = delete;

  const std::string& name() const { return name_; }

  // Help listings and VisitAll go in name order while this is on (the default), else in
  // definition order.
  void SetSortFlags(bool sort) { sort_flags_ = sort; }
  bool sort_flags() const { return sort_flags_; }
  // Off: parsing stops at the first positional word, which starts the remaining arguments.
  void SetInterspersed(bool interspersed) { interspersed_ = interspersed; }
  // On: unknown flags are skipped (written without "=", they also take the next word as their
  // value unless it begins with "-").
  void SetAllowUnknownFlags(bool allow) { allow_unknown_flags_ = allow; }
  bool allow_unknown_flags() const { return allow_unknown_flags_; }
  // Where deprecation warnings and the bare usage of an undefined --help go; none: discarded.
  void SetOutput(std::ostream* out) { output_ = out; }
  std::ostream& Output() const;
  // Maps a flag name to the name it is stored and looked up under.
  void SetNormalizeFunc(std::function<std::string(std::string_view)> fn);
  // Called when --help or -h is given but not defined; default: "Usage of <name>:" and the
  // flag usages on Output().
  void SetUsage(std::function<void()> fn) { usage_ = std::move(fn); }

  // Definition. A name or shorthand defined twice, or a shorthand longer than one character, is
  // a programming error and panics.
  Flag* AddFlag(std::shared_ptr<Flag> flag);
  // Adds every flag of `other` whose name this set does not hold yet; the flags are shared.
  void AddFlagSet(const FlagSet& other);
  Flag* VarPF(std::shared_ptr<Value> value, std::string_view name, std::string_view shorthand,
              std::string_view usage);
  Flag* Var(std::shared_ptr<Value> value, std::string_view name, std::string_view usage) {
    return VarPF(std::move(value), name, "", usage);
  }

  // Typed definitions: the value is stored into *p (into storage the flag owns when p is null)
  // at definition and on every occurrence. Each returns the new flag. "int", "uint", "count" and
  // their lists and maps are 64 bits wide, the size of the mirrored program's int on amd64.
  Flag* BoolVarP(bool* p, std::string_view name, std::string_view shorthand, bool value,
                 std::string_view usage);
  Flag* StringVarP(std::string* p, std::string_view name, std::string_view shorthand,
                   std::string value, std::string_view usage);
  Flag* IntVarP(int64_t* p, std::string_view name, std::string_view shorthand, int64_t value,
                std::string_view usage);
  Flag* Int8VarP(int8_t* p, std::string_view name, std::string_view shorthand, int8_t value,
                 std::string_view usage);
  Flag* Int16VarP(int16_t* p, std::string_view name, std::string_view shorthand, int16_t value,
                  std::string_view usage);
  Flag* Int32VarP(int32_t* p, std::string_view name, std::string_view shorthand, int32_t value,
                  std::string_view usage);
  Flag* Int64VarP(int64_t* p, std::string_view name, std::string_view shorthand, int64_t value,
                  std::string_view usage);
  Flag* UintVarP(uint64_t* p, std::string_view name, std::string_view shorthand, uint64_t value,
                 std::string_view usage);
  Flag* Uint8VarP(uint8_t* p, std::string_view name, std::string_view shorthand, uint8_t value,
                  std::string_view usage);
  Flag* Uint16VarP(uint16_t* p, std::string_view name, std::string_view shorthand, uint16_t value,
                   std::string_view usage);
  Flag* Uint32VarP(uint32_t* p, std::string_view name, std::string_view shorthand, uint32_t value,
                   std::string_view usage);
  Flag* Uint64VarP(uint64_t* p, std::string_view name, std::string_view shorthand, uint64_t value,
                   std::string_view usage);
  Flag* Float32VarP(float* p, std::string_view name, std::string_view shorthand, float value,
                    std::string_view usage);
  Flag* Float64VarP(double* p, std::string_view name, std::string_view shorthand, double value,
                    std::string_view usage);
  Flag* CountVarP(int64_t* p, std::string_view name, std::string_view shorthand,
                  std::string_view usage);
  Flag* DurationVarP(std::chrono::nanoseconds* p, std::string_view name, std::string_view shorthand,
                     std::chrono::nanoseconds value, std::string_view usage);
  Flag* StringSliceVarP(std::vector<std::string>* p, std::string_view name,
                        std::string_view shorthand, std::vector<std::string> value,
                        std::string_view usage);
  Flag* StringArrayVarP(std::vector<std::string>* p, std::string_view name,
                        std::string_view shorthand, std::vector<std::string> value,
                        std::string_view usage);
  Flag* BoolSliceVarP(std::vector<bool>* p, std::string_view name, std::string_view shorthand,
                      std::vector<bool> value, std::string_view usage);
  Flag* IntSliceVarP(std::vector<int64_t>* p, std::string_view name, std::string_view shorthand,
                     std::vector<int64_t> value, std::string_view usage);
  Flag* Int32SliceVarP(std::vector<int32_t>* p, std::string_view name, std::string_view shorthand,
                       std::vector<int32_t> value, std::string_view usage);
  Flag* Int64SliceVarP(std::vector<int64_t>* p, std::string_view name, std::string_view shorthand,
                       std::vector<int64_t> value, std::string_view usage);
  Flag* UintSliceVarP(std::vector<uint64_t>* p, std::string_view name, std::string_view shorthand,
                      std::vector<uint64_t> value, std::string_view usage);
  Flag* Float32SliceVarP(std::vector<float>* p, std::string_view name, std::string_view shorthand,
                         std::vector<float> value, std::string_view usage);
  Flag* Float64SliceVarP(std::vector<double>* p, std::string_view name, std::string_view shorthand,
                         std::vector<double> value, std::string_view usage);
  Flag* StringToStringVarP(std::map<std::string, std::string>* p, std::string_view name,
                           std::string_view shorthand, std::map<std::string, std::string> value,
                           std::string_view usage);
  Flag* StringToIntVarP(std::map<std::string, int64_t>* p, std::string_view name,
                        std::string_view shorthand, std::map<std::string, int64_t> value,
                        std::string_view usage);

  // Lookup by name (normalised) or by one-character shorthand.
  Flag* Lookup(std::string_view name) const;
  Flag* ShorthandLookup(std::string_view name) const;
  // Whether the flag was given; false for an unknown name.
  bool Changed(std::string_view name) const;
  bool HasFlags() const { return !formal_.empty(); }
  bool HasAvailableFlags() const;  // any flag not hidden
  // Every flag, in the order SetSortFlags chooses.
  void VisitAll(const std::function<void(Flag&)>& fn) const;
  // The same flags as shared references, so that other sets can take them in.
  const std::vector<std::shared_ptr<Flag>>& OrderedFlags() const;
  // Every flag that was given.
  void Visit(const std::function<void(Flag&)>& fn) const;
  int NFlag() const { return static_cast<int>(actual_.size()); }

  // Marks; an unknown name gives "flag \"x\" does not exist" ("no such flag -x" for
  // SetAnnotation).
  Error MarkHidden(std::string_view name);
  Error MarkDeprecated(std::string_view name, std::string_view message);  // also hides it
  Error MarkShorthandDeprecated(std::string_view name, std::string_view message);
  Error SetAnnotation(std::string_view name, std::string_view key, std::vector<std::string> values);

  // Sets a flag as the parser does: the value's failure is wrapped as
  // invalid argument "v" for "-n, --name" flag: <failure>, an error without a cause (the
  // value's own is only text in it); marks it changed and prints its deprecation warning.
  Error Set(std::string_view name, std::string_view value);

  // Parses the arguments; the words that are not flags become Args().
  Error Parse(const std::vector<std::string>& arguments);
  bool Parsed() const { return parsed_; }
  const std::vector<std::string>& Args() const { return args_; }
  int NArg() const { return static_cast<int>(args_.size()); }
  // How many positional words came before "--", or -1 when "--" was not met.
  int ArgsLenAtDash() const { return args_len_at_dash_; }

  // Typed reads of a flag's value; failures read "flag accessed but not defined: x" and
  // "trying to get bool value of flag of type string".
  lib::gofmt::Parsed<bool> GetBool(std::string_view name) const;
  lib::gofmt::Parsed<std::string> GetString(std::string_view name) const;
  lib::gofmt::Parsed<int64_t> GetInt(std::string_view name) const;
  lib::gofmt::Parsed<int64_t> GetInt64(std::string_view name) const;
  lib::gofmt::Parsed<std::vector<std::string>> GetStringSlice(std::string_view name) const;
  lib::gofmt::Parsed<std::vector<std::string>> GetStringArray(std::string_view name) const;
  lib::gofmt::Parsed<std::chrono::nanoseconds> GetDuration(std::string_view name) const;

  // The usages of the visible flags, one line each (the text of the parser's own help).
  std::string FlagUsages() const;

 private:
  std::string Normalize(std::string_view name) const;
  Error ParseLongArg(std::string_view s, std::vector<std::string>& rest);
  Error ParseSingleShortArg(std::string_view& shorthands, const std::vector<std::string>& args,
                            std::vector<std::string>& out_args);
  Error ParseShortArg(std::string_view s, std::vector<std::string>& rest);
  void Usage();

  std::string name_;
  bool parsed_ = false;
  bool sort_flags_ = true;
  bool interspersed_ = true;
  bool allow_unknown_flags_ = false;
  std::ostream* output_ = nullptr;
  std::function<std::string(std::string_view)> normalize_;
  std::function<void()> usage_;
  std::map<std::string, std::shared_ptr<Flag>, std::less<>> formal_;
  std::vector<std::shared_ptr<Flag>> ordered_formal_;
  mutable std::vector<std::shared_ptr<Flag>> sorted_formal_;
  std::map<char, std::shared_ptr<Flag>> shorthands_;
  std::map<std::string, std::shared_ptr<Flag>, std::less<>> actual_;
  std::vector<std::shared_ptr<Flag>> ordered_actual_;
  std::vector<std::string> args_;
  int args_len_at_dash_ = -1;
};

}  // namespace tq::cli
