// The standard verbs of a compute resource group as runners over the service's typed rows: get,
// list, delete, add-labels/remove-labels, list-operations and the listing of a resource's
// children. A group names its resource once (ResourceSpec) and builds its leaves from these; a
// verb that differs is written as its own runner from the same pieces.
//
// `Service` is a row struct of sdk/services (compute.h) with the rows Get, List, Delete, Update
// and ListOperations where the verb uses them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cli/flag_set.h"
#include "commands/kit/resource_arg.h"
#include "commands/kit/run_services.h"
#include "commands/kit/verb_shapes.h"
#include "commands/kit/labels.h"
#include "commands/kit/lookups.h"
#include "commands/kit/wait_operation.h"
#include "flags/stringmap/stringmap.h"
#include "framework/command.h"
#include "commands/kit/completion.h"
#include "commands/kit/syncer.h"
#include "sdk/services/client.h"

namespace tq::commands::kit {

struct ResourceSpec {
  std::string kind;       // "instance", "disk-placement-group"
  std::string id_help;    // "Instance id."
  std::string name_help;  // "Instance name."
  std::string id_field;   // the resource's ID field in its requests ("instance_id")
  kit::Lookup lookup;  // usually StandardLookup<Service>(id_field)
};

// Reads the labels of a resource message and builds an update request with the ID, the mask
// "labels" and `labels` (through the schema's pool).
Labels LabelsOf(const google::protobuf::MessageLite& resource);
void FillLabelsUpdate(google::protobuf::MessageLite* request, std::string_view id_field,
                      const std::string& id, const Labels& labels);

// The common parts of every runner: the Completion that registers nothing.
class RunnerBase : public framework::BindRunner {
 public:
  lib::errors::Error RegisterFlagCompletion(cli::Command& cmd,
                                            framework::Dependencies* deps) override {
    return completion_.RegisterFlagCompletion(cmd, deps);
  }

 protected:
  commands::kit::Completion completion_;
};

template <class Service>
class GetRunner : public RunnerBase {
 public:
  explicit GetRunner(ResourceSpec spec) : spec_(std::move(spec)) {}
  lib::errors::Result<framework::FlagsLoad> BindFlags(cli::FlagSet& fs,
                                                      framework::Dependencies*) override {
    arg_.Bind(fs, spec_.kind, spec_.id_help, spec_.name_help);
    return framework::FlagsLoad();
  }
  lib::errors::Result<framework::Value> Run(const framework::Context& ctx,
                                            framework::Dependencies* deps,
                                            const std::vector<std::string>& args) override {
    kit::Run run(ctx, deps);
    auto ids = arg_.ResolveMany(run, args, spec_.lookup);
    if (!ids.ok()) return ids.error();
    auto sdk = run.SDK();
    if (!sdk.ok()) return sdk.error();
    sdk::services::Client<Service> client(*sdk);
    using Get = typename Service::Get;
    return kit::GetMany<typename Get::Response>(
        *ids, [&](const std::string& id) -> lib::errors::Result<typename Get::Response> {
          typename Get::Request request;
          SetRequestString(&request, spec_.id_field, id);
          return client.template Call<Get>(run.call_ctx(), request);
        });
  }

 private:
  ResourceSpec spec_;
  kit::Arg arg_;
};

// list: the folder's resources (folder_id sent even when empty), up to --limit.
template <class Service>
class ListRunner : public RunnerBase {
 public:
  lib::errors::Result<framework::FlagsLoad> BindFlags(cli::FlagSet& fs,
                                                      framework::Dependencies*) override {
    kit::BindLimitFlag(fs, &limit_);
    return framework::FlagsLoad();
  }
  lib::errors::Result<framework::Value> Run(const framework::Context& ctx,
                                            framework::Dependencies* deps,
                                            const std::vector<std::string>&) override {
    kit::Run run(ctx, deps);
    auto sdk = run.SDK();
    if (!sdk.ok()) return sdk.error();
    typename Service::List::Request request;
    SetRequestString(&request, "folder_id", run.FolderID());
    auto it = sdk::services::Client<Service>(*sdk).template Iterator<typename Service::List>(
        run.call_ctx(), request);
    return kit::TakeList(it, limit_);
  }

