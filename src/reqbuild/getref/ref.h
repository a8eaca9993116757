// How an older-style command names the existing resources it works on: --id,
// --name, or positional arguments that are tried both as an id and as a name.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/flag_set.h"
#include "lib/errors/result.h"
#include "sdk/context.h"

namespace tq::reqbuild::getref {

// Maps a text (an id or a name) to the resource's id.
using Lookup =
    std::function<lib::errors::Result<std::string>(const sdk::Context& ctx, std::string_view text)>;

struct Ref {
  std::string ID;
  std::string Name;
  // The resource kind in messages: "cluster", "function", "api-gateway".
  std::string Kind;

  // Stores the kind, empties ID and Name and defines --id and --name.
  void Bind(cli::FlagSet& fs, std::string_view kind, std::string_view id_help,
            std::string_view name_help);

  // Client errors: "positional argument '<kind>' cannot be used together with
  // --id or --name flags", "either --id, --name or positional arg are
  // required", "only one of --id, --name or positional arg should be passed".
  // Empty values count as not given.
  lib::errors::Error Validate(const std::vector<std::string>& args) const;

  // One id per positional argument (both lookups run, by id first; one must
  // succeed: both is "two '<kind>' objects has been found: ...", neither is
  // "<kind> with id or name \"x\" not found" when the id lookup said NotFound,
  // else the id lookup's error), or the one id of --id / --name (the lookup's
  // error unchanged). The first error ends the resolution.
  lib::errors::Result<std::vector<std::string>> Resolve(const sdk::Context& ctx,
                                                        const std::vector<std::string>& args,
                                                        const Lookup& by_id,
                                                        const Lookup& by_name) const;
};

}  // namespace tq::reqbuild::getref
