// Test helpers: short builders for template data and a one-call run.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "output/template/template.h"
#include "output/template/value.h"

namespace tq::output::tmpl::tmpltest {

inline Value S(std::string s) { return Value::String(std::move(s)); }
inline Value I(int64_t v) { return Value::Int(v, IntType()); }
inline Value I64(int64_t v) { return Value::Int(v, Int64Type()); }
inline Value U64(uint64_t v) { return Value::Uint(v, Uint64Type()); }
inline Value F(double v) { return Value::Float(v); }
inline Value B(bool v) { return Value::Bool(v); }
inline Value Strings(std::vector<std::string> items) {
  std::vector<Value> values;
  for (auto& s : items) values.push_back(S(std::move(s)));
  return MakeList(StringType(), std::move(values));
}
inline Value StringMap(std::vector<std::pair<std::string, std::string>> entries) {
  std::vector<std::pair<Value, Value>> e;
  for (auto& [k, v] : entries) e.emplace_back(S(k), S(v));
  return MakeMap(StringType(), StringType(), std::move(e));
}

// A record type whose fields are the names of `fields`, and a record of it.
inline Value Record(const std::string& type_name,
                    std::vector<std::pair<std::string, Value>> fields) {
  std::vector<std::string> names;
  for (const auto& f : fields) names.push_back(f.first);
  return MakeRecord(RecordType(type_name, std::move(names)), std::move(fields));
}

struct RunResult {
  std::string out;
  std::optional<Error> err;
  // The output, or the error's text.
  std::string Text() const { return err ? err->text() : out; }
};

// Parses `text` with the template name `name` and the option, then executes it on `data`.
inline RunResult RunTemplate(std::string_view text, const Value& data, const FuncMap& funcs = {},
                             std::string_view option = "missingkey=default",
                             std::string name = "") {
  Template t(std::move(name));
  t.Funcs(funcs).Option({option});
  RunResult r;
  if ((r.err = t.Parse(text))) return r;
  r.err = t.Execute(&r.out, data);
  return r;
}

}  // namespace tq::output::tmpl::tmpltest
