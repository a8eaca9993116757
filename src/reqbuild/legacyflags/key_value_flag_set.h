// Composite flags of hand-written commands: each occurrence is a
// PROPERTY=VALUE list parsed by a fresh property set, and a callback gathers
// the occurrences (a collector appends one element per occurrence, a holder
// keeps the last).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cli/flag_set.h"
#include "flags/keyvalue/flag_set.h"
#include "flags/stringmap/stringmap.h"

namespace tq::reqbuild::legacyflags {

inline constexpr char kKeyValueFlagSetType[] = "PROPERTY=VALUE[,PROPERTY=VALUE...]";

class KeyValueCallback {
 public:
  virtual ~KeyValueCallback() = default;
  // Registers the properties of one occurrence on `fs`, writing into working
  // fields of the callback (which the registration resets to their defaults).
  virtual void BindFlags(flags::keyvalue::FlagSet& fs) = 0;
  // Called after each occurrence was parsed, also when parsing failed. The
  // set of the occurrence stays alive as long as the flag's value.
  virtual void FlagsParsed() = 0;
};

class KeyValueFlagSetValue final : public flags::keyvalue::FlagSetValue {
 public:
  // Makes the first property set and binds the callback to it. `callback`
  // must outlive the value.
  explicit KeyValueFlagSetValue(KeyValueCallback* callback);
  std::string String() const override { return ""; }
  // Parses with the current set, then (whatever the outcome) swaps in a fresh
  // set, calls FlagsParsed and binds the callback to the fresh set; returns
  // the parse error last.
  cli::Error Set(std::string_view text) override;
  std::string Type() const override { return kKeyValueFlagSetType; }
  const flags::keyvalue::FlagSet& GetFlagSet() const override { return *flag_set_; }
  flags::keyvalue::FlagSet& FlagSet() { return *flag_set_; }

 private:
  KeyValueCallback* callback_;
  std::unique_ptr<flags::keyvalue::FlagSet> flag_set_;
  std::vector<std::unique_ptr<flags::keyvalue::FlagSet>> retired_;
};

// Registers the composite flag `name`; its help is `usage`, "\nPossible
// property names:\n", then "name\tusage[ (required)]\n" per visible property.
std::shared_ptr<KeyValueFlagSetValue> KeyValueFlagSetVar(cli::FlagSet& fs,
                                                         KeyValueCallback* callback,
                                                         std::string_view name,
                                                         std::string_view usage);

// A KEY=VALUE map flag ("a=1,b=2"); `value` is stored after registering.
cli::Flag* StringMapVar(cli::FlagSet& fs, std::map<std::string, std::string>* target,
                        std::string_view name, const std::map<std::string, std::string>& value,
                        std::string_view usage);

}  // namespace tq::reqbuild::legacyflags
