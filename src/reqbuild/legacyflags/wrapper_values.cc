#include "reqbuild/legacyflags/wrapper_values.h"

#include "lib/gofmt/strconv.h"

namespace tq::reqbuild::legacyflags {

std::string BoolWrapperValue::String() const {
  if (*target_ == nullptr) return "";
  return (*target_)->value() ? "true" : "false";
}

cli::Error BoolWrapperValue::Set(std::string_view text) {
  if (text.empty()) {
    target_->reset();
    return cli::Error();
  }
  auto b = lib::gofmt::ParseBool(text);
  if (!b.ok()) return cli::Error::Failure(*b.error);
  auto p = std::make_unique<google::protobuf::BoolValue>();
  p->set_value(b.value);
  *target_ = std::move(p);
  return cli::Error();
}

std::string Int64WrapperValue::String() const {
  if (*target_ == nullptr) return "";
  return std::to_string((*target_)->value());
}

cli::Error Int64WrapperValue::Set(std::string_view text) {
  if (text.empty()) {
    target_->reset();
    return cli::Error();
  }
  auto n = lib::gofmt::ParseInt(text, 10, 64);
  if (!n.ok()) return cli::Error::Failure(*n.error);
  auto p = std::make_unique<google::protobuf::Int64Value>();
  p->set_value(n.value);
  *target_ = std::move(p);
  return cli::Error();
}

std::shared_ptr<BoolWrapperValue> BoolWrapperVar(
    cli::FlagSet& fs, std::unique_ptr<google::protobuf::BoolValue>* target, std::string_view name,
    const google::protobuf::BoolValue* value, std::string_view usage) {
  if (value != nullptr) {
    *target = std::make_unique<google::protobuf::BoolValue>(*value);
  } else {
    target->reset();
  }
  auto v = std::make_shared<BoolWrapperValue>(target);
  cli::Flag* flag = fs.Var(v, name, usage);
  flag->no_opt_def_val = "true";
  return v;
}

std::shared_ptr<Int64WrapperValue> Int64WrapperVar(
    cli::FlagSet& fs, std::unique_ptr<google::protobuf::Int64Value>* target, std::string_view name,
    const google::protobuf::Int64Value* value, std::string_view usage) {
  if (value != nullptr) {
    *target = std::make_unique<google::protobuf::Int64Value>(*value);
  } else {
    target->reset();
  }
  auto v = std::make_shared<Int64WrapperValue>(target);
  fs.Var(v, name, usage);
  return v;
}

}  // namespace tq::reqbuild::legacyflags
