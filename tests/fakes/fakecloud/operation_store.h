// The operations the fake platform holds, and how Get and Cancel see them.
// Not thread-safe: the owner locks.
#pragma once

#include <grpcpp/support/status.h>

#include <map>
#include <string>

#include "fakes/fakecloud/reply.h"
#include "tarvon/rozuz/operation/operation.pb.h"

namespace tq::fakes {

class OperationStore {
 public:
  // The answer to one Get or Cancel.
  struct View {
    grpc::Status status;                            // NOT_FOUND for unknown ids
    tarvon::rozuz::operation::Operation operation;  // when status is OK
    std::string poll_interval;                      // the plan's, for every answer
  };

  // Holds the operation (replacing one of the same id) and returns what the
  // creating call answers: running, or finished when the plan says so.
  tarvon::rozuz::operation::Operation Add(OperationPlan plan);

  // One poll: NOT_FOUND while the plan asks for it, then running while
  // pending polls remain, then finished.
  View Get(const std::string& id);

  // A running operation becomes finished with CANCELLED; a finished one stays
  // as it is.
  View Cancel(const std::string& id);

 private:
  struct Entry {
    OperationPlan plan;
    bool done = false;
  };

  static tarvon::rozuz::operation::Operation Show(const Entry& e);

  std::map<std::string, Entry> entries_;
  int next_id_ = 1;
};

}  // namespace tq::fakes
