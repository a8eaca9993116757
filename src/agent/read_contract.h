// The read contract of get and list commands: the gRPC request itself as the
// run's input (protobuf JSON with the schema's field names), a direct unary
// call of the method, and the response (or the page's items) as the result.
#pragma once

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "agent/flags.h"
#include "agent/host.h"
#include "agent/resolve.h"
#include "lib/errors/result.h"

namespace tq::agent {

struct ReadContract {
  const google::protobuf::MethodDescriptor* method = nullptr;
  // The response type of a get, the item type of a list.
  const google::protobuf::Descriptor* output = nullptr;
  const google::protobuf::FieldDescriptor* items = nullptr;  // list only
  std::string required;                                      // get only: the id field

  bool list() const { return items != nullptr; }
};

// The result of a read call: ready-made JSON and the next-page token.
struct ReadResult {
  std::string data;
  std::string token;
};

class ReadCall {
 public:
  ReadCall(ReadContract contract, std::unique_ptr<google::protobuf::Message> request)
      : contract_(contract), request_(std::move(request)) {}

  const ReadContract& contract() const { return contract_; }
  const google::protobuf::Message& request() const { return *request_; }

  // Fills the scope ids of a list request from the profile, calls the method
  // and encodes the answer. Failures: "get SDK: %w", "connect to %s: %w",
  // "call %s: %w", "encode %s: %w".
  lib::errors::Result<ReadResult> Run(RunDependencies& deps);

 private:
  void ApplyProfileScope(RunDependencies& deps);

  ReadContract contract_;
  std::unique_ptr<google::protobuf::Message> request_;
};

// A container that forwards everything to another and keeps the last request
// model handed to ObserveCommandRequest.
class RequestObserver final : public framework::Dependencies, public CommandRequestObserver {
 public:
  explicit RequestObserver(framework::Dependencies* inner) : inner_(inner) {}

  void ObserveCommandRequest(const google::protobuf::Message& request) override {
    model_ = request.GetDescriptor();
  }
  const google::protobuf::Descriptor* model() const { return model_; }

  framework::Logger* Logger() override { return inner_->Logger(); }
  std::ostream& Stdout() override { return inner_->Stdout(); }
  std::ostream& Stderr() override { return inner_->Stderr(); }
  lib::errors::Error PrepareCommand(const framework::Context& ctx) override {
    return inner_->PrepareCommand(ctx);
  }
  lib::errors::Result<framework::Value> Filter(const framework::Context& ctx,
                                               const framework::Value& value) override {
    return inner_->Filter(ctx, value);
  }
  lib::errors::Result<std::string> Encode(const framework::Context& ctx,
                                          const framework::Value& value,
                                          std::string_view default_format,
                                          const std::vector<framework::Column>& columns) override {
    return inner_->Encode(ctx, value, default_format, columns);
  }
  bool PrintMetadata() override { return inner_->PrintMetadata(); }
  lib::fs::FileSystem& Filesystem() override { return inner_->Filesystem(); }
  std::string ConfigDir() override { return inner_->ConfigDir(); }
  bool Interactive() override { return inner_->Interactive(); }
  bool NoPager() override { return inner_->NoPager(); }
  std::string Getenv(std::string_view name) override { return inner_->Getenv(name); }
  lib::clock::Clock& Clock() override { return inner_->Clock(); }

 private:
  framework::Dependencies* inner_;
  const google::protobuf::Descriptor* model_ = nullptr;
};

// The method that takes `request_type` when exactly one method of the schema
// takes it, else null. The index is built once per process.
const google::protobuf::MethodDescriptor* MethodOfRequest(
    const google::protobuf::Descriptor* request_type);

// The contract of a method of the right shape, or nullopt.
std::optional<ReadContract> ResourceRead(const google::protobuf::MethodDescriptor* method);

struct Inspection {
  std::unique_ptr<FlagTable> flags;
  std::optional<ReadContract> contract;
};

// The flag table and the read contract of the last node of `path`.
// Failures: those of DescribeFlags, "find registered read %s: %w".
lib::errors::Result<Inspection> InspectCommand(const Path& path, framework::Dependencies* deps,
                                               bool globals_in_place);

// The JSON Schema of the compact input.
nlohmann::json InputSchema(const ReadContract& contract);

// The compact input (raw JSON, may be absent) as a read call with the run's
// global tokens, or a protocol error.
lib::errors::Result<ParsedInput> ParseReadInput(const ReadContract& contract,
                                                const std::optional<std::string>& input);

}  // namespace tq::agent
