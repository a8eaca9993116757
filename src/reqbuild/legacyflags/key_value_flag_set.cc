#include "reqbuild/legacyflags/key_value_flag_set.h"

namespace tq::reqbuild::legacyflags {

KeyValueFlagSetValue::KeyValueFlagSetValue(KeyValueCallback* callback)
    : callback_(callback), flag_set_(std::make_unique<flags::keyvalue::FlagSet>()) {
  callback_->BindFlags(*flag_set_);
}

cli::Error KeyValueFlagSetValue::Set(std::string_view text) {
  lib::errors::Error err = flag_set_->Parse(text);
  // Every occurrence gets a freshly bound set, so required properties and
  // "given" marks are per occurrence. The old set stays alive: callbacks may
  // keep asking it which properties its occurrence gave.
  retired_.push_back(std::move(flag_set_));
  flag_set_ = std::make_unique<flags::keyvalue::FlagSet>();
  callback_->FlagsParsed();
  callback_->BindFlags(*flag_set_);
  if (err) return cli::Error::Failure(err.Text(), err);
  return cli::Error();
}

std::shared_ptr<KeyValueFlagSetValue> KeyValueFlagSetVar(cli::FlagSet& fs,
                                                         KeyValueCallback* callback,
                                                         std::string_view name,
                                                         std::string_view usage) {
  auto v = std::make_shared<KeyValueFlagSetValue>(callback);
  std::string help(usage);
  help += "\nPossible property names:\n";
  help += v->FlagSet().Usage();
  fs.Var(v, name, help);
  return v;
}

cli::Flag* StringMapVar(cli::FlagSet& fs, std::map<std::string, std::string>* target,
                        std::string_view name, const std::map<std::string, std::string>& value,
                        std::string_view usage) {
  cli::Flag* flag = flags::stringmap::Var(&fs, target, name, usage);
  *target = value;
  return flag;
}

}  // namespace tq::reqbuild::legacyflags
