#include "output/template/unquote.h"

#include "lib/gofmt/utf8.h"

namespace tq::output::tmpl {
namespace {

namespace gofmt = ::tq::lib::gofmt;

char Lower(char c) { return static_cast<char>(c | ('x' - 'X')); }

bool Unhex(char c, char32_t* v) {
  if (c >= '0' && c <= '9') {
    *v = static_cast<char32_t>(c - '0');
  } else if (Lower(c) >= 'a' && Lower(c) <= 'f') {
    *v = static_cast<char32_t>(Lower(c) - 'a' + 10);
  } else {
    return false;
  }
  return true;
}

bool ValidRune(char32_t r) { return r < 0xD800 || (r > 0xDFFF && r <= gofmt::kMaxRune); }

}  // namespace

bool UnquoteChar(std::string_view s, char quote, char32_t* value, bool* multibyte,
                 std::string_view* tail) {
  *multibyte = false;
  if (s.empty()) return false;
  unsigned char c = static_cast<unsigned char>(s[0]);
  if (c == static_cast<unsigned char>(quote) && (quote == '\'' || quote == '"')) return false;
  if (c >= 0x80) {
    auto d = gofmt::DecodeRune(s);
    *value = d.rune;
    *multibyte = true;
    *tail = s.substr(d.width);
    return true;
  }
  if (c != '\\') {
    *value = c;
    *tail = s.substr(1);
    return true;
  }
  if (s.size() <= 1) return false;
  char e = s[1];
  s.remove_prefix(2);
  switch (e) {
    case 'a':
      *value = '\a';
      break;
    case 'b':
      *value = '\b';
      break;
    case 'f':
      *value = '\f';
      break;
    case 'n':
      *value = '\n';
      break;
    case 'r':
      *value = '\r';
      break;
    case 't':
      *value = '\t';
      break;
    case 'v':
      *value = '\v';
      break;
    case 'x':
    case 'u':
    case 'U': {
      size_t n = e == 'x' ? 2 : e == 'u' ? 4 : 8;
      if (s.size() < n) return false;
      char32_t v = 0;
      for (size_t j = 0; j < n; ++j) {
        char32_t x;
        if (!Unhex(s[j], &x)) return false;
        v = v << 4 | x;
      }
      s.remove_prefix(n);
      if (e != 'x') {
        if (!ValidRune(v)) return false;
        *multibyte = true;
      }
      *value = v;
      break;
    }
    case '0':
    case '1':
    case '2':
    case '3':
    case '4':
    case '5':
    case '6':
    case '7': {
      char32_t v = static_cast<char32_t>(e - '0');
      if (s.size() < 2) return false;
      for (size_t j = 0; j < 2; ++j) {
        if (s[j] < '0' || s[j] > '7') return false;
        v = (v << 3) | static_cast<char32_t>(s[j] - '0');
      }
      s.remove_prefix(2);
      if (v > 255) return false;
      *value = v;
      break;
    }
    case '\\':
      *value = '\\';
      break;
    case '\'':
    case '"':
      if (e != quote) return false;
      *value = static_cast<char32_t>(e);
      break;
    default:
      return false;
  }
  *tail = s;
  return true;
}

std::optional<std::string> Unquote(std::string_view in) {
  if (in.size() < 2) return std::nullopt;
  char quote = in[0];
  size_t end = in.find(quote, 1);
  if (end == std::string_view::npos) return std::nullopt;
  ++end;  // after the closing quote, unless escapes move it
  if (quote == '`') {
    if (end != in.size()) return std::nullopt;
    std::string out;
    for (char c : in.substr(1, end - 2)) {
      if (c != '\r') out.push_back(c);  // carriage returns are dropped from raw strings
    }
    return out;
  }
  if (quote != '"' && quote != '\'') return std::nullopt;
  std::string_view body = in.substr(0, end);
  if (body.find('\\') == std::string_view::npos && body.find('\n') == std::string_view::npos) {
    bool valid = false;
    if (quote == '"') {
      valid = gofmt::ValidUtf8(in.substr(1, end - 2));
    } else {
      auto d = gofmt::DecodeRune(in.substr(1, end - 2));
      valid = 1 + d.width + 1 == end && (d.rune != gofmt::kRuneError || d.width != 1);
    }
    if (valid) {
      if (end != in.size()) return std::nullopt;
      return std::string(in.substr(1, end - 2));
    }
  }
  std::string out;
  std::string_view rest = in.substr(1);
  while (!rest.empty() && rest[0] != quote) {
    char32_t r;
    bool multibyte;
    std::string_view tail;
    if (rest[0] == '\n' || !UnquoteChar(rest, quote, &r, &multibyte, &tail)) return std::nullopt;
    rest = tail;
    if (r < 0x80 || !multibyte) {
      out.push_back(static_cast<char>(r));
    } else {
      gofmt::AppendRune(&out, r);
    }
    if (quote == '\'') break;
  }
  if (rest.empty() || rest[0] != quote) return std::nullopt;
  rest.remove_prefix(1);
  if (!rest.empty()) return std::nullopt;
  return out;
}

}  // namespace tq::output::tmpl
