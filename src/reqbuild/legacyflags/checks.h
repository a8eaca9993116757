// Relations between the flags of hand-written commands (required, at most
// one, exactly one, all of, and the same over groups), with fixed user-facing
// messages that quote flags as '--name'.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/flag_set.h"
#include "flags/keyvalue/flag_set.h"
#include "lib/errors/errors.h"

namespace tq::reqbuild::legacyflags {

// What the checks ask of a flag set: whether the user gave a flag. Converts
// implicitly from the command's flag set, a property set, or a function. The
// wrapped set must outlive this view.
class FlagSet {
 public:
  FlagSet(const cli::FlagSet& fs);                         // NOLINT(runtime/explicit)
  FlagSet(const flags::keyvalue::FlagSet& fs);             // NOLINT(runtime/explicit)
  FlagSet(std::function<bool(std::string_view)> changed);  // NOLINT(runtime/explicit)
  bool Changed(std::string_view name) const { return changed_(name); }

 private:
  std::function<bool(std::string_view)> changed_;
};

using FlagList = std::vector<std::string>;
using GroupList = std::vector<FlagList>;

// The names of `names` that were given, in list order, and their number.
FlagList Changed(const FlagSet& fs, const FlagList& names);
int CountFlagsChanged(const FlagSet& fs, const FlagList& names);

// "'--a', '--b' or '--c'" for ("or", {a, b, c}); "'--a'" for one; "" for none.
std::string FormatFlagSequence(std::string_view conjunction, const FlagList& names);

// Each gives none or a client error of one line:
// "flag 'name' should be set".
lib::errors::Error FlagMustBeChanged(const FlagSet& fs, std::string_view name);
// "maximum one of '--a', '--b' or '--c' should be set".
lib::errors::Error MaxOneFlagChanged(const FlagSet& fs, const FlagList& names);
// "exactly one of '--a' or '--b' should be set, but nothing is set" (or
// "only 'a' is set", or "'--a' and '--b' are set").
lib::errors::Error ExactlyOneFlagChanged(const FlagSet& fs, const FlagList& names);
// "all of '--a' and '--b' should be set, but only 'b' is set"; an empty list
// passes.
lib::errors::Error AllFlagsChanged(const FlagSet& fs, const FlagList& names);

// A group is touched when any of its names was given and met when (in
// all-mode) all were, or (otherwise) any was. Empty groups are skipped. With
// two or more group messages the error reads "<header>: <m1>, <m2>"; with one
// it is that message alone. Messages: "[all of |any of ]'--a' and '--b'
// should be set".
// Passes when exactly one group is touched and it is met.
lib::errors::Error ExactlyOneGroupChanged(const FlagSet& fs, bool all_mode,
                                          const GroupList& groups);
// Passes when at most one group is touched.
lib::errors::Error MaxOneGroupChanged(const FlagSet& fs, bool all_mode, const GroupList& groups);

}  // namespace tq::reqbuild::legacyflags
