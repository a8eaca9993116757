// Errors of the field-template engine: values with a text and an optional
// wrapped cause, so callers can find a typed failure anywhere in the chain.
#pragma once

#include <memory>
#include <string>

namespace tq::output::tmpl {

class Error {
 public:
  enum class Code {
    kOther,
    kParse,         // Parse failed; the text starts with "parse template: "
    kExec,          // Execute failed; name() is the template's name
    kMissingField,  // a field step named a field the value does not have
    kNilField,      // a field step went through a nil pointer or box
  };

  // A plain error with `text` and no cause.
  static Error New(std::string text);
  // An error whose text already contains its cause's text ("%w" placement).
  static Error Wrap(std::string text, Error cause);
  // "can't evaluate field F in type T (summary supports fields and registered
  // computed values, not arbitrary methods)".
  static Error MissingField(std::string type, std::string field);
  // "nil pointer evaluating T.F".
  static Error NilField(std::string type, std::string field);
  // The error of a failed execution: the cause's text, unwrapping to it.
  static Error Exec(std::string template_name, Error cause);
  // "parse template: " and the parser's message.
  static Error Parse(Error cause);

  const std::string& text() const { return text_; }
  Code code() const { return code_; }
  // The wrapped error, or null.
  const Error* cause() const { return cause_.get(); }
  // The first error with `code` in the chain, starting with this one; null if none.
  const Error* Find(Code code) const;

  // kExec: the template's name. kMissingField, kNilField: the type of the
  // value looked into, and the field's name.
  const std::string& name() const { return a_; }
  const std::string& type_name() const { return a_; }
  const std::string& field() const { return b_; }

 private:
  Error(Code code, std::string text) : code_(code), text_(std::move(text)) {}

  Code code_ = Code::kOther;
  std::string text_;
  std::string a_, b_;
  std::shared_ptr<const Error> cause_;
};

}  // namespace tq::output::tmpl
