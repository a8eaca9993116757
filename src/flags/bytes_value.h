// Flag values of raw bytes and of byte sizes.
#pragma once

#include <string>
#include <string_view>

#include "cli/value.h"
#include "view/unit_bytes.h"

namespace tq::flags {

// "bytesBase64|uint-list": base64 (standard, then URL-safe alphabet, both
// padded) or, when the text holds a comma, decimal byte values 0-255.
class BytesValue final : public cli::Value {
 public:
  explicit BytesValue(std::string* target) : v_(target, "") {}
  std::string String() const override;
  cli::Error Set(std::string_view text) override;
  std::string Type() const override { return "bytesBase64|uint-list"; }
  bool is_set() const { return is_set_; }
  const std::string& bytes() const { return *v_.get(); }

 private:
  cli::Target<std::string> v_;
  bool is_set_ = false;
};

// "bytesBase64": standard base64 with padding only.
class Base64Value final : public cli::Value {
 public:
  Base64Value(std::string* target, std::string initial) : v_(target, std::move(initial)) {}
  std::string String() const override;
  cli::Error Set(std::string_view text) override;
  std::string Type() const override { return "bytesBase64"; }
  const std::string& bytes() const { return *v_.get(); }

 private:
  cli::Target<std::string> v_;
};

// A byte size with a unit ("100MB"); "" unsets. Type "bytes" for fields,
// "string" where a oneof member takes the size as text. A rejected size fails
// with "Invalid bytes value %q. Example: 100MB" ("bytes") or with the
// grammar's "unmarshal byte size text: ..." ("string").
class UnitBytesValue final : public cli::Value {
 public:
  explicit UnitBytesValue(view::UnitBytes initial, std::string type = "bytes")
      : ub_(std::move(initial)), type_(std::move(type)) {}
  std::string String() const override { return ub_.String(); }
  cli::Error Set(std::string_view text) override;
  std::string Type() const override { return type_; }
  const view::UnitBytes& unit_bytes() const { return ub_; }

 private:
  view::UnitBytes ub_;
  std::string type_;
};

}  // namespace tq::flags
