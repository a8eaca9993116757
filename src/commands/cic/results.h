// The end of every hand-written verb of a generated tree that starts an operation: wait (or
// not, under --async) and return the operation result the framework prints, in the views of
// the service's command set. The interconnect and cloud-router verbs share it.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "commands/kit/lookups.h"
#include "commands/kit/verb.h"
#include "framework/value.h"
#include "lib/errors/errors.h"
#include "lib/errors/result.h"
#include "output/result.h"
#include "sdk/operation.h"

namespace tq::commands::cic {

// The command set whose views print the results ("cic", "v1").
struct SetName {
  std::string service;
  std::string version;
};
inline const SetName kCicV1{"cic", "v1"};

// Reads the resource of an operation that answers with Empty (the static routes).
using Refetch = std::function<lib::errors::Result<output::MessagePtr>()>;

// The operation's metadata and its response, or with `refetch` what that reads in place of the
// response (also under --async); "waiting for operation: %w" when the wait fails.
lib::errors::Result<framework::Value> Finish(kit::Call& c, sdk::operation::Operation op,
                                             const SetName& set, const Refetch& refetch = {});

// A typed message as a message of the schema's pool.
output::MessagePtr Dynamic(const google::protobuf::MessageLite& message);

// add-labels and remove-labels: read the resource's labels, let `edit` change them, send the
// whole map under the mask "labels" and finish.
template <class S>
lib::errors::Result<framework::Value> ChangeLabels(
    kit::Call& c, const std::string& id_field, const SetName& set,
    const std::function<void(std::map<std::string, std::string>&)>& edit) {
  namespace errs = lib::errors;
  if (auto sdk = c.run.SDK(); !sdk.ok()) return errs::Errorf("getting SDK: %w", sdk.error());
  typename S::Get::Request get;
  kit::SetRequestString(&get, id_field, c.id());
  auto current = c.On<S>().template Send<typename S::Get>(get);
  if (!current.ok()) return errs::Errorf("calling Get: %w", current.error());
  std::map<std::string, std::string> labels(current->labels().begin(), current->labels().end());
  edit(labels);
  typename S::Update::Request update;
  kit::SetRequestString(&update, id_field, c.id());
  update.mutable_update_mask()->add_paths("labels");
  update.mutable_labels()->insert(labels.begin(), labels.end());
  auto op = c.On<S>().template Send<typename S::Update>(update);
  if (!op.ok()) return errs::Errorf("calling Update: %w", op.error());
  return Finish(c, std::move(op->Abstract()), set);
}

}  // namespace tq::commands::cic
