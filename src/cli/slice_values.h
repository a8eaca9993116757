// List and map flag values. A list flag's first occurrence replaces its default and later ones
// append; "stringSlice" reads each occurrence as comma-separated values, "stringArray" takes
// each occurrence whole; the maps read key=value pairs.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "cli/value.h"
#include "lib/gofmt/parsed.h"

namespace tq::cli {

// "stringSlice": each occurrence is one CSV record; prints as [a,b].
class StringSliceValue final : public Value, public SliceValue {
 public:
  StringSliceValue(std::vector<std::string>* target, std::vector<std::string> initial)
      : v_(target, std::move(initial)) {}
  std::string String() const override;
  Error Set(std::string_view text) override;
  std::string Type() const override { return "stringSlice"; }
  std::optional<bool> DefaultIsZero(std::string_view d) const override { return d == "[]"; }
  Error Append(std::string_view text) override;
  Error Replace(const std::vector<std::string>& items) override;
  std::vector<std::string> GetSlice() const override { return *v_.get(); }
  std::vector<std::string>* target() const { return v_.get(); }

 private:
  Target<std::vector<std::string>> v_;
  bool changed_ = false;
};

// "stringArray": each occurrence is one item, commas included.
class StringArrayValue final : public Value, public SliceValue {
 public:
  StringArrayValue(std::vector<std::string>* target, std::vector<std::string> initial)
      : v_(target, std::move(initial)) {}
  std::string String() const override;
  Error Set(std::string_view text) override;
  std::string Type() const override { return "stringArray"; }
  std::optional<bool> DefaultIsZero(std::string_view d) const override { return d == "[]"; }
  Error Append(std::string_view text) override;
  Error Replace(const std::vector<std::string>& items) override;
  std::vector<std::string> GetSlice() const override { return *v_.get(); }
  std::vector<std::string>* target() const { return v_.get(); }

 private:
  Target<std::vector<std::string>> v_;
  bool changed_ = false;
};

// "boolSlice": CSV of booleans (quote characters removed first).
class BoolSliceValue final : public Value, public SliceValue {
 public:
  BoolSliceValue(std::vector<bool>* target, std::vector<bool> initial)
      : v_(target, std::move(initial)) {}
  std::string String() const override;
  Error Set(std::string_view text) override;
  std::string Type() const override { return "boolSlice"; }
  Error Append(std::string_view text) override;
  Error Replace(const std::vector<std::string>& items) override;
  std::vector<std::string> GetSlice() const override;
  std::vector<bool>* target() const { return v_.get(); }

 private:
  Target<std::vector<bool>> v_;
  bool changed_ = false;
};

// Number lists split at every comma: "intSlice", "int32Slice", "int64Slice", "uintSlice",
// "float32Slice", "float64Slice".
template <typename T>
class NumberSliceValue final : public Value, public SliceValue {
 public:
  using ParseFn = lib::gofmt::Parsed<T> (*)(std::string_view);
  using FormatFn = std::string (*)(T);
  NumberSliceValue(std::vector<T>* target, std::vector<T> initial, std::string type_name,
                   ParseFn parse, FormatFn format)
      : v_(target, std::move(initial)),
        type_(std::move(type_name)),
        parse_(parse),
        format_(format) {}
  std::string String() const override;
  Error Set(std::string_view text) override;
  std::string Type() const override { return type_; }
  std::optional<bool> DefaultIsZero(std::string_view d) const override;
  Error Append(std::string_view text) override;
  Error Replace(const std::vector<std::string>& items) override;
  std::vector<std::string> GetSlice() const override;
  std::vector<T>* target() const { return v_.get(); }

 private:
  Target<std::vector<T>> v_;
  std::string type_;
  ParseFn parse_;
  FormatFn format_;
  bool changed_ = false;
};

// The element conversions of the number lists ("intSlice" and "uintSlice" are 64 bits wide).
lib::gofmt::Parsed<int64_t> ParseIntSliceItem(std::string_view s);    // decimal only
lib::gofmt::Parsed<int32_t> ParseInt32SliceItem(std::string_view s);  // base prefixes allowed
lib::gofmt::Parsed<int64_t> ParseInt64SliceItem(std::string_view s);  // base prefixes allowed
lib::gofmt::Parsed<uint64_t> ParseUintSliceItem(std::string_view s);  // decimal only
lib::gofmt::Parsed<float> ParseFloat32SliceItem(std::string_view s);
lib::gofmt::Parsed<double> ParseFloat64SliceItem(std::string_view s);
std::string FormatIntItem(int64_t v);
std::string FormatInt32Item(int32_t v);
std::string FormatUintItem(uint64_t v);
std::string FormatFloat32Item(float v);  // %f
std::string FormatFloat64Item(double v);

// "stringToString": a=1,b=2 (a single pair may hold commas; several pairs are read as CSV).
// The first occurrence replaces the default map, later ones merge into it.
class StringToStringValue final : public Value {
 public:
  StringToStringValue(std::map<std::string, std::string>* target,
                      std::map<std::string, std::string> initial)
      : v_(target, std::move(initial)) {}
  std::string String() const override;
  Error Set(std::string_view text) override;
  std::string Type() const override { return "stringToString"; }
  std::map<std::string, std::string>* target() const { return v_.get(); }

 private:
  Target<std::map<std::string, std::string>> v_;
  bool changed_ = false;
};

// "stringToInt": a=1,b=2 split at every comma; 64-bit values.
class StringToIntValue final : public Value {
 public:
  StringToIntValue(std::map<std::string, int64_t>* target, std::map<std::string, int64_t> initial)
      : v_(target, std::move(initial)) {}
  std::string String() const override;
  Error Set(std::string_view text) override;
  std::string Type() const override { return "stringToInt"; }
  std::map<std::string, int64_t>* target() const { return v_.get(); }

 private:
  Target<std::map<std::string, int64_t>> v_;
  bool changed_ = false;
};

extern template class NumberSliceValue<int32_t>;
extern template class NumberSliceValue<int64_t>;
extern template class NumberSliceValue<uint64_t>;
extern template class NumberSliceValue<float>;
extern template class NumberSliceValue<double>;

}  // namespace tq::cli
