#include "commands/compute/helpers/metadata_files.h"

#include <cctype>

#include "lib/errors/errors.h"

namespace tq::commands::compute::helpers {

namespace errs = lib::errors;

namespace {

bool NameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool NameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

using Lookup = std::function<std::optional<std::string>(const std::string&)>;

class Expander {
 public:
  explicit Expander(const Lookup& lookup) : lookup_(lookup) {}

  errs::Result<std::string> Expand(std::string_view text) {
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
      char c = text[i];
      if (c != '$' || i + 1 >= text.size()) {
        out += c;
        ++i;
        continue;
      }
      char next = text[i + 1];
      if (next == '$') {
        out += '$';
        i += 2;
      } else if (next == '{') {
        size_t close = MatchingBrace(text, i + 2);
        if (close == std::string_view::npos) return errs::New("missing closing brace");
        auto value = Braced(text.substr(i + 2, close - i - 2));
        if (!value.ok()) return value.error();
        out += *value;
        i = close + 1;
      } else if (NameStart(next)) {
        size_t end = i + 1;
        while (end < text.size() && NameChar(text[end])) ++end;
        out += Get(std::string(text.substr(i + 1, end - i - 1))).value_or("");
        i = end;
      } else {
        out += c;
        ++i;
      }
    }
    return out;
  }

 private:
  // The position of the "}" that closes a "${" whose body starts at `from`.
  static size_t MatchingBrace(std::string_view text, size_t from) {
    int depth = 1;
    for (size_t j = from; j < text.size(); ++j) {
      if (text[j] == '$' && j + 1 < text.size() && text[j + 1] == '{') {
        ++depth;
        ++j;
      } else if (text[j] == '}' && --depth == 0) {
        return j;
      }
    }
    return std::string_view::npos;
  }

  std::optional<std::string> Get(const std::string& name) {
    if (auto it = assigned_.find(name); it != assigned_.end()) return it->second;
    return lookup_(name);
  }

  // The body of ${...}: a name, then nothing or an operator and its word.
  errs::Result<std::string> Braced(std::string_view body) {
    size_t n = 0;
    while (n < body.size() && NameChar(body[n])) ++n;
    if (n == 0 || !NameStart(body[0])) return errs::New("bad substitution");
    const std::string name(body.substr(0, n));
    std::optional<std::string> value = Get(name);
    std::string_view rest = body.substr(n);
    if (rest.empty()) return value.value_or("");
    const bool colon = rest.front() == ':';
    if (colon) rest.remove_prefix(1);
    if (rest.empty()) return errs::New("bad substitution");
    const char op = rest.front();
    std::string_view word = rest.substr(1);
    // With ":" an empty value counts as unset.
    const bool set = value.has_value() && !(colon && value->empty());
    switch (op) {
      case '-':
        if (set) return *value;
        return Expand(word);
      case '=': {
        if (set) return *value;
        auto expanded = Expand(word);
        if (!expanded.ok()) return expanded;
        assigned_[name] = *expanded;
        return expanded;
      }
      case '+':
        if (!set) return std::string();
        return Expand(word);
      default:
        return errs::New("bad substitution");
    }
  }

  const Lookup& lookup_;
  std::map<std::string, std::string> assigned_;
};

}  // namespace

errs::Result<std::string> ExpandEnv(std::string_view text, const Lookup& lookup) {
  return Expander(lookup).Expand(text);
}

errs::Result<std::map<std::string, std::string>> JoinMetadata(
    kit::Run& run, const std::map<std::string, std::string>& metadata,
    const std::map<std::string, std::string>& files) {
  std::map<std::string, std::string> out = metadata;
  // The run's environment tells no unset variable from an empty one: both read as unset.
  Lookup lookup = [&run](const std::string& name) -> std::optional<std::string> {
    std::string value = run.deps()->Getenv(name);
    if (value.empty()) return std::nullopt;
    return value;
  };
  for (const auto& [key, path] : files) {
    auto text = run.deps()->Filesystem().ReadFile(path);
    if (!text.ok()) return errs::Errorf("unable to read file '%v': %w", path, text.error());
    auto expanded = ExpandEnv(*text, lookup);
    if (!expanded.ok()) {
      return errs::Errorf("unable to read file '%v': %w", path, expanded.error());
    }
    out[key] = std::move(*expanded);
  }
  return out;
}

}  // namespace tq::commands::compute::helpers
