// Where the flag values of hand-written commands register: the command's flag
// set, or the property set of a composite PROPERTY=VALUE flag.
#pragma once

#include <memory>
#include <string_view>

#include "cli/flag_set.h"
#include "cli/value.h"
#include "flags/keyvalue/flag_set.h"

namespace tq::reqbuild::legacyflags {

// Either set; converts implicitly so that one registration function serves
// both. The set must outlive the call.
class SetVar {
 public:
  SetVar(cli::FlagSet& fs) : cli_(&fs) {}             // NOLINT(runtime/explicit)
  SetVar(flags::keyvalue::FlagSet& fs) : kv_(&fs) {}  // NOLINT(runtime/explicit)

  // Registers `value` under `name` with no short form.
  void Var(std::shared_ptr<cli::Value> value, std::string_view name, std::string_view usage) const;

 private:
  cli::FlagSet* cli_ = nullptr;
  flags::keyvalue::FlagSet* kv_ = nullptr;
};

}  // namespace tq::reqbuild::legacyflags
