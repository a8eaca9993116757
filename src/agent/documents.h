// The wire format of the agent protocol: the request, the success and failure
// documents, metadata, stream objects and the error object. A reply is one
// compact JSON document and a line feed; "<", ">" and "&" inside strings are
// written as \u escapes.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "agent/json_value.h"
#include "lib/errors/errors.h"

namespace tq::agent {

inline constexpr int kProtocolVersion = 1;

// The request document; every member optional for the reader.
struct Request {
  std::optional<int64_t> version;
  std::string action;
  std::vector<std::string> command;
  std::optional<std::string> input;  // raw JSON, kept unparsed
  std::string profile;
  std::optional<int64_t> timeout_ms;
};

// What a command wrote on one stream.
struct StreamOutput {
  std::string encoding;  // "utf-8" or "base64"
  std::string content;
  bool truncated = false;
};

struct Metadata {
  std::string next_page_token;
  std::optional<std::string> operation;  // ready-made JSON
  std::optional<StreamOutput> stdout_stream;
  std::optional<StreamOutput> stderr_stream;
  bool streams_incomplete = false;

  bool Empty() const {
    return next_page_token.empty() && !operation && !stdout_stream && !stderr_stream &&
           !streams_incomplete;
  }
};

struct Violation {
  std::string field;
  std::string description;
};

struct ProtocolErrorData {
  std::string code;
  std::string message;
  std::string path;
  std::string request_id;
  std::string next_action;
  bool retryable = false;
  std::optional<int64_t> retry_after_ms;
  std::vector<Violation> violations;
  std::optional<int64_t> exit_code;
  std::optional<StreamOutput> stderr_stream;
};

// The error object as an error value: its text is its message, so it passes
// through ordinary wrapping and is found again with As<ProtocolError>.
class ProtocolError final : public lib::errors::Node {
 public:
  explicit ProtocolError(ProtocolErrorData data) : Node(data.message), data_(std::move(data)) {}
  const ProtocolErrorData& data() const { return data_; }

 private:
  ProtocolErrorData data_;
};

// An error object with code, path (may be empty) and message.
lib::errors::Error NewProtocolError(std::string code, std::string path, std::string message);
lib::errors::Error NewProtocolError(ProtocolErrorData data);

// The parts of one reply in document order. `data` is ready-made JSON.
struct Reply {
  int64_t version = kProtocolVersion;
  bool ok = true;
  std::optional<std::string> data;
  std::optional<Metadata> meta;
  std::optional<ProtocolErrorData> error;
};

// The compact JSON of each part.
std::string StreamJson(const StreamOutput& stream);
std::string MetadataJson(const Metadata& meta);
std::string ErrorJson(const ProtocolErrorData& error);
// The reply line without its line feed: members absent from `reply` are left out.
std::string ReplyJson(const Reply& reply);

// Writes the line and a line feed; false when the stream failed.
bool WriteReply(std::ostream& out, const Reply& reply);
// A success document: version 1, ok true, `data` (JSON null when absent) and
// `meta` when it has a member.
Reply SuccessReply(std::optional<std::string> data, const std::optional<Metadata>& meta);
Reply FailureReply(ProtocolErrorData error);

// Readers of the same objects, lenient: member names match regardless of
// case, unknown members and values of the wrong kind are ignored.
StreamOutput ReadStream(const JsonValue& value);
Metadata ReadMetadata(const JsonValue& value);
ProtocolErrorData ReadError(const JsonValue& value);

// The stream object of captured bytes: the text when it is valid UTF-8, else
// its standard Base64 with padding.
StreamOutput MakeStream(const std::string& bytes, bool truncated);

}  // namespace tq::agent
