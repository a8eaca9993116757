// What templates of one set share, for the executor.
#pragma once

#include <map>
#include <memory>
#include <shared_mutex>
#include <string>

#include "output/template/template.h"

namespace tq::output::tmpl {

struct Template::Data {
  std::string name;
  std::shared_ptr<const Tree> tree;
  std::string left_delim;
  std::string right_delim;
};

struct Template::Common {
  mutable std::shared_mutex mu_tmpl;
  std::map<std::string, std::shared_ptr<Template::Data>, std::less<>> tmpl;
  MissingKey missing_key = MissingKey::kInvalid;
  mutable std::shared_mutex mu_funcs;
  FuncMap funcs;

  std::shared_ptr<const Template::Data> Find(std::string_view name) const {
    std::shared_lock lock(mu_tmpl);
    auto it = tmpl.find(name);
    if (it == tmpl.end()) return nullptr;
    return it->second;
  }

  // The template's own function first, then the built-in one.
  std::shared_ptr<const Function> FindFunction(std::string_view name, bool* is_builtin) const;
};

// Executes `data`'s tree with `dot`; the executor behind Template::Execute.
std::optional<Error> ExecuteTree(const Template::Common& common, const Template::Data& data,
                                 Writer& out, const Value& dot);

}  // namespace tq::output::tmpl
