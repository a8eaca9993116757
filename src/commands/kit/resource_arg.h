// The resource argument of the older-style commands: a resource named by --id, by --name or by a
// positional value that may be either, turned into IDs through a pair of lookups. The families
// differ in a few rules (what counts as "not found", whether the two lookups of a positional
// value run together); those are settings of ArgPolicy, the defaults being the compute ones.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/flag_set.h"
#include "commands/kit/run_services.h"
#include "lib/errors/result.h"

namespace tq::commands::kit {

// The two lookups a resource family supplies.
struct Lookup {
  // Treats `value` as an ID and confirms it with the service; returns the resource's ID.
  std::function<lib::errors::Result<std::string>(Run& run, const std::string& value)> get_id;
  // Finds the resource named `name` in the folder; returns its ID.
  std::function<lib::errors::Result<std::string>(Run& run, const std::string& name,
                                                 const std::string& folder_id)>
      resolve_name;
};

// True when a failed lookup means "not found": the SDK resolvers' ErrNotFound anywhere in the
// chain, or a gRPC code of INVALID_ARGUMENT, NOT_FOUND, PERMISSION_DENIED or UNAVAILABLE.
bool IgnorableResolutionError(const lib::errors::Error& err);

// The narrower miss rule of the families that count only NOT_FOUND (and the resolvers'
// ErrNotFound) as "not found".
bool NotFoundOnly(const lib::errors::Error& err);

// What a positional value does when the profile has no folder.
enum class NoFolder {
  // Looked up as an ID only; that lookup's result, failure included, is the answer.
  kIdOnly,
  // The name lookup counts as a miss; the ID lookup decides as with a folder.
  kNameMisses,
};

// How a reference is read.
enum class RefStyle {
  // The older-style rules of Arg::Resolve below.
  kOlder,
  // The hand-written verbs of the generated trees: a positional value or --id (not both) is
  // confirmed with Get and, when the service answers NOT_FOUND, looked up as a name in the
  // profile's folder; --name is looked up in the folder at once.
  kIdOrName,
};

struct ArgPolicy {
  // Which lookup failures of a positional value count as "not found".
  std::function<bool(const lib::errors::Error&)> ignorable = IgnorableResolutionError;
  // Run the ID and the name lookup of a positional value as two tasks at once.
  bool concurrent = true;
  NoFolder no_folder = NoFolder::kIdOnly;
  // The flag names, also in the messages ("--id", "--name").
  std::string id_flag = "id";
  std::string name_flag = "name";
  RefStyle style = RefStyle::kOlder;
  // kIdOrName: the one-line error when nothing names the resource ("... id is required").
  std::string missing = {};
  // kIdOrName: an id is confirmed with Get (else it is taken as given, never as a name).
  bool check_id = true;
};

// The policy of the hand-written verbs of the generated trees, with its missing-id text.
ArgPolicy IdOrNamePolicy(std::string missing);

struct Arg {
  std::string kind;  // the resource word of messages ("instance")
  std::string id;    // --id
  std::string name;  // --name
  ArgPolicy policy;

  // Stores `kind`, clears the values and registers the policy's --id and --name (no short
  // letters, empty defaults) with the two helps ("Instance id.", "Instance name.").
  void Bind(cli::FlagSet& fs, std::string_view kind_word, std::string_view id_help,
            std::string_view name_help);

  // The one resource: only the first positional argument is read. Own failures are client
  // errors of one line:
  //   "positional argument '<kind>' cannot be used together with --id or --name flags"
  //   "only one of --id, --name or positional arg should be passed"
  //   "two '<kind>' objects has been found: one with id '<v>' and other with name '<v>'. ..."
  //   "<kind> with id or name \"<v>\" not found"
  //   "can't resolve object by name without folder id"
  //   "either --id, --name or positional arg are required"
  // Lookup failures that are not "not found" pass through unchanged. --id alone is returned
  // without any request; a positional value without a folder is looked up as an ID only.
  // Under RefStyle::kIdOrName instead:
  //   "argument and flag id are mutually exclusive", "--name and id are mutually exclusive",
  //   the policy's missing text, "getting SDK: %w", "calling Get: %w" (a failure of the check
  //   other than NOT_FOUND) and "resolving id by name: %w".
  lib::errors::Result<std::string> Resolve(Run& run, const std::vector<std::string>& args,
                                           const Lookup& lookup) const;

  // Several resources: Resolve per positional argument, in order, stopping at the first
  // failure; without positional arguments one Resolve of the flags. Never empty on success.
  lib::errors::Result<std::vector<std::string>> ResolveMany(Run& run,
                                                            const std::vector<std::string>& args,
                                                            const Lookup& lookup) const;
};

}  // namespace tq::commands::kit
