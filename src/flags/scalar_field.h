// Scalar flag values over protobuf fields: the parser's typed value of the
// field's width, and the write of its current value into a message.
#pragma once

#include <google/protobuf/message.h>

#include <functional>
#include <memory>

#include "cli/value.h"

namespace tq::flags {

struct ScalarBinding {
  std::shared_ptr<cli::Value> value;
  // Writes the value's current content into the field of `msg`.
  std::function<void(google::protobuf::Message* msg)> write;
};

// For bool, string (not bytes), 32/64-bit signed and unsigned integers and
// floats; the value starts at `msg`'s field (zero when `msg` is null). Null
// value for other kinds.
ScalarBinding MakeScalarBinding(const google::protobuf::FieldDescriptor* field,
                                const google::protobuf::Message* msg);

// A value that hands each occurrence to `inner` and then calls `after`, so a
// flag writes straight into a field while the command line is parsed.
class WriteThroughValue final : public cli::Value {
 public:
  WriteThroughValue(std::shared_ptr<cli::Value> inner, std::function<void()> after)
      : inner_(std::move(inner)), after_(std::move(after)) {}
  std::string String() const override { return inner_->String(); }
  cli::Error Set(std::string_view text) override {
    cli::Error err = inner_->Set(text);
    if (err.ok()) after_();
    return err;
  }
  std::string Type() const override { return inner_->Type(); }
  std::optional<bool> DefaultIsZero(std::string_view d) const override {
    return inner_->DefaultIsZero(d);
  }
  const cli::Value& inner() const { return *inner_; }

 private:
  std::shared_ptr<cli::Value> inner_;
  std::function<void()> after_;
};

// Copies one singular field (scalar, enum or message) from `from` to `to`,
// replacing what `to` held; an unset field of `from` clears it in `to`.
void CopySingularField(const google::protobuf::Message& from, google::protobuf::Message* to,
                       const google::protobuf::FieldDescriptor* field);

}  // namespace tq::flags
