#include "fakes/fakecloud/operation_store.h"

#include <utility>

namespace tq::fakes {

using tarvon::rozuz::operation::Operation;

Operation OperationStore::Show(const Entry& e) {
  Operation op = e.plan.operation;
  op.set_done(e.done);
  if (!e.done) op.clear_result();
  return op;
}

Operation OperationStore::Add(OperationPlan plan) {
  if (plan.operation.id().empty()) {
    std::string id;
    do {
      id = "fakeop" + std::to_string(next_id_++);
    } while (entries_.count(id) != 0);
    plan.operation.set_id(id);
  }
  Entry e;
  e.done = plan.done_at_once;
  e.plan = std::move(plan);
  std::string id = e.plan.operation.id();
  Entry& stored = entries_[id] = std::move(e);
  return Show(stored);
}

OperationStore::View OperationStore::Get(const std::string& id) {
  View v;
  auto it = entries_.find(id);
  if (it == entries_.end()) {
    v.status = grpc::Status(grpc::StatusCode::NOT_FOUND, "operation " + id + " not found");
    return v;
  }
  Entry& e = it->second;
  v.poll_interval = e.plan.poll_interval;
  if (e.plan.not_found_polls > 0) {
    --e.plan.not_found_polls;
    v.status = grpc::Status(grpc::StatusCode::NOT_FOUND, "operation " + id + " not found");
    return v;
  }
  if (!e.done) {
    if (e.plan.pending_polls > 0) {
      --e.plan.pending_polls;
    } else {
      e.done = true;
    }
  }
  v.operation = Show(e);
  return v;
}

OperationStore::View OperationStore::Cancel(const std::string& id) {
  View v;
  auto it = entries_.find(id);
  if (it == entries_.end()) {
    v.status = grpc::Status(grpc::StatusCode::NOT_FOUND, "operation " + id + " not found");
    return v;
  }
  Entry& e = it->second;
  v.poll_interval = e.plan.poll_interval;
  if (!e.done) {
    e.done = true;
    e.plan.operation.mutable_error()->set_code(static_cast<int>(grpc::StatusCode::CANCELLED));
    e.plan.operation.mutable_error()->set_message("operation cancelled");
    e.plan.operation.mutable_error()->clear_details();
  }
  v.operation = Show(e);
  return v;
}

}  // namespace tq::fakes
