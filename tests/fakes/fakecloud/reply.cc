#include "fakes/fakecloud/reply.h"

#include <google/protobuf/io/tokenizer.h>
#include <google/protobuf/text_format.h>
#include <google/protobuf/util/json_util.h>

#include <cctype>
#include <memory>
#include <utility>

#include "google/rpc/status.pb.h"
#include "schema/pool.h"

namespace tq::fakes {
namespace {

namespace pb = google::protobuf;

constexpr char kOperationType[] = "tarvon.rozuz.operation.Operation";

std::string StatusDetails(grpc::StatusCode code, const std::string& message,
                          std::vector<pb::Any> details) {
  if (details.empty()) return "";
  google::rpc::Status status;
  status.set_code(code);
  status.set_message(message);
  for (pb::Any& d : details) *status.add_details() = std::move(d);
  return status.SerializeAsString();
}

// Keeps the first complaint of the text-format parser for the script's error.
class TextErrors : public pb::io::ErrorCollector {
 public:
  void AddError(int line, int column, const std::string& message) override {
    if (first.empty())
      first = std::to_string(line + 1) + ":" + std::to_string(column + 1) + ": " + message;
  }
  std::string first;
};

// Parses text format or JSON into a new message of `type`.
std::unique_ptr<pb::Message> ParseAs(const pb::Descriptor& type, bool json, const std::string& data,
                                     std::string* error) {
  std::unique_ptr<pb::Message> m = schema::NewMessage(type.full_name());
  if (m == nullptr) {
    *error = "type " + type.full_name() + " is not in the schema";
    return nullptr;
  }
  if (json) {
    auto status = pb::util::JsonStringToMessage(data, m.get());
    if (!status.ok()) {
      *error = "bad JSON of " + type.full_name() + ": " + std::string(status.message());
      return nullptr;
    }
  } else {
    TextErrors errors;
    pb::TextFormat::Parser parser;
    parser.RecordErrorsTo(&errors);
    if (!parser.ParseFromString(data, m.get())) {
      *error = "bad text format of " + type.full_name() + ": " + errors.first;
      return nullptr;
    }
  }
  return m;
}

// gRPC refuses metadata keys with capitals.
std::string Lower(std::string key) {
  for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return key;
}

}  // namespace

pb::Any PackAny(const pb::MessageLite& message) {
  pb::Any any;
  any.set_type_url("type.googleapis.com/" + message.GetTypeName());
  any.set_value(message.SerializeAsString());
  return any;
}

Reply Reply::Ok(const pb::MessageLite& response) { return Reply().And(response); }

Reply Reply::OkText(std::string text) { return Reply().AndText(std::move(text)); }

Reply Reply::OkJson(std::string json) { return Reply().AndJson(std::move(json)); }

Reply Reply::Error(grpc::StatusCode code, std::string message, std::vector<pb::Any> details) {
  return Reply().Fail(code, std::move(message), std::move(details));
}

Reply Reply::ErrorJson(std::string status_json) {
  Reply r;
  r.status_json_ = std::move(status_json);
  return r;
}

Reply Reply::Operation(OperationPlan plan) {
  Reply r;
  r.operation_ = std::move(plan);
  return r;
}

Reply& Reply::And(const pb::MessageLite& response) {
  messages_.push_back({Payload::kBytes, response.GetTypeName(), response.SerializeAsString()});
  return *this;
}

Reply& Reply::AndText(std::string text) {
  messages_.push_back({Payload::kText, "", std::move(text)});
  return *this;
}

Reply& Reply::AndJson(std::string json) {
  messages_.push_back({Payload::kJson, "", std::move(json)});
  return *this;
}

Reply& Reply::Fail(grpc::StatusCode code, std::string message, std::vector<pb::Any> details) {
  code_ = code;
  details_ = StatusDetails(code, message, std::move(details));
  status_message_ = std::move(message);
  status_json_.clear();
  return *this;
}

Reply& Reply::Header(std::string key, std::string value) {
  headers_.emplace(Lower(std::move(key)), std::move(value));
  return *this;
}

Reply& Reply::Trailer(std::string key, std::string value) {
  trailers_.emplace(Lower(std::move(key)), std::move(value));
  return *this;
}

bool Reply::Resolve(const pb::MethodDescriptor& method, Answer* out, std::string* error) const {
  const pb::Descriptor& output = *method.output_type();
  Answer a;
  a.headers = headers_;
  a.trailers = trailers_;

  for (const Payload& p : messages_) {
    if (p.form == Payload::kBytes) {
      if (p.type_name != output.full_name()) {
        *error = "response of type " + p.type_name + " where " + method.full_name() + " returns " +
                 output.full_name();
        return false;
      }
      a.messages.push_back(p.data);
      continue;
    }
    std::unique_ptr<pb::Message> m = ParseAs(output, p.form == Payload::kJson, p.data, error);
    if (m == nullptr) return false;
    a.messages.push_back(m->SerializeAsString());
  }

  if (!status_json_.empty()) {
    const pb::Descriptor* status_type = schema::FindMessage("google.rpc.Status");
    if (status_type == nullptr) {
      *error = "google.rpc.Status is not in the schema";
      return false;
    }
    std::unique_ptr<pb::Message> dyn = ParseAs(*status_type, true, status_json_, error);
    if (dyn == nullptr) return false;
    google::rpc::Status status;
    status.ParseFromString(dyn->SerializeAsString());
    if (status.code() == 0) {
      *error = "an error reply needs a non-zero code";
      return false;
    }
    a.status = grpc::Status(static_cast<grpc::StatusCode>(status.code()), status.message(),
                            status.details().empty() ? "" : status.SerializeAsString());
  } else {
    a.status = grpc::Status(code_, status_message_, details_);
  }

  if (operation_.has_value()) {
    if (output.full_name() != kOperationType) {
      *error = method.full_name() + " does not return an Operation";
      return false;
    }
    if (!a.messages.empty() || !a.status.ok()) {
      *error = "an operation reply carries neither messages nor a failure";
      return false;
    }
    a.operation = operation_;
  } else if (!method.server_streaming()) {
    if (a.status.ok() && a.messages.size() != 1) {
      *error = method.full_name() + " is unary: a success needs exactly one response, got " +
               std::to_string(a.messages.size());
      return false;
    }
    if (!a.status.ok() && !a.messages.empty()) {
      *error = method.full_name() + " is unary: a failure carries no response";
      return false;
    }
  }
  *out = std::move(a);
  return true;
}

}  // namespace tq::fakes
