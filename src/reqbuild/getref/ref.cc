#include "reqbuild/getref/ref.h"

#include "lib/errors/client_error.h"
#include "lib/errors/status_error.h"

namespace tq::reqbuild::getref {

namespace errors = lib::errors;

void Ref::Bind(cli::FlagSet& fs, std::string_view kind, std::string_view id_help,
               std::string_view name_help) {
  Kind = std::string(kind);
  ID.clear();
  Name.clear();
  fs.StringVarP(&ID, "id", "", "", id_help);
  fs.StringVarP(&Name, "name", "", "", name_help);
}

errors::Error Ref::Validate(const std::vector<std::string>& args) const {
  if (!args.empty()) {
    if (!ID.empty() || !Name.empty()) {
      return errors::ClientErrorf(
          "positional argument '%v' cannot be used together with --id or --name flags", Kind);
    }
    return nullptr;
  }
  if (ID.empty() && Name.empty()) {
    return errors::ClientErrorf("either --id, --name or positional arg are required");
  }
  if (!ID.empty() && !Name.empty()) {
    return errors::ClientErrorf("only one of --id, --name or positional arg should be passed");
  }
  return nullptr;
}

errors::Result<std::vector<std::string>> Ref::Resolve(const sdk::Context& ctx,
                                                      const std::vector<std::string>& args,
                                                      const Lookup& by_id,
                                                      const Lookup& by_name) const {
  if (errors::Error err = Validate(args)) return err;
  std::vector<std::string> ids;
  if (args.empty()) {
    auto id = !ID.empty() ? by_id(ctx, ID) : by_name(ctx, Name);
    if (!id.ok()) return id.error();
    ids.push_back(*id);
    return ids;
  }
  for (const std::string& arg : args) {
    auto as_id = by_id(ctx, arg);
    auto as_name = by_name(ctx, arg);
    if (as_id.ok() && as_name.ok()) {
      return errors::ClientErrorf(
          "two '%v' objects has been found: one with id '%v' and other with name '%v'. Please "
          "specify explicitly which object identifier is assumed using --id or --name flag "
          "instead of positional argument",
          Kind, arg, arg);
    }
    if (as_id.ok()) {
      ids.push_back(*as_id);
    } else if (as_name.ok()) {
      ids.push_back(*as_name);
    } else if (errors::CodeOf(as_id.error()) == errors::StatusCode::kNotFound) {
      return errors::ClientErrorf("%v with id or name %q not found", Kind, arg);
    } else {
      return as_id.error();
    }
  }
  return ids;
}

}  // namespace tq::reqbuild::getref
