// A pair of flags, <base>-id and <base>-name, naming a related resource (a
// network, a subnet, a service account) that the command resolves later.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "cli/flag_set.h"
#include "flags/keyvalue/flag_set.h"

namespace tq::reqbuild::flagresolver {

class Flag {
 public:
  const std::string& ID() const { return id_; }
  const std::string& Name() const { return name_; }
  // The command writes the resolved id back.
  void SetID(std::string id) { id_ = std::move(id); }
  std::string* id_target() { return &id_; }
  std::string* name_target() { return &name_; }

 private:
  std::string id_;
  std::string name_;
};

struct ArgPair {
  std::string ID;
  std::string Name;
};

struct ArgNames {
  std::string Base;
  ArgPair Short;  // "id", "name"
  ArgPair Full;   // "<base>-id", "<base>-name"
};

ArgNames SimpleArgNames(std::string_view base);

struct Description {
  ArgNames Args;
  std::string NameDescription;
  std::string IDDescription;

  // A new Flag with two string flags: Full.ID (IDDescription) first, then
  // Full.Name (NameDescription). The Flag must outlive the set's use.
  std::shared_ptr<Flag> BindFlag(cli::FlagSet& fs) const;
  std::shared_ptr<Flag> BindFlag(flags::keyvalue::FlagSet& fs) const;
};

}  // namespace tq::reqbuild::flagresolver
