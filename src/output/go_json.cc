#include "output/go_json.h"

#include <cmath>
#include <cstdio>

#include "lib/gofmt/json_string.h"
#include "lib/gofmt/number.h"
#include "lib/gofmt/utf8.h"

namespace tq::output {

void AppendGoString(std::string* out, std::string_view s, bool escape_html) {
  lib::gofmt::AppendJsonString(out, s, {.escape_html = escape_html});
}

void AppendProtoString(std::string* out, std::string_view s) {
  lib::gofmt::AppendJsonString(out, s, {.escape_line_separators = false});
}

std::string WalkFloat(double v, int bits, bool plain) {
  if (plain) return lib::gofmt::FormatFloat(v, 'f', -1, bits);
  return lib::gofmt::FormatFloat(v, 'g', -1, bits);
}

std::string EsFloat(double v, int bits) {
  double a = std::fabs(v);
  bool exp = false;
  if (a != 0) {
    if (bits == 32) {
      float f = static_cast<float>(a);
      exp = f < 1e-6f || f >= 1e21f;
    } else {
      exp = a < 1e-6 || a >= 1e21;
    }
  }
  std::string s = lib::gofmt::FormatFloat(v, exp ? 'e' : 'f', -1, bits);
  if (exp) {
    size_t n = s.size();
    if (n >= 4 && s[n - 4] == 'e' && s[n - 3] == '-' && s[n - 2] == '0') s.erase(n - 2, 1);
  }
  return s;
}

lib::errors::Error IndentJson(std::string_view text, std::string* out) {
  if (!nlohmann::json::accept(text)) {
    try {
      auto unused = nlohmann::json::parse(text);
      (void)unused;
    } catch (const nlohmann::json::exception& e) {
      return lib::errors::New(e.what());
    }
    return lib::errors::New("invalid JSON");
  }
  out->clear();
  int depth = 0;
  auto newline = [&](int d) {
    out->push_back('\n');
    out->append(static_cast<size_t>(d) * 2, ' ');
  };
  bool need_indent = false;  // an opened container waits for its first member
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
    if (need_indent && c != ']' && c != '}') {
      newline(depth);
      need_indent = false;
    }
    switch (c) {
      case '"': {
        size_t j = i + 1;
        while (text[j] != '"') j += text[j] == '\\' ? 2 : 1;
        out->append(text.substr(i, j - i + 1));
        i = j;
        break;
      }
      case '{':
      case '[':
        out->push_back(c);
        ++depth;
        need_indent = true;
        break;
      case '}':
      case ']':
        --depth;
        if (need_indent) {
          need_indent = false;  // empty container stays compact
        } else {
          newline(depth);
        }
        out->push_back(c);
        break;
      case ',':
        out->push_back(',');
        newline(depth);
        break;
      case ':':
        out->append(": ");
        break;
      default:
        out->push_back(c);
    }
  }
  return nullptr;
}

std::string EscapeHtml(std::string_view json) {
  std::string out;
  out.reserve(json.size());
  for (size_t i = 0; i < json.size(); ++i) {
    char c = json[i];
    if (c == '<') {
      out.append("\\u003c");
    } else if (c == '>') {
      out.append("\\u003e");
    } else if (c == '&') {
      out.append("\\u0026");
    } else if (c == '\xE2' && i + 2 < json.size() && json[i + 1] == '\x80' &&
               (json[i + 2] == '\xA8' || json[i + 2] == '\xA9')) {
      out.append(json[i + 2] == '\xA8' ? "\\u2028" : "\\u2029");
      i += 2;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

void AppendGenericJson(std::string* out, const nlohmann::json& v) {
  switch (v.type()) {
    case nlohmann::json::value_t::null:
    case nlohmann::json::value_t::discarded:
      out->append("null");
      return;
    case nlohmann::json::value_t::boolean:
      out->append(v.get<bool>() ? "true" : "false");
      return;
    case nlohmann::json::value_t::number_integer:
      out->append(std::to_string(v.get<int64_t>()));
      return;
    case nlohmann::json::value_t::number_unsigned:
      out->append(std::to_string(v.get<uint64_t>()));
      return;
    case nlohmann::json::value_t::number_float:
      out->append(EsFloat(v.get<double>(), 64));
      return;
    case nlohmann::json::value_t::string:
      AppendGoString(out, v.get_ref<const std::string&>(), false);
      return;
    case nlohmann::json::value_t::binary:
      out->append("null");
      return;
    case nlohmann::json::value_t::array: {
      out->push_back('[');
      bool first = true;
      for (const auto& e : v) {
        if (!first) out->push_back(',');
        first = false;
        AppendGenericJson(out, e);
      }
      out->push_back(']');
      return;
    }
    case nlohmann::json::value_t::object: {
      out->push_back('{');
      bool first = true;
      for (const auto& [k, e] : v.items()) {
        if (!first) out->push_back(',');
        first = false;
        AppendGoString(out, k, false);
        out->push_back(':');
        AppendGenericJson(out, e);
      }
      out->push_back('}');
      return;
    }
  }
}

}  // namespace tq::output
