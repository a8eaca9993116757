#include "reqbuild/metadata/join.h"

#include <cstdlib>

#include "lib/errors/client_error.h"

namespace tq::reqbuild::metadata {
namespace {

namespace errors = lib::errors;

bool NameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

std::optional<std::string> ProcessEnv(std::string_view name) {
  const char* v = std::getenv(std::string(name).c_str());
  if (v == nullptr) return std::nullopt;
  return std::string(v);
}

// The text after "${" up to its matching "}", braces of nested expansions
// counted; npos when it stays open.
size_t ClosingBrace(std::string_view text, size_t from) {
  int depth = 0;
  for (size_t i = from; i < text.size(); ++i) {
    if (text[i] == '$' && i + 1 < text.size() && text[i + 1] == '{') {
      ++depth;
      ++i;
    } else if (text[i] == '}') {
      if (depth == 0) return i;
      --depth;
    }
  }
  return std::string_view::npos;
}

errors::Result<std::string> Braced(std::string_view body, const LookupEnv& env) {
  size_t n = 0;
  while (n < body.size() && NameChar(body[n])) ++n;
  if (n == 0) return errors::New("bad substitution");
  const std::string_view name = body.substr(0, n);
  const std::optional<std::string> value = env(name);
  std::string_view rest = body.substr(n);
  if (rest.empty()) return value.value_or("");
  bool colon = false;
  if (rest[0] == ':') {
    colon = true;
    rest.remove_prefix(1);
  }
  if (rest.empty() || (rest[0] != '-' && rest[0] != '=' && rest[0] != '+')) {
    return errors::New("bad substitution");
  }
  const char op = rest[0];
  auto word = ExpandEnv(rest.substr(1), env);
  if (!word.ok()) return word.error();
  const bool unset = !value.has_value();
  const bool empty = unset || value->empty();
  if (op == '+') {
    // Set (and, with the colon, not empty): the word.
    return (colon ? !empty : !unset) ? *word : std::string();
  }
  // "-" and "=": nothing is assigned to the environment.
  if (colon ? empty : unset) return *word;
  return *value;
}

}  // namespace

errors::Result<std::string> ExpandEnv(std::string_view text, const LookupEnv& env) {
  const LookupEnv lookup = env ? env : LookupEnv(ProcessEnv);
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c != '$' || i + 1 >= text.size()) {
      out += c;
      ++i;
      continue;
    }
    const char next = text[i + 1];
    if (next == '$') {
      out += '$';
      i += 2;
    } else if (next == '{') {
      const size_t close = ClosingBrace(text, i + 2);
      if (close == std::string_view::npos) return errors::New("closing brace expected");
      auto v = Braced(text.substr(i + 2, close - i - 2), lookup);
      if (!v.ok()) return v.error();
      out += *v;
      i = close + 1;
    } else if (NameChar(next)) {
      size_t j = i + 1;
      while (j < text.size() && NameChar(text[j])) ++j;
      out += lookup(text.substr(i + 1, j - i - 1)).value_or("");
      i = j;
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

errors::Result<Map> JoinMetadata(const Map& values, const Map& files, lib::fs::FileSystem& fs,
                                 const LookupEnv& env) {
  Map out = values;
  for (const auto& [key, path] : files) {
    auto data = fs.ReadFile(path);
    errors::Error err = data.error();
    if (!err) {
      auto text = ExpandEnv(*data, env);
      if (text.ok()) {
        out[key] = *text;
        continue;
      }
      err = text.error();
    }
    return errors::ClientWithMessagef(err, "unable to read file '%v'", path);
  }
  return out;
}

}  // namespace tq::reqbuild::metadata
