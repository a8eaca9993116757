// Access bindings from the command line (a role and exactly one subject):
// `Set` replaces all bindings of a resource (--access-binding, repeatable,
// and --yes); `Update` adds or removes one (plain subject flags and --agent).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cli/flag_set.h"
#include "flags/keyvalue/flag_set.h"
#include "lib/errors/result.h"
#include "commands/kit/access_binding_env.h"
#include "reqbuild/legacyflags/key_value_flag_set.h"
#include "tarvon/rozuz/access/access.pb.h"

namespace tq::commands::kit {

using AccessBinding = tarvon::rozuz::access::AccessBinding;
using AccessBindingDelta = tarvon::rozuz::access::AccessBindingDelta;
using AccessBindingAction = tarvon::rozuz::access::AccessBindingAction;

// The subject flags the exactly-one check names, in order.
const std::vector<std::string>& SubjectFlags();

// Where `bind` registers: the command's flag set or the property set of one
// --access-binding occurrence.
class FlagBinder {
 public:
  FlagBinder(cli::FlagSet& fs) : cli_(&fs) {}             // NOLINT(runtime/explicit)
  FlagBinder(flags::keyvalue::FlagSet& fs) : kv_(&fs) {}  // NOLINT(runtime/explicit)
  void StringVar(std::string* p, std::string_view name, std::string_view value,
                 std::string_view usage) const;
  void BoolVar(bool* p, std::string_view name, bool value, std::string_view usage) const;

 private:
  cli::FlagSet* cli_ = nullptr;
  flags::keyvalue::FlagSet* kv_ = nullptr;
};

struct Binding {
  std::string Role;
  std::string Subject;
  std::string ServiceAccountID;
  std::string ServiceAccountName;
  std::string UserAccountID;
  std::string UserLogin;
  std::string Agent;
  std::string GroupID;
  std::string OrganizationID;
  std::string FederationID;
  bool AllAuthenticatedUsers = false;
  // Whether the flag or property of a name was given.
  std::function<bool(std::string_view)> changed;

  // Registers role, the subject flags and (when offered) agent.
  void Bind(const FlagBinder& binder, bool with_agent);
  // "flag 'role' should be set" first, then the exactly-one error over the
  // subject flags (plus "agent" when allowed).
  lib::errors::Error Validate(bool with_agent) const;
  // Fills ids from the service-account name, the login and the agent, in
  // that order; asks for the SDK only when one of them is set. Errors of the
  // SDK, the resolver and the calls come back unchanged; a bad agent text:
  // "expect agent in SERVICE_ID:MICROSERVICE_ID format, but got %q".
  lib::errors::Error Resolve(RunEnv& env);
  // The binding; a subject text that is not TYPE:ID: "expect subject in
  // TYPE:ID format, but got %q". Call after Resolve.
  lib::errors::Result<AccessBinding> Value() const;
};

class Set {
 public:
  Set();
  Set(const Set&) = delete;
  Set& operator=(const Set&) = delete;

  // --access-binding (composite, repeatable) and --yes/-y.
  void BindFlags(cli::FlagSet& fs);
  // The first binding's Validate(false) error.
  lib::errors::Error Validate() const;
  // Without a terminal, or with --yes: warns and proceeds. Otherwise asks
  // "WARN: All current access-bindings will be deleted. Are you sure?" (no by
  // default); no prints "The operation was canceled." and gives false.
  lib::errors::Result<bool> Confirm(RunEnv& env) const;
  // One binding per --access-binding, in command-line order; a Value error
  // is prefixed "flag --access-binding ".
  lib::errors::Result<std::vector<AccessBinding>> Values(RunEnv& env);

  const std::vector<Binding>& bindings() const { return array_.items; }
  bool yes() const { return yes_; }

 private:
  struct Array final : reqbuild::legacyflags::KeyValueCallback {
    std::unique_ptr<Binding> current;
    std::vector<Binding> items;
    void BindFlags(flags::keyvalue::FlagSet& fs) override;
    void FlagsParsed() override;
  };
  Array array_;
  bool yes_ = false;
};

class Update {
 public:
  Binding binding;
  AccessBindingAction Action = tarvon::rozuz::access::ACCESS_BINDING_ACTION_UNSPECIFIED;

  // The subject flags and --agent on the command's set; `fs` must outlive
  // the command.
  void BindFlags(cli::FlagSet& fs);
  lib::errors::Error Validate() const { return binding.Validate(true); }
  // Exactly one delta {Action, binding}; an unset Action stops the process
  // ("action must be set manually").
  lib::errors::Result<std::vector<AccessBindingDelta>> Deltas(RunEnv& env);
};

}  // namespace tq::commands::kit
