// The flag value of an enum set by name: any case, "-" or "_" between words,
// the allowed names listed in help and offered for completion, and an empty
// text that clears.
#pragma once

#include <google/protobuf/descriptor.h>

#include <string>
#include <string_view>
#include <vector>

#include "cli/value.h"

namespace tq::flags {

// NETWORK_SSD -> "network-ssd".
std::string EnumNameToUserString(std::string_view name);
// "network-ssd" -> "NETWORK_SSD".
std::string UserStringToEnumName(std::string_view text);

class EnumValue final : public cli::Value {
 public:
  // `number` is the storage the flag writes (owned by the value when null);
  // it starts at `initial`.
  EnumValue(const google::protobuf::EnumDescriptor* type, int* number, int initial);

  // The current value's user form; "" for 0. A number the enum lacks prints
  // as the number.
  std::string String() const override;
  // "" stores 0 and marks the value cleared; else a name in any case with "-"
  // or "_". Failure: "Unexpected enum value, possible values: [...].\nAny case
  // and underscores are allowed." (a client error as the cause).
  cli::Error Set(std::string_view text) override;
  std::string Type() const override { return "enum"; }

  // User forms of the values that are not hidden (containing "unspecified"),
  // in number order.
  std::vector<std::string> CompletionValues() const;
  // " Possible Values: 'a', 'b'" (the help suffix).
  std::string ValuesSuffix() const;

  int number() const { return *n_.get(); }
  bool cleared() const { return cleared_; }
  const google::protobuf::EnumDescriptor* type() const { return type_; }

 private:
  struct Info {
    std::string name;
    int number;
  };
  const google::protobuf::EnumDescriptor* type_;
  cli::Target<int> n_;
  bool cleared_ = false;
  std::vector<Info> infos_;  // by number
};

}  // namespace tq::flags
