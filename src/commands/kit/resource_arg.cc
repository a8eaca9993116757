#include "commands/kit/resource_arg.h"

#include <optional>
#include <thread>

#include "framework/clierrors.h"
#include "framework/logger.h"
#include "lib/errors/status_error.h"
#include "sdk/resolvers.h"

namespace tq::commands::kit {

namespace errs = lib::errors;

bool IgnorableResolutionError(const errs::Error& err) {
  if (!err) return false;
  if (errs::As<sdk::resolvers::ErrNotFound>(err)) return true;
  switch (errs::CodeOf(err)) {
    case errs::StatusCode::kInvalidArgument:
    case errs::StatusCode::kNotFound:
    case errs::StatusCode::kPermissionDenied:
    case errs::StatusCode::kUnavailable:
      return true;
    default:
      return false;
  }
}

bool NotFoundOnly(const errs::Error& err) {
  if (!err) return false;
  return errs::As<sdk::resolvers::ErrNotFound>(err) ||
         errs::CodeOf(err) == errs::StatusCode::kNotFound;
}

void Arg::Bind(cli::FlagSet& fs, std::string_view kind_word, std::string_view id_help,
               std::string_view name_help) {
  kind = std::string(kind_word);
  id.clear();
  name.clear();
  fs.StringVarP(&id, policy.id_flag, "", "", id_help);
  fs.StringVarP(&name, policy.name_flag, "", "", name_help);
}

namespace {

errs::Result<std::string> ResolvePositional(Run& run, const Arg& arg, const std::string& value,
                                            const Lookup& lookup) {
  const std::string folder_id = run.FolderID();
  std::optional<errs::Result<std::string>> id_result;
  std::optional<errs::Result<std::string>> name_result;
  if (folder_id.empty()) {
    if (arg.policy.no_folder == NoFolder::kIdOnly) return lookup.get_id(run, value);
    // The name cannot be read without a folder: it counts as not found.
    name_result.emplace(errs::NewStatusError(errs::StatusCode::kNotFound,
                                             "can't resolve object by name without folder id"));
  }
  auto lookup_id = [&] { id_result.emplace(lookup.get_id(run, value)); };
  auto lookup_name = [&] { name_result.emplace(lookup.resolve_name(run, value, folder_id)); };
  if (name_result) {
    lookup_id();
  } else if (arg.policy.concurrent) {
    // Each task writes only its own result; both are read after the join.
    std::thread task(lookup_id);
    lookup_name();
    task.join();
  } else {
    lookup_id();
    lookup_name();
  }

  const errs::Result<std::string>& by_id = *id_result;
  const errs::Result<std::string>& by_name = *name_result;
  const auto& ignorable = arg.policy.ignorable;
  if (!by_id.ok() && !ignorable(by_id.error())) return by_id.error();
  if (!by_name.ok() && !ignorable(by_name.error()) && !folder_id.empty()) return by_name.error();
  if (by_id.ok() && by_name.ok()) {
    return framework::Newf(
        "two '%v' objects has been found: one with id '%v' and other with name '%v'. Please "
        "specify explicitly which object identifier is assumed using --%s or --%s flag instead "
        "of positional argument",
        arg.kind, value, value, arg.policy.id_flag, arg.policy.name_flag);
  }
  if (by_id.ok()) return by_id;
  if (by_name.ok()) return by_name;
  return framework::Newf("%s with id or name %q not found", arg.kind, value);
}

errs::Result<std::string> ResolveIdOrName(Run& run, const Arg& arg,
                                          const std::vector<std::string>& args,
                                          const Lookup& lookup) {
  std::string id = arg.id;
  if (!args.empty()) {
    if (!id.empty()) return framework::Newf("argument and flag id are mutually exclusive");
    id = args.front();
  }
  if (!arg.name.empty() && !id.empty()) {
    return framework::Newf("--name and id are mutually exclusive");
  }
  if (auto sdk = run.SDK(); !sdk.ok()) return errs::Errorf("getting SDK: %w", sdk.error());
  const std::string& folder_id = run.FolderID();
  framework::Logger* log = run.deps()->Logger();
  auto by_name = [&](const std::string& name) -> errs::Result<std::string> {
    using lib::errors::Field;
    if (log != nullptr) {
      log->Debug("Resolving --name", {Field::String("kind", "FolderID"),
                                      Field::String("name", name),
                                      Field::String("scope_id", folder_id)});
    }
    auto found = lookup.resolve_name(run, name, folder_id);
    if (!found.ok()) return errs::Errorf("resolving id by name: %w", found.error());
    if (log != nullptr) {
      log->Debug("Resolved --name", {Field::String("name", name), Field::String("id", *found)});
    }
    return found;
  };
  if (!arg.name.empty()) return by_name(arg.name);
  if (id.empty()) return framework::Newf("%s", arg.policy.missing);
  if (!arg.policy.check_id) return id;
  auto checked = lookup.get_id(run, id);
  if (checked.ok()) return id;
  // An unknown id may be a name.
  if (errs::CodeOf(checked.error()) == errs::StatusCode::kNotFound) return by_name(id);
  return errs::Errorf("calling Get: %w", checked.error());
}

}  // namespace

ArgPolicy IdOrNamePolicy(std::string missing) {
  ArgPolicy policy;
  policy.style = RefStyle::kIdOrName;
  policy.missing = std::move(missing);
  return policy;
}

errs::Result<std::string> Arg::Resolve(Run& run, const std::vector<std::string>& args,
                                       const Lookup& lookup) const {
  if (policy.style == RefStyle::kIdOrName) return ResolveIdOrName(run, *this, args, lookup);
  const bool positional = !args.empty();
  if (positional && (!id.empty() || !name.empty())) {
    return framework::Newf(
        "positional argument '%v' cannot be used together with --%s or --%s flags", kind,
        policy.id_flag, policy.name_flag);
  }
  if (!id.empty()) {
    if (!name.empty()) {
      return framework::Newf("only one of --%s, --%s or positional arg should be passed",
                             policy.id_flag, policy.name_flag);
    }
    return id;
  }
  if (positional) return ResolvePositional(run, *this, args.front(), lookup);
  if (!name.empty()) {
    const std::string folder_id = run.FolderID();
    if (folder_id.empty()) return framework::Newf("can't resolve object by name without folder id");
    return lookup.resolve_name(run, name, folder_id);
  }
  return framework::Newf("either --%s, --%s or positional arg are required", policy.id_flag,
                         policy.name_flag);
}

errs::Result<std::vector<std::string>> Arg::ResolveMany(Run& run,
                                                        const std::vector<std::string>& args,
                                                        const Lookup& lookup) const {
  std::vector<std::string> ids;
  if (args.empty()) {
    auto one = Resolve(run, {}, lookup);
    if (!one.ok()) return one.error();
    ids.push_back(std::move(*one));
    return ids;
  }
  for (const std::string& value : args) {
    auto one = Resolve(run, {value}, lookup);
    if (!one.ok()) return one.error();
    ids.push_back(std::move(*one));
  }
  return ids;
}

}  // namespace tq::commands::kit
