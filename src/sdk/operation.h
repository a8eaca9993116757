// Long-running operations: an Operation message with its expected metadata
// and response types, unpacked and checked, and polled until done.
//
// Metadata and response are messages of the schema's pool; TypedOperation
// gives them as LITE classes.
#pragma once

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "lib/errors/panic.h"
#include "lib/errors/result.h"
#include "schema/pool.h"
#include "sdk/connector.h"
#include "tarvon/rozuz/operation/operation.pb.h"

namespace tq::sdk::operation {

using OperationProto = tarvon::rozuz::operation::Operation;

// Reads the operation once.
using PollFunc = std::function<lib::errors::Result<OperationProto>(
    const Context& ctx, const std::string& id, const CallOptions& options)>;
// The pause before the next poll, by 0-based attempt number.
using PollIntervalFunc = std::function<std::chrono::nanoseconds(int attempt)>;

// One second, whatever the attempt.
PollIntervalFunc DefaultInterval();

// What a kind of operation contributes.
struct Concretization {
  PollFunc poll;
  const google::protobuf::Descriptor* metadata_type = nullptr;  // of schema::Pool()
  const google::protobuf::Descriptor* response_type = nullptr;
  // The id of the resource the operation works on; empty for kinds without one.
  std::function<std::string(const google::protobuf::Message& metadata)> resource_id;
};

// The poll of every service client: OperationService.Get through `connector`.
PollFunc ServicePoll(std::shared_ptr<const Connector> connector);

// The operation's failure as a status error (code, message, details); none
// when it has no error or its code is 0.
lib::errors::Error OperationError(const OperationProto& proto);
// The response unpacked; null (and no error) when there is none.
lib::errors::Result<std::shared_ptr<google::protobuf::Message>> OperationResponse(
    const OperationProto& proto);

// Polls until the operation is done. Up to three NotFound answers are
// tolerated over the whole wait; "x-operation-poll-interval" (whole seconds)
// in a reply's headers overrides the interval function for the next pause.
// Errors: "operation (id=%s) poll fail: %w", "operation (id=%s) wait context done: %w".
lib::errors::Result<OperationProto> PollUntilDone(const Context& ctx, const std::string& id,
                                                  const PollFunc& poll,
                                                  const PollIntervalFunc& interval,
                                                  const CallOptions& options = {});

class Operation {
 public:
  // Unpacks and checks the metadata and, for a done operation, the response.
  // A response of the wrong type is recorded (Err), not returned.
  static lib::errors::Result<Operation> New(OperationProto proto,
                                            std::shared_ptr<const Concretization> concretization);

  const std::string& ID() const { return proto_.id(); }
  const std::string& Description() const { return proto_.description(); }
  const std::string& CreatedBy() const { return proto_.created_by(); }
  bool Done() const { return proto_.done(); }
  // created_at in UTC; the Unix epoch when absent.
  std::chrono::system_clock::time_point CreatedAt() const;
  // The unpacked metadata, or null when the operation has none.
  const google::protobuf::Message* Metadata() const { return metadata_.get(); }
  // The resource id from the metadata; stops the process for a kind without one.
  std::string ResourceID() const;

  // Reads the operation once and replaces the state.
  lib::errors::Error PollOnce(const Context& ctx, const CallOptions& options = {});
  // Waits until done: the response (null for none), or the failure
  // ("operation (id=%s) failed: %w", or a poll error).
  lib::errors::Result<std::shared_ptr<google::protobuf::Message>> Wait(
      const Context& ctx, const CallOptions& options = {});
  lib::errors::Result<std::shared_ptr<google::protobuf::Message>> WaitInterval(
      const Context& ctx, const PollIntervalFunc& interval, const CallOptions& options = {});

  // The recorded response-type error, else the operation's failure, else none.
  lib::errors::Error Err() const;
  // The response of a done operation (null for a failed one); stops the
  // process when not done or when a response error was recorded.
  std::shared_ptr<google::protobuf::Message> Response() const;
  // The response unpacked afresh; stops the process when not done.
  lib::errors::Result<std::shared_ptr<google::protobuf::Message>> RawResponse() const;
  const OperationProto& Proto() const { return proto_; }

 private:
  Operation() = default;

  OperationProto proto_;
  std::shared_ptr<const Concretization> concretization_;
  std::shared_ptr<google::protobuf::Message> metadata_;
  std::shared_ptr<google::protobuf::Message> response_;
  lib::errors::Error response_error_;
};

// An operation whose metadata and response are LITE classes M and R.
template <class M, class R>
class TypedOperation {
 public:
  explicit TypedOperation(Operation op) : op_(std::move(op)) {}

  Operation& Abstract() { return op_; }
  const Operation& Abstract() const { return op_; }

  // The metadata as M (default M when absent); stops the process when the
  // stored metadata has another type.
  M Metadata() const {
    M out;
    if (op_.Metadata() && !schema::FromDynamic(*op_.Metadata(), &out)) {
      lib::errors::Panicf("operation metadata is %s, not %s", op_.Metadata()->GetTypeName(),
                          out.GetTypeName());
    }
    return out;
  }
  // The response as R, or nullopt when there is none or it has another type.
  lib::errors::Result<std::optional<R>> Wait(const Context& ctx, const CallOptions& options = {}) {
    auto response = op_.Wait(ctx, options);
    if (!response.ok()) return response.error();
    return Convert(*response);
  }
  lib::errors::Result<std::optional<R>> WaitInterval(const Context& ctx,
                                                     const PollIntervalFunc& interval,
                                                     const CallOptions& options = {}) {
    auto response = op_.WaitInterval(ctx, interval, options);
    if (!response.ok()) return response.error();
    return Convert(*response);
  }

 private:
  static std::optional<R> Convert(const std::shared_ptr<google::protobuf::Message>& message) {
    R out;
    if (!message || !schema::FromDynamic(*message, &out)) return std::nullopt;
    return out;
  }

  Operation op_;
};

// The concretization of an operation-returning method of the schema
// ("pkg.Service.Method"), with its operation option's types; null when the
// method is unknown or has no such option.
std::shared_ptr<const Concretization> ConcretizationOf(std::string_view method, PollFunc poll);

}  // namespace tq::sdk::operation
