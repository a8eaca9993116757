// Scripted answers of the fake platform: what one call of a method gets back.
#pragma once

#include <google/protobuf/any.pb.h>
#include <google/protobuf/descriptor.h>
#include <google/protobuf/message_lite.h>
#include <grpcpp/support/status.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tarvon/rozuz/operation/operation.pb.h"

namespace tq::fakes {

// gRPC metadata as the fake sends and records it: lower-case keys, values as
// bytes (binary keys end in "-bin").
using Metadata = std::multimap<std::string, std::string>;

// `message` (a LITE class or a message of the pool) packed in an Any with the
// "type.googleapis.com/" prefix.
google::protobuf::Any PackAny(const google::protobuf::MessageLite& message);

// The life of an operation that the fake serves through OperationService.
struct OperationPlan {
  // The operation as it finally reads: id (empty: the fake picks one),
  // description, metadata, and either `response` or `error`. `done` is ignored.
  tarvon::rozuz::operation::Operation operation;
  // Get answers that still show it running (done false, no result); the next
  // Get shows it finished.
  int pending_polls = 0;
  // Get answers NOT_FOUND before any other answer.
  int not_found_polls = 0;
  // The creating call already answers it finished.
  bool done_at_once = false;
  // Sent as "x-operation-poll-interval" with every Get answer when not empty.
  std::string poll_interval;
};

// What goes on the wire for one call, checked against the method.
struct Answer {
  std::vector<std::string> messages;  // serialized messages of the output type
  grpc::Status status;
  Metadata headers;
  Metadata trailers;
  std::optional<OperationPlan> operation;  // the fake registers it and sends its first view
};

// One scripted answer. Build with the static functions, then add headers,
// trailers or further stream messages.
class Reply {
 public:
  // A response of the method's output type.
  static Reply Ok(const google::protobuf::MessageLite& response);
  // A response in text format or JSON of the method's output type.
  static Reply OkText(std::string text);
  static Reply OkJson(std::string json);
  // A failure; non-empty `details` go out as a serialized google.rpc.Status
  // in "grpc-status-details-bin".
  static Reply Error(grpc::StatusCode code, std::string message,
                     std::vector<google::protobuf::Any> details = {});
  // A failure given as the JSON of a google.rpc.Status (code, message, details).
  static Reply ErrorJson(std::string status_json);
  // An Operation that the fake holds from then on and serves through
  // OperationService Get and Cancel. The method must return Operation.
  static Reply Operation(OperationPlan plan);

  // Further messages of a server stream, sent in order.
  Reply& And(const google::protobuf::MessageLite& response);
  Reply& AndText(std::string text);
  Reply& AndJson(std::string json);
  // Ends the call with this status (after the messages of a stream).
  Reply& Fail(grpc::StatusCode code, std::string message,
              std::vector<google::protobuf::Any> details = {});
  // Response headers (sent before anything else) and trailers.
  Reply& Header(std::string key, std::string value);
  Reply& Trailer(std::string key, std::string value);

  // The wire form of this reply for `method`. False, with the reason in
  // `error`, when a message does not parse or has another type than the
  // method's output, or the shape does not fit the method (a unary success
  // needs exactly one message, a unary failure none).
  bool Resolve(const google::protobuf::MethodDescriptor& method, Answer* out,
               std::string* error) const;

 private:
  struct Payload {
    enum Form { kBytes, kText, kJson } form;
    std::string type_name;  // kBytes only
    std::string data;       // bytes, text format or JSON
  };

  std::vector<Payload> messages_;
  grpc::StatusCode code_ = grpc::StatusCode::OK;
  std::string status_message_;
  std::string details_;      // serialized google.rpc.Status, or empty
  std::string status_json_;  // ErrorJson only
  Metadata headers_;
  Metadata trailers_;
  std::optional<OperationPlan> operation_;
};

}  // namespace tq::fakes
