// Scripted replies of the instance service for the instance command tests.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "commands/kit/command_test_util.h"
#include "fakes/fakecloud/reply.h"
#include "tarvon/rozuz/compute/v1/instance.pb.h"
#include "tarvon/rozuz/compute/v1/instance_service.pb.h"

namespace tq::commands::compute::instance::testing {

namespace v1 = tarvon::rozuz::compute::v1;

inline constexpr char kGet[] = "tarvon.rozuz.compute.v1.InstanceService.Get";
inline constexpr char kList[] = "tarvon.rozuz.compute.v1.InstanceService.List";
inline constexpr char kUpdate[] = "tarvon.rozuz.compute.v1.InstanceService.Update";
inline constexpr char kUpdateMetadata[] = "tarvon.rozuz.compute.v1.InstanceService.UpdateMetadata";
inline constexpr char kDelete[] = "tarvon.rozuz.compute.v1.InstanceService.Delete";

inline v1::Instance NewInstance(const std::string& id, const std::string& name = "") {
  v1::Instance instance;
  instance.set_id(id);
  instance.set_name(name);
  instance.set_folder_id("folder1");
  return instance;
}

// An operation that is already done with `response` and `metadata`.
inline fakes::Reply DoneOperation(const google::protobuf::MessageLite& response,
                                  const google::protobuf::MessageLite& metadata,
                                  const std::string& id = "op1") {
  fakes::OperationPlan plan;
  plan.operation.set_id(id);
  *plan.operation.mutable_metadata() = fakes::PackAny(metadata);
  *plan.operation.mutable_response() = fakes::PackAny(response);
  plan.done_at_once = true;
  return fakes::Reply::Operation(plan);
}

// The runner's own error: without the pipeline's "execute command: " and "run command: "
// wrapping and the usage hint the parser appends to its refusals.
inline std::string ErrorText(const lib::errors::Error& err) {
  std::string text = err ? err.Text() : "";
  for (std::string_view prefix : {"execute command: ", "run command: "}) {
    if (text.rfind(prefix, 0) == 0) text.erase(0, prefix.size());
  }
  if (auto usage = text.find("\n\nUsage: "); usage != std::string::npos) text.erase(usage);
  return text;
}

// The messages of a printed result as typed T.
template <class T>
std::vector<T> Items(const output::Result& result) {
  std::vector<T> out;
  for (const auto& m : result.messages()) {
    T item;
    item.ParseFromString(m->SerializeAsString());
    out.push_back(std::move(item));
  }
  return out;
}

}  // namespace tq::commands::compute::instance::testing
