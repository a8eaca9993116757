// Flag values: what a flag parses its text into, how it prints its current value, and the type
// word that help and the command tree show ("string", "int64", "duration", "stringSlice").
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/error.h"

namespace tq::cli {

class Value {
 public:
  virtual ~Value() = default;
  virtual std::string String() const = 0;
  // Parses one occurrence of the flag; the parser puts the flag's name around a failure.
  virtual Error Set(std::string_view text) = 0;
  virtual std::string Type() const = 0;
  // Whether `default_text` is this kind's zero value, which help leaves out; nullopt means the
  // generic rule (the current text is "", "0", "false" or "<nil>").
  virtual std::optional<bool> DefaultIsZero(std::string_view default_text) const {
    (void)default_text;
    return std::nullopt;
  }
};

// Offered by list values in addition to Value.
class SliceValue {
 public:
  virtual ~SliceValue() = default;
  virtual Error Append(std::string_view text) = 0;
  virtual Error Replace(const std::vector<std::string>& items) = 0;
  virtual std::vector<std::string> GetSlice() const = 0;
};

// Storage of a value: the caller's variable, or one the value owns when none is given.
template <typename T>
class Target {
 public:
  Target(T* target, T initial) {
    if (target == nullptr) {
      owned_ = std::make_unique<T>();
      target = owned_.get();
    }
    p_ = target;
    *p_ = std::move(initial);
  }
  T* get() const { return p_; }

 private:
  std::unique_ptr<T> owned_;
  T* p_;
};

class BoolValue final : public Value {
 public:
  BoolValue(bool* target, bool initial) : v_(target, initial) {}
  std::string String() const override;
  Error Set(std::string_view text) override;
  std::string Type() const override { return "bool"; }
  std::optional<bool> DefaultIsZero(std::string_view d) const override { return d == "false"; }
  bool* target() const { return v_.get(); }

 private:
  Target<bool> v_;
};

class StringValue final : public Value {
 public:
  StringValue(std::string* target, std::string initial) : v_(target, std::move(initial)) {}
  std::string String() const override { return *v_.get(); }
  Error Set(std::string_view text) override;
  std::string Type() const override { return "string"; }
  std::optional<bool> DefaultIsZero(std::string_view d) const override { return d.empty(); }
  std::string* target() const { return v_.get(); }

 private:
  Target<std::string> v_;
};

// Integers: "int" and "uint" (64 bits here), "int8" to "int64", "uint8" to "uint64". Text may
// carry a base prefix (0x, 0o, 0b, 0) and underscores (a sign only for the signed ones);
// out-of-range numbers are refused.
template <typename T>
class IntValue final : public Value {
 public:
  IntValue(T* target, T initial, std::string type_name)
      : v_(target, initial), type_(std::move(type_name)) {}
  std::string String() const override { return std::to_string(*v_.get()); }
  Error Set(std::string_view text) override;
  std::string Type() const override { return type_; }
  std::optional<bool> DefaultIsZero(std::string_view d) const override { return d == "0"; }
  T* target() const { return v_.get(); }

 private:
  Target<T> v_;
  std::string type_;
};

// "float32" over float, "float64" over double.
template <typename T>
class FloatValue final : public Value {
 public:
  FloatValue(T* target, T initial) : v_(target, initial) {}
  std::string String() const override;
  Error Set(std::string_view text) override;
  std::string Type() const override { return sizeof(T) == 4 ? "float32" : "float64"; }
  std::optional<bool> DefaultIsZero(std::string_view d) const override { return d == "0"; }
  T* target() const { return v_.get(); }

 private:
  Target<T> v_;
};

// "count": each bare occurrence adds one ("+1"), a number sets the count.
class CountValue final : public Value {
 public:
  CountValue(int64_t* target, int64_t initial) : v_(target, initial) {}
  std::string String() const override { return std::to_string(*v_.get()); }
  Error Set(std::string_view text) override;
  std::string Type() const override { return "count"; }
  std::optional<bool> DefaultIsZero(std::string_view d) const override { return d == "0"; }
  int64_t* target() const { return v_.get(); }

 private:
  Target<int64_t> v_;
};

// "duration": 1h30m, 1.5s, 300ms.
class DurationValue final : public Value {
 public:
  DurationValue(std::chrono::nanoseconds* target, std::chrono::nanoseconds initial)
      : v_(target, initial) {}
  std::string String() const override;
  Error Set(std::string_view text) override;
  std::string Type() const override { return "duration"; }
  std::optional<bool> DefaultIsZero(std::string_view d) const override {
    return d == "0" || d == "0s";
  }
  std::chrono::nanoseconds* target() const { return v_.get(); }

 private:
  Target<std::chrono::nanoseconds> v_;
};

extern template class IntValue<int8_t>;
extern template class IntValue<int16_t>;
extern template class IntValue<int32_t>;
extern template class IntValue<int64_t>;
extern template class IntValue<uint8_t>;
extern template class IntValue<uint16_t>;
extern template class IntValue<uint32_t>;
extern template class IntValue<uint64_t>;
extern template class FloatValue<float>;
extern template class FloatValue<double>;

}  // namespace tq::cli
