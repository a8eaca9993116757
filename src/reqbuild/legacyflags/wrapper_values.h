// Optional booleans and 64-bit integers of hand-written commands, held as
// protobuf wrapper messages that stay absent unless the flag is given.
#pragma once

#include <google/protobuf/wrappers.pb.h>

#include <memory>
#include <string>
#include <string_view>

#include "cli/flag_set.h"
#include "cli/value.h"

namespace tq::reqbuild::legacyflags {

class BoolWrapperValue final : public cli::Value {
 public:
  explicit BoolWrapperValue(std::unique_ptr<google::protobuf::BoolValue>* target)
      : target_(target) {}
  std::string String() const override;  // "true"/"false"; "" when absent
  // "" makes it absent; else Go's boolean forms, the parser's error unchanged.
  cli::Error Set(std::string_view text) override;
  std::string Type() const override { return "bool"; }

 private:
  std::unique_ptr<google::protobuf::BoolValue>* target_;
};

class Int64WrapperValue final : public cli::Value {
 public:
  explicit Int64WrapperValue(std::unique_ptr<google::protobuf::Int64Value>* target)
      : target_(target) {}
  std::string String() const override;  // decimal; "" when absent
  // "" makes it absent; else a signed decimal, the parser's error unchanged.
  cli::Error Set(std::string_view text) override;
  std::string Type() const override { return "int64"; }

 private:
  std::unique_ptr<google::protobuf::Int64Value>* target_;
};

// Store a copy of `value` (nullptr: absent) and register the flag; a bare
// --flag of BoolWrapperVar means true.
std::shared_ptr<BoolWrapperValue> BoolWrapperVar(
    cli::FlagSet& fs, std::unique_ptr<google::protobuf::BoolValue>* target, std::string_view name,
    const google::protobuf::BoolValue* value, std::string_view usage);
std::shared_ptr<Int64WrapperValue> Int64WrapperVar(
    cli::FlagSet& fs, std::unique_ptr<google::protobuf::Int64Value>* target, std::string_view name,
    const google::protobuf::Int64Value* value, std::string_view usage);

}  // namespace tq::reqbuild::legacyflags
