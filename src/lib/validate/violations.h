// The collector of broken validation rules and the gRPC status made of them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "google/rpc/error_details.pb.h"
#include "lib/validate/masked_field.h"

namespace tq::lib::validate {

// A gRPC status as plain data, so that layers below the SDK need not include
// gRPC: `details` holds a serialized google.rpc.Status (code, message and the
// detail messages), the binary error details that grpc::Status carries.
struct RpcStatus {
  int code = 0;
  std::string message;
  std::string details;
};

inline constexpr int kInvalidArgument = 3;
inline constexpr int kInternal = 13;

class Violations {
 public:
  struct Entry {
    std::string field;        // the node's path
    std::string description;  // the message of the rule
  };

  // Every field is checked.
  bool Check(const MaskedField&) const { return true; }

  // Appends one entry; entries keep the order in which they were added.
  void Add(const MaskedField& node, std::string message);

  // Records a fault of the schema's rules found while validating (a rule that
  // does not parse, a pattern that does not compile). The first one is kept;
  // it turns Err into an Internal status, so a broken rule never passes.
  void AddInternalError(std::string text);

  const std::vector<Entry>& entries() const { return entries_; }
  const std::string& internal_error() const { return internal_error_; }

  // True when no rule was broken and no rule was faulty.
  bool ok() const { return entries_.empty() && internal_error_.empty(); }

  // One field violation per entry, in order.
  std::vector<google::rpc::BadRequest::FieldViolation> Details() const;

  // Nothing when there are no entries or the code is 0. Otherwise a status
  // with the code and the text "<message>:" followed by "\n<path>: <message>"
  // per entry, carrying one google.rpc.BadRequest detail with all of them.
  // A recorded internal error gives code 13 and its text instead.
  std::optional<RpcStatus> Err(int code, std::string_view message) const;

  // Err(3, "Validation error").
  std::optional<RpcStatus> ValidationError() const;

 private:
  std::vector<Entry> entries_;
  std::string internal_error_;
};

}  // namespace tq::lib::validate
