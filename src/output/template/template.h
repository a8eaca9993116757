// Field templates: named templates that share functions, options and the
// templates defined with them; parsed once and executed any number of times
// against one value each.
//
//   Template t;                         // the summary encoder's use
//   t.Funcs(SummaryFuncs()).Option({"missingkey=default"});
//   if (auto err = t.Parse("{{ .Id }}")) ...   // "parse template: template: :1: ..."
//   std::string cell;
//   if (auto err = t.Execute(&cell, element)) ...
#pragma once

#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "output/template/error.h"
#include "output/template/node.h"
#include "output/template/value.h"

namespace tq::output::tmpl {

// Where execution writes. A failed write ends the execution and Execute
// returns that failure unchanged.
class Writer {
 public:
  virtual ~Writer() = default;
  virtual std::optional<Error> Write(std::string_view text) = 0;
};

class StringWriter : public Writer {
 public:
  explicit StringWriter(std::string* out) : out_(out) {}
  std::optional<Error> Write(std::string_view text) override {
    out_->append(text);
    return std::nullopt;
  }

 private:
  std::string* out_;
};

// What a field step yields for a map key that is missing.
enum class MissingKey { kInvalid, kZero, kError };

class Template {
 public:
  // An empty template with `name` (the summary encoder leaves it empty).
  explicit Template(std::string name = "");

  const std::string& name() const;

  // Adds `funcs` to the functions templates may call; a name already there is
  // replaced. A name that is not an identifier, a missing function or one
  // without a result is a programming error: the process stops.
  Template& Funcs(const FuncMap& funcs);

  // Applies "missingkey=invalid" (or "default"), "missingkey=zero" and
  // "missingkey=error". Any other option stops the process.
  Template& Option(std::initializer_list<std::string_view> options);
  Template& Option(std::span<const std::string> options);

  // Action delimiters; empty means "{{" and "}}".
  Template& Delims(std::string_view left, std::string_view right);

  // Parses `text` and installs the template and every "define" and "block"
  // in it. Functions must be added before. Fails with "parse template: " and
  // the parser's message.
  std::optional<Error> Parse(std::string_view text);

  // Installs `tree` under `name` (this template when the names match) and
  // returns the template registered. An empty tree does not replace a
  // template of that name that has one.
  Template AddParseTree(std::string_view name, std::shared_ptr<const Tree> tree);

  // The template of that name defined together with this one.
  std::optional<Template> Lookup(std::string_view name) const;

  // Executes the template with `data` as dot, writing to `out`. Output
  // written before a failure stays written. Fails with an Error of code
  // kExec (its cause chain holds kMissingField or kNilField errors of field
  // steps), or with the writer's own failure.
  std::optional<Error> Execute(Writer& out, const Value& data) const;
  std::optional<Error> Execute(std::string* out, const Value& data) const;

  // The parsed tree, or null before Parse.
  const Tree* tree() const;

  struct Data;
  struct Common;

 private:
  Template(std::shared_ptr<Common> common, std::shared_ptr<Data> data)
      : common_(std::move(common)), data_(std::move(data)) {}

  std::shared_ptr<Common> common_;
  std::shared_ptr<Data> data_;
};

}  // namespace tq::output::tmpl
