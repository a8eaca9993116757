// A list flag of schema enum values given by full name ("a,b"); the first
// occurrence replaces the default, later ones append.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cli/value.h"
#include "reqbuild/legacyflags/enum_value.h"
#include "reqbuild/legacyflags/set_var.h"

namespace tq::reqbuild::legacyflags {

class EnumListTarget {
 public:
  EnumListTarget(const google::protobuf::EnumDescriptor* descriptor,
                 std::function<std::vector<int>()> get, std::function<void(std::vector<int>)> set);
  const google::protobuf::EnumDescriptor* descriptor() const { return descriptor_; }
  std::vector<int> Get() const { return get_(); }
  void Set(std::vector<int> numbers) const { set_(std::move(numbers)); }

 private:
  const google::protobuf::EnumDescriptor* descriptor_;
  std::function<std::vector<int>()> get_;
  std::function<void(std::vector<int>)> set_;
};

// EnumListRef(&statuses_, "tarvon.rozuz.compute.v1.Instance.Status").
template <typename E>
EnumListTarget EnumListRef(std::vector<E>* target, std::string_view enum_type) {
  return EnumListTarget(
      FindEnumOrDie(enum_type),
      [target] {
        std::vector<int> out;
        for (E e : *target) out.push_back(static_cast<int>(e));
        return out;
      },
      [target](std::vector<int> numbers) {
        target->clear();
        for (int n : numbers) target->push_back(static_cast<E>(n));
      });
}

class EnumListValue final : public cli::Value {
 public:
  explicit EnumListValue(EnumListTarget target) : target_(std::move(target)) {}
  // "['a', 'b-c']"; numbers the enum lacks are skipped.
  std::string String() const override;
  // Splits at "," and appends each value (upper-cased, "-" -> "_", full names
  // only). Failures name the whole text: "Unexpected enum value %s",
  // "Unspecified enum value '%s' is not allowed"; parts before the failing
  // one stay appended.
  cli::Error Set(std::string_view text) override;
  std::string Type() const override { return ""; }

 private:
  EnumListTarget target_;
  bool set_ = false;
};

// Stores `value` into the target when given and registers the flag with the
// usage unchanged.
std::shared_ptr<EnumListValue> EnumListVar(SetVar fs, EnumListTarget target, std::string_view name,
                                           const std::vector<int>* value, std::string_view usage);

}  // namespace tq::reqbuild::legacyflags
