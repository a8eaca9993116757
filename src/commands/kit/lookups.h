// The standard lookups of a resource family for the resource argument: by ID the resource's Get,
// by name its name resolver in the folder.
#pragma once

#include <memory>
#include <string>

#include "commands/kit/resource_arg.h"
#include "commands/kit/run_services.h"
#include "lib/errors/errors.h"
#include "lib/errors/result.h"
#include "sdk/resolvers.h"
#include "sdk/services/client.h"
#include "sdk/services/resolver.h"

namespace tq::commands::kit {

// Sets the string field `field` of a typed request (through the schema's pool); stops the
// process when the request has no such field.
void SetRequestString(google::protobuf::MessageLite* request, std::string_view field,
                      const std::string& value);

// The ID of the one `Service` resource named `name` in the folder. Without a folder ID the
// resolvers' ErrNotFound "can't resolve <Type> without folder id specified"; otherwise the
// resolver's failures ("<Type> with name ... not found", "multiple ...", "failed to find ...").
template <class Service>
lib::errors::Result<std::string> ResolveNameInFolder(kit::Run& run, const std::string& name,
                                                     const std::string& folder_id) {
  auto sdk = run.SDK();
  if (!sdk.ok()) return sdk.error();
  sdk::services::NameResolver<Service> resolver(name, sdk::services::Client<Service>(*sdk),
                                                {sdk::resolvers::FolderID(folder_id)});
  if (auto err = resolver.EnsureFolderID()) return err;
  if (auto err = resolver.Run(run.call_ctx())) return err;
  return resolver.ID();
}

// The same for a resource whose names live in a cloud (folders): "can't resolve <Type> without
// cloud id specified" without one.
template <class Service>
lib::errors::Result<std::string> ResolveNameInCloud(kit::Run& run, const std::string& name,
                                                    const std::string& rozuz_id) {
  auto sdk = run.SDK();
  if (!sdk.ok()) return sdk.error();
  sdk::services::NameResolver<Service> resolver(name, sdk::services::Client<Service>(*sdk),
                                                {sdk::resolvers::RozuzID(rozuz_id)});
  if (auto err = resolver.EnsureRozuzID()) return err;
  if (auto err = resolver.Run(run.call_ctx())) return err;
  return resolver.ID();
}

// The lookups of `Service`: get_id sends Get with the value in `id_field` and returns the
// resource's id; resolve_name runs the name resolver. With a `not_found_word`, a not-found name
// (ErrNotFound, and only that) is reworded "<word> with name \"<name>\" not found: <cause>",
// which still counts as not found.
template <class Service>
kit::Lookup StandardLookup(std::string id_field, std::string not_found_word = "") {
  kit::Lookup lookup;
  lookup.get_id = [id_field](kit::Run& run,
                             const std::string& value) -> lib::errors::Result<std::string> {
    auto sdk = run.SDK();
    if (!sdk.ok()) return sdk.error();
    typename Service::Get::Request request;
    SetRequestString(&request, id_field, value);
    auto resource = sdk::services::Client<Service>(*sdk).template Call<typename Service::Get>(
        run.call_ctx(), request);
    if (!resource.ok()) return resource.error();
    return resource->id();
  };
  lookup.resolve_name = [not_found_word](
                            kit::Run& run, const std::string& name,
                            const std::string& folder_id) -> lib::errors::Result<std::string> {
    auto id = ResolveNameInFolder<Service>(run, name, folder_id);
    if (!id.ok() && !not_found_word.empty() &&
        lib::errors::As<sdk::resolvers::ErrNotFound>(id.error())) {
      return lib::errors::Errorf("%s with name %q not found: %w", not_found_word, name, id.error());
    }
    return id;
  };
  return lookup;
}


}  // namespace tq::commands::kit
