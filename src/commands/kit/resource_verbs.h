// The standard verbs of a resource group as rows over the service's typed rows: get (of many),
// list, delete (of many), add-labels/remove-labels and the listing of a resource's children
// (list-operations). A group names its resource once (ResourceSpec) and hands each builder the
// row of its texts; the builder fills in the reference, the flags and the run function.
//
// `Service` is a row struct of sdk/services (compute.h) with the rows Get, List, Delete, Update
// and ListOperations where the verb uses them.
#pragma once

#include <string>
#include <vector>

#include "commands/kit/labels.h"
#include "commands/kit/lookups.h"
#include "commands/kit/verb.h"

namespace tq::commands::kit {

// Reads the labels of a resource message and builds an update request with the ID, the mask
// "labels" and `labels` (through the schema's pool).
Labels LabelsOf(const google::protobuf::MessageLite& resource);
void FillLabelsUpdate(google::protobuf::MessageLite* request, std::string_view id_field,
                      const std::string& id, const Labels& labels);

// get: Get per resource; one → the resource, several → their list.
template <class Service>
Verb GetVerb(Verb row, ResourceSpec spec) {
  row.ref = spec;
  row.many = true;
  row.run = [id_field = spec.id_field](Call& c) {
    using Get = typename Service::Get;
    return GetMany<typename Get::Response>(c.ids(), [&](const std::string& id) {
      typename Get::Request request;
      SetRequestString(&request, id_field, id);
      return c.On<Service>().template Send<Get>(request);
    });
  };
  return row;
}

// list: the folder's resources (folder_id sent even when empty), up to --limit.
template <class Service>
Verb ListVerb(Verb row) {
  row.positional = Positional::kNone;
  row.limit = true;
  row.run = [](Call& c) {
    typename Service::List::Request request;
    SetRequestString(&request, "folder_id", c.run.FolderID());
    return c.On<Service>().template List<typename Service::List>(std::move(request));
  };
  return row;
}

// delete: Delete per resource, waited for in turn ("'<arg>' is deleting" over several).
template <class Service>
Verb DeleteVerb(Verb row, ResourceSpec spec) {
  row.ref = spec;
  row.many = true;
  row.async = true;
  row.run = [id_field = spec.id_field](Call& c) {
    return DeleteMany(c.run, c.args, c.ids(), [&](const std::string& id) {
      typename Service::Delete::Request request;
      SetRequestString(&request, id_field, id);
      return c.On<Service>().template SendAndWait<typename Service::Delete>(request);
    });
  };
  return row;
}

// add-labels (remove false) and remove-labels (remove true): Get, then Update with the labels
// merged and the mask "labels".
template <class Service>
Verb LabelsVerb(Verb row, ResourceSpec spec, bool remove) {
  row.ref = spec;
  row.async = true;
  row.flags.push_back(remove ? FlagRow{"labels", FlagKind::kStrings, kRemoveLabelsHelp}
                             : FlagRow{"labels", FlagKind::kMap, kAddLabelsHelp});
  row.check = [remove](const Flags& f) {
    return remove ? ValidateLabels({}, f.Strings("labels"), true)
                  : ValidateLabels(f.Map("labels"), {}, false);
  };
  row.run = [id_field = spec.id_field, remove](Call& c) -> lib::errors::Result<framework::Value> {
    typename Service::Get::Request get;
    SetRequestString(&get, id_field, c.id());
    auto resource = c.On<Service>().template Send<typename Service::Get>(get);
    if (!resource.ok()) return resource.error();
    const Labels none;
    const std::vector<std::string> no_keys;
    typename Service::Update::Request update;
    FillLabelsUpdate(&update, id_field, c.id(),
                     ApplyLabels(LabelsOf(*resource), remove ? none : c.flags.Map("labels"),
                                 remove ? c.flags.Strings("labels") : no_keys, remove));
    return c.On<Service>().template SendAndWait<typename Service::Update>(update);
  };
  return row;
}

// list-operations, and any list of a resource's children (Row: the paged row, e.g.
// Service::ListOperations): the parent by the reference, its ID in the request, up to --limit.
template <class Service, class Row = typename Service::ListOperations>
Verb ListChildrenVerb(Verb row, ResourceSpec spec) {
  row.ref = spec;
  row.limit = true;
  row.run = [id_field = spec.id_field](Call& c) {
    typename Row::Request request;
    SetRequestString(&request, id_field, c.id());
    return c.On<Service>().template List<Row>(std::move(request));
  };
  return row;
}

}  // namespace tq::commands::kit
