// The hidden "commandTree" command: the whole tree as one ordered mapping (YAML in the default
// format): each command under its name and aliases with its flags and their types, and with
// --full also usages, descriptions and help texts.
#pragma once

#include <memory>

#include "cli/command.h"
#include "framework/command.h"
#include "lib/yaml/node.h"

namespace tq::framework {

// A flag value made of key=value properties; the command tree lists the properties.
class FlagSetValue {
 public:
  virtual ~FlagSetValue() = default;
  // The properties, in definition order.
  virtual const cli::FlagSet& FlagSet() const = 0;
};

class CMDTree final : public BindRunner {
 public:
  // `root` is the root node; the tree is read from its (cached) parser command.
  explicit CMDTree(Command* root) : root_cmd_(root) {}

  Result<FlagsLoad> BindFlags(cli::FlagSet& flags, Dependencies* deps) override;
  Error RegisterFlagCompletion(cli::Command& cmd, Dependencies* deps) override;
  Result<Value> Run(const Context& ctx, Dependencies* deps,
                    const std::vector<std::string>& args) override;

  bool full() const { return full_; }

 private:
  Command* root_cmd_;
  bool full_ = false;
};

// "name|alias1|alias2".
std::string CmdName(cli::Command& cmd);
// The full form: usage, description, help, sub-commands and flags with type and usage.
lib::yaml::Node FullTree(cli::Command& cmd);
// The short form: children (without "oslogin") and flags with their type names.
lib::yaml::Node ShortTree(cli::Command& cmd);

}  // namespace tq::framework
