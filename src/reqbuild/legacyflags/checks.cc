#include "reqbuild/legacyflags/checks.h"

#include "lib/errors/client_error.h"

namespace tq::reqbuild::legacyflags {

namespace errors = lib::errors;

FlagSet::FlagSet(const cli::FlagSet& fs)
    : changed_([&fs](std::string_view name) { return fs.Changed(name); }) {}
FlagSet::FlagSet(const flags::keyvalue::FlagSet& fs)
    : changed_([&fs](std::string_view name) { return fs.Changed(name); }) {}
FlagSet::FlagSet(std::function<bool(std::string_view)> changed) : changed_(std::move(changed)) {}

FlagList Changed(const FlagSet& fs, const FlagList& names) {
  FlagList out;
  for (const std::string& n : names) {
    if (fs.Changed(n)) out.push_back(n);
  }
  return out;
}

int CountFlagsChanged(const FlagSet& fs, const FlagList& names) {
  return static_cast<int>(Changed(fs, names).size());
}

std::string FormatFlagSequence(std::string_view conjunction, const FlagList& names) {
  std::string out;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) {
      out += i + 1 == names.size() ? " " + std::string(conjunction) + " " : ", ";
    }
    out += "'--" + names[i] + "'";
  }
  return out;
}

namespace {

std::string FormatFlagsSet(const FlagList& set) {
  if (set.empty()) return "nothing is set";
  if (set.size() == 1) return "only '" + set[0] + "' is set";
  return FormatFlagSequence("and", set) + " are set";
}

struct GroupCount {
  int touched = 0;
  int met = 0;
  std::vector<std::string> messages;
};

GroupCount CountGroupsChanged(const FlagSet& fs, bool all_mode, const GroupList& groups) {
  GroupCount out;
  for (const FlagList& group : groups) {
    if (group.empty()) continue;
    const size_t k = Changed(fs, group).size();
    if (k >= 1) {
      ++out.touched;
      if (!all_mode || k == group.size()) ++out.met;
    }
    std::string prefix;
    if (group.size() >= 2) prefix = all_mode ? "all of " : "any of ";
    out.messages.push_back(prefix + FormatFlagSequence("and", group) + " should be set");
  }
  return out;
}

errors::Error GroupError(std::string_view header, const std::vector<std::string>& messages) {
  if (messages.empty()) return nullptr;
  if (messages.size() == 1) return errors::ClientErrorf("%s", messages[0]);
  std::string joined;
  for (size_t i = 0; i < messages.size(); ++i) {
    if (i > 0) joined += ", ";
    joined += messages[i];
  }
  return errors::ClientErrorf("%s: %s", header, joined);
}

}  // namespace

errors::Error FlagMustBeChanged(const FlagSet& fs, std::string_view name) {
  if (fs.Changed(name)) return nullptr;
  return errors::ClientErrorf("flag '%s' should be set", name);
}

errors::Error MaxOneFlagChanged(const FlagSet& fs, const FlagList& names) {
  if (CountFlagsChanged(fs, names) <= 1) return nullptr;
  return errors::ClientErrorf("maximum one of %s should be set", FormatFlagSequence("or", names));
}

errors::Error ExactlyOneFlagChanged(const FlagSet& fs, const FlagList& names) {
  FlagList set = Changed(fs, names);
  if (set.size() == 1) return nullptr;
  return errors::ClientErrorf("exactly one of %s should be set, but %s",
                              FormatFlagSequence("or", names), FormatFlagsSet(set));
}

errors::Error AllFlagsChanged(const FlagSet& fs, const FlagList& names) {
  FlagList set = Changed(fs, names);
  if (set.size() == names.size()) return nullptr;
  return errors::ClientErrorf("all of %s should be set, but %s", FormatFlagSequence("and", names),
                              FormatFlagsSet(set));
}

errors::Error ExactlyOneGroupChanged(const FlagSet& fs, bool all_mode, const GroupList& groups) {
  GroupCount c = CountGroupsChanged(fs, all_mode, groups);
  if (c.touched == 1 && c.met == 1) return nullptr;
  return GroupError("exactly one of the following conditions must be met", c.messages);
}

errors::Error MaxOneGroupChanged(const FlagSet& fs, bool all_mode, const GroupList& groups) {
  GroupCount c = CountGroupsChanged(fs, all_mode, groups);
  if (c.touched <= 1 && c.met <= 1) return nullptr;
  return GroupError("max one of the following conditions must be met", c.messages);
}

}  // namespace tq::reqbuild::legacyflags
