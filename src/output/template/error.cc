#include "output/template/error.h"

namespace tq::output::tmpl {

Error Error::New(std::string text) { return Error(Code::kOther, std::move(text)); }

Error Error::Wrap(std::string text, Error cause) {
  Error e(Code::kOther, std::move(text));
  e.cause_ = std::make_shared<const Error>(std::move(cause));
  return e;
}

Error Error::MissingField(std::string type, std::string field) {
  Error e(Code::kMissingField, "can't evaluate field " + field + " in type " + type +
                                   " (summary supports fields and registered computed values, "
                                   "not arbitrary methods)");
  e.a_ = std::move(type);
  e.b_ = std::move(field);
  return e;
}

Error Error::NilField(std::string type, std::string field) {
  Error e(Code::kNilField, "nil pointer evaluating " + type + "." + field);
  e.a_ = std::move(type);
  e.b_ = std::move(field);
  return e;
}

Error Error::Exec(std::string template_name, Error cause) {
  Error e(Code::kExec, cause.text());
  e.a_ = std::move(template_name);
  e.cause_ = std::make_shared<const Error>(std::move(cause));
  return e;
}

Error Error::Parse(Error cause) {
  Error e(Code::kParse, "parse template: " + cause.text());
  e.cause_ = std::make_shared<const Error>(std::move(cause));
  return e;
}

const Error* Error::Find(Code code) const {
  for (const Error* e = this; e != nullptr; e = e->cause()) {
    if (e->code() == code) return e;
  }
  return nullptr;
}

}  // namespace tq::output::tmpl
