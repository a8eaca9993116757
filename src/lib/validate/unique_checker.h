// The state of one `unique` check over the elements of a list.
#pragma once

#include <google/protobuf/message_lite.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>

namespace tq::lib::validate {

// Strings, numbers, booleans and enum values compare by value; messages by
// their deterministic serialized bytes; doubles by ==, so -0 equals +0 and a
// NaN equals nothing. Once a value repeats the list stays not unique.
class UniqueChecker {
 public:
  void AddText(std::string_view text);
  void AddInt(int64_t value);
  void AddUint(uint64_t value);
  void AddFloat(double value);
  void AddBool(bool value);
  void AddMessage(const google::protobuf::MessageLite& message);

  // True while no value was seen twice.
  bool unique() const { return unique_; }

 private:
  void AddKey(std::string key);

  std::unordered_set<std::string> seen_;
  bool unique_ = true;
};

}  // namespace tq::lib::validate
