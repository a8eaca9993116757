#include "output/template/template.h"

#include <exception>
#include <mutex>

#include "lib/errors/panic.h"
#include "lib/gofmt/utf8.h"
#include "output/template/builtins.h"
#include "output/template/format.h"
#include "output/template/parse.h"
#include "output/template/template_internal.h"
#include "output/template/unicode.h"

namespace tq::output::tmpl {
namespace {

// A function name must be an identifier: a letter or '_', then letters,
// digits and '_'.
bool GoodName(std::string_view name) {
  if (name.empty()) return false;
  bool first = true;
  while (!name.empty()) {
    auto d = lib::gofmt::DecodeRune(name);
    char32_t r = d.rune;
    if (r != '_') {
      if (first && !IsLetter(r)) return false;
      if (!IsLetter(r) && !IsDigit(r)) return false;
    }
    first = false;
    name.remove_prefix(d.width);
  }
  return true;
}

}  // namespace

std::shared_ptr<const Function> Template::Common::FindFunction(std::string_view name,
                                                               bool* is_builtin) const {
  {
    std::shared_lock lock(mu_funcs);
    auto it = funcs.find(name);
    if (it != funcs.end()) {
      *is_builtin = false;
      return it->second;
    }
  }
  const FuncMap& builtins = Builtins();
  auto it = builtins.find(name);
  if (it != builtins.end()) {
    *is_builtin = true;
    return it->second;
  }
  return nullptr;
}

Template::Template(std::string name)
    : common_(std::make_shared<Common>()), data_(std::make_shared<Data>()) {
  data_->name = std::move(name);
}

const std::string& Template::name() const { return data_->name; }

const Tree* Template::tree() const { return data_->tree.get(); }

Template& Template::Funcs(const FuncMap& funcs) {
  std::unique_lock lock(common_->mu_funcs);
  for (const auto& [name, fn] : funcs) {
    if (!GoodName(name))
      lib::errors::Panic("function name " + QuoteString(name) + " is not a valid identifier");
    if (fn == nullptr || !fn->type() || fn->type()->kind != Kind::kFunc)
      lib::errors::Panic("value for " + name + " not a function");
    if (!fn->type()->result) {
      lib::errors::Panic("function " + name + " has " + (fn->type()->returns_error ? "1" : "0") +
                         " return values; should be 1 or 2");
    }
    common_->funcs[name] = fn;
  }
  return *this;
}

Template& Template::Option(std::initializer_list<std::string_view> options) {
  for (std::string_view opt : options) {
    if (opt.empty()) lib::errors::Panic("empty option string");
    size_t eq = opt.find('=');
    if (eq != std::string_view::npos && opt.substr(0, eq) == "missingkey") {
      std::string_view value = opt.substr(eq + 1);
      if (value == "invalid" || value == "default") {
        common_->missing_key = MissingKey::kInvalid;
        continue;
      }
      if (value == "zero") {
        common_->missing_key = MissingKey::kZero;
        continue;
      }
      if (value == "error") {
        common_->missing_key = MissingKey::kError;
        continue;
      }
    }
    lib::errors::Panic("unrecognized option: " + std::string(opt));
  }
  return *this;
}

Template& Template::Option(std::span<const std::string> options) {
  for (const std::string& opt : options) Option({std::string_view(opt)});
  return *this;
}

Template& Template::Delims(std::string_view left, std::string_view right) {
  data_->left_delim = left;
  data_->right_delim = right;
  return *this;
}

std::optional<Error> Template::Parse(std::string_view text) {
  TreeSet trees;
  std::optional<Error> err;
  try {
    std::shared_lock lock(common_->mu_funcs);
    const Common& common = *common_;
    err = ParseTemplates(
        data_->name, text, data_->left_delim, data_->right_delim,
        [&common](std::string_view name) {
          return common.funcs.find(name) != common.funcs.end() ||
                 Builtins().find(name) != Builtins().end();
        },
        &trees);
  } catch (const std::exception& e) {
    err = Error::New("template: " + data_->name + ": " + e.what());
  }
  if (err) return Error::Parse(std::move(*err));
  for (auto& [name, tree] : trees) AddParseTree(name, std::move(tree));
  return std::nullopt;
}

Template Template::AddParseTree(std::string_view name, std::shared_ptr<const Tree> tree) {
  std::unique_lock lock(common_->mu_tmpl);
  std::shared_ptr<Data> target = data_;
  if (name != data_->name) {
    target = std::make_shared<Data>();
    target->name = std::string(name);
    target->left_delim = data_->left_delim;
    target->right_delim = data_->right_delim;
  }
  // A template of that name that has a tree keeps it against an empty one.
  bool registered = false;
  auto it = common_->tmpl.find(name);
  if (!(it != common_->tmpl.end() && IsEmptyTree(tree ? tree->root.get() : nullptr) &&
        it->second->tree)) {
    common_->tmpl[std::string(name)] = target;
    registered = true;
  }
  if (registered || !target->tree) target->tree = std::move(tree);
  return Template(common_, target);
}

std::optional<Template> Template::Lookup(std::string_view name) const {
  std::shared_ptr<const Data> found = common_->Find(name);
  if (!found) return std::nullopt;
  return Template(common_, std::const_pointer_cast<Data>(found));
}

std::optional<Error> Template::Execute(Writer& out, const Value& data) const {
  // Functions and resolvers are guarded where they are called; this catches
  // what adapters' callbacks or memory exhaustion throw, so nothing escapes.
  try {
    return ExecuteTree(*common_, *data_, out, data);
  } catch (const std::exception& e) {
    return Error::Exec(data_->name, Error::New("template: " + data_->name + ": " + e.what()));
  }
}

std::optional<Error> Template::Execute(std::string* out, const Value& data) const {
  StringWriter writer(out);
  return Execute(writer, data);
}

}  // namespace tq::output::tmpl