 private:
  int64_t limit_ = kit::kDefaultListLimit;
};

template <class Service>
class DeleteRunner : public RunnerBase {
 public:
  explicit DeleteRunner(ResourceSpec spec) : spec_(std::move(spec)) {}
  lib::errors::Result<framework::FlagsLoad> BindFlags(cli::FlagSet& fs,
                                                      framework::Dependencies*) override {
    arg_.Bind(fs, spec_.kind, spec_.id_help, spec_.name_help);
    fs.BoolVarP(syncer_.async_target(), commands::kit::kAsyncFlag, "", false,
                commands::kit::kAsyncUsage);
    return framework::FlagsLoad();
  }
  lib::errors::Result<framework::Value> Run(const framework::Context& ctx,
                                            framework::Dependencies* deps,
                                            const std::vector<std::string>& args) override {
    kit::Run run(ctx, deps);
    auto ids = arg_.ResolveMany(run, args, spec_.lookup);
    if (!ids.ok()) return ids.error();
    auto sdk = run.SDK();
    if (!sdk.ok()) return sdk.error();
    sdk::services::Client<Service> client(*sdk);
    using Delete = typename Service::Delete;
    return kit::DeleteMany(run, args, *ids,
                              [&](const std::string& id) -> lib::errors::Result<framework::Value> {
                                typename Delete::Request request;
                                SetRequestString(&request, spec_.id_field, id);
                                auto op = client.template Call<Delete>(run.call_ctx(), request);
                                if (!op.ok()) return op.error();
                                return WaitOperation(run, syncer_.Async(), *op);
                              });
  }

 private:
  ResourceSpec spec_;
  kit::Arg arg_;
  commands::kit::Syncer syncer_;
};

// add-labels (remove false) and remove-labels (remove true).
template <class Service>
class LabelsRunner : public RunnerBase {
 public:
  LabelsRunner(ResourceSpec spec, bool remove) : spec_(std::move(spec)), remove_(remove) {}
  lib::errors::Result<framework::FlagsLoad> BindFlags(cli::FlagSet& fs,
                                                      framework::Dependencies*) override {
    arg_.Bind(fs, spec_.kind, spec_.id_help, spec_.name_help);
    fs.BoolVarP(syncer_.async_target(), commands::kit::kAsyncFlag, "", false,
                commands::kit::kAsyncUsage);
    if (remove_) {
      fs.StringSliceVarP(&keys_, "labels", "", {}, kRemoveLabelsHelp);
    } else {
      flags::stringmap::Var(&fs, &labels_, "labels", kAddLabelsHelp);
    }
    return framework::FlagsLoad();
  }
  lib::errors::Result<framework::Value> Run(const framework::Context& ctx,
                                            framework::Dependencies* deps,
                                            const std::vector<std::string>& args) override {
    if (auto err = ValidateLabels(labels_, keys_, remove_)) return err;
    kit::Run run(ctx, deps);
    auto id = arg_.Resolve(run, args, spec_.lookup);
    if (!id.ok()) return id.error();
    auto sdk = run.SDK();
    if (!sdk.ok()) return sdk.error();
    sdk::services::Client<Service> client(*sdk);
    typename Service::Get::Request get;
    SetRequestString(&get, spec_.id_field, *id);
    auto resource = client.template Call<typename Service::Get>(run.call_ctx(), get);
    if (!resource.ok()) return resource.error();
    typename Service::Update::Request update;
    FillLabelsUpdate(&update, spec_.id_field, *id,
                     ApplyLabels(LabelsOf(*resource), labels_, keys_, remove_));
    auto op = client.template Call<typename Service::Update>(run.call_ctx(), update);
    if (!op.ok()) return op.error();
    return WaitOperation(run, syncer_.Async(), *op);
  }

 private:
  ResourceSpec spec_;
  bool remove_;
  kit::Arg arg_;
  commands::kit::Syncer syncer_;
  Labels labels_;
  std::vector<std::string> keys_;
};

// list-operations, and any list of a resource's children (Row: the paged row, e.g.
// Service::ListOperations or Service::ListDisks): the parent by the resource argument, its ID in
// the request, up to --limit items through the iterator.
template <class Service, class Row>
class ListChildrenRunner : public RunnerBase {
 public:
  explicit ListChildrenRunner(ResourceSpec spec) : spec_(std::move(spec)) {}
  lib::errors::Result<framework::FlagsLoad> BindFlags(cli::FlagSet& fs,
                                                      framework::Dependencies*) override {
    arg_.Bind(fs, spec_.kind, spec_.id_help, spec_.name_help);
    kit::BindLimitFlag(fs, &limit_);
    return framework::FlagsLoad();
  }
  lib::errors::Result<framework::Value> Run(const framework::Context& ctx,
                                            framework::Dependencies* deps,
                                            const std::vector<std::string>& args) override {
    kit::Run run(ctx, deps);
    auto id = arg_.Resolve(run, args, spec_.lookup);
    if (!id.ok()) return id.error();
    auto sdk = run.SDK();
    if (!sdk.ok()) return sdk.error();
    typename Row::Request request;
    SetRequestString(&request, spec_.id_field, *id);
    auto it = sdk::services::Client<Service>(*sdk).template Iterator<Row>(run.call_ctx(), request);
    return kit::TakeList(it, limit_);
  }

 private:
  ResourceSpec spec_;
  kit::Arg arg_;
  int64_t limit_ = kit::kDefaultListLimit;
};

template <class Service>
using ListOperationsRunner = ListChildrenRunner<Service, typename Service::ListOperations>;

}  // namespace tq::commands::kit
