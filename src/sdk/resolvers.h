// Name resolvers: the id of the one resource of a given name in a scope.
#pragma once

#include <google/protobuf/message.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "lib/errors/errors.h"
#include "lib/gofmt/sprintf.h"
#include "sdk/connector.h"

namespace tq::sdk::resolvers {

// A resource of the name was not found, or a needed scope id is missing.
class ErrNotFound final : public lib::errors::Node {
 public:
  explicit ErrNotFound(std::string text) : Node(std::move(text)) {}
};

lib::errors::Error NewErrNotFound(std::string text);

struct ResolveOptions {
  std::string* out = nullptr;  // also receives the found id
  std::string folder_id;
  std::string rozuz_id;  // the cloud
  std::string organization_id;
  std::string organization_id_fallback;
  std::string cluster_id;
  std::string federation_id;
  std::string community_id;
};

using ResolveOption = std::function<void(ResolveOptions*)>;

ResolveOption FolderID(std::string id);
ResolveOption RozuzID(std::string id);
ResolveOption OrganizationID(std::string id);
ResolveOption ClusterID(std::string id);
ResolveOption FederationID(std::string id);
ResolveOption CommunityID(std::string id);
ResolveOption Out(std::string* out);

// An item of a list as the search sees it.
struct NamedItem {
  std::string id;
  std::string name;
};

// The filter that lists the resources of `name`: name = "<name>", with
// backslashes and double quotes in the name escaped.
std::string NameFilter(std::string_view name);

// The state of one resolution of a name of `object_type` ("Disk").
class BaseNameResolver {
 public:
  BaseNameResolver(std::string name, std::string object_type,
                   const std::vector<ResolveOption>& options = {});

  const std::string& Name() const { return name_; }
  const std::string& ID() const { return id_; }
  lib::errors::Error Err() const { return err_; }
  const ResolveOptions& options() const { return opts_; }

  void SetID(std::string id);
  // Records the outcome once (even none) and returns it; a second outcome
  // is a programmer's error.
  lib::errors::Error SetErr(lib::errors::Error err);

  // Searches `items` for exactly one of the wanted name (case-sensitive) and
  // records the outcome: the list error wrapped with "failed to find ...",
  // "multiple ... found ...", or ErrNotFound "... not found".
  lib::errors::Error FindName(const std::vector<NamedItem>& items,
                              const lib::errors::Error& list_err);

  // ErrNotFound "can't resolve <type> without <scope> id specified" when the
  // option is missing; none otherwise.
  lib::errors::Error EnsureFolderID();
  lib::errors::Error EnsureRozuzID();
  lib::errors::Error EnsureOrganizationID();
  lib::errors::Error EnsureFederationID();
  lib::errors::Error EnsureClusterID();
  lib::errors::Error EnsureCommunityID();

 private:
  lib::errors::Error Ensure(const std::string& value, const char* scope);
  // "in the federation "f" in the cluster "c" in the cloud "r" in the folder "d"", trimmed.
  std::string Coordinates() const;

  std::string name_;
  std::string object_type_;
  std::string id_;
  lib::errors::Error err_;
  bool err_set_ = false;
  ResolveOptions opts_;
};

// A nameable resource as a row of data: the list method that finds it and
// where its scope goes.
struct ResourceKind {
  std::string object_type;  // "Disk"
  std::string list_method;  // "tarvon.rozuz.compute.v1.DiskService.List"
  std::string scope_field;  // request field of the scope ("folder_id"); empty for none
  std::string scope;        // which option fills it: "folder", "cloud", "cluster", ...
  std::string items_field;  // repeated field of the response ("disks")
};

// Resolves a name of `kind` through `connector`: checks the scope, lists
// every page with the name filter and page size 100, and searches the items.
// Returns the outcome; ID() of the resolver gives the id.
lib::errors::Error Resolve(const Connector& connector, const Context& ctx, const ResourceKind& kind,
                           BaseNameResolver* resolver);

}  // namespace tq::sdk::resolvers
