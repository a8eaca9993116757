#include "lib/errors/field.h"

#include <cmath>

#include "lib/gofmt/number.h"
#include "lib/gofmt/utf8.h"

namespace tq::lib::errors {
namespace {

void AppendFloat(std::string* out, double v) {
  if (std::isnan(v)) {
    *out += "\"NaN\"";
  } else if (std::isinf(v)) {
    *out += v > 0 ? "\"+Inf\"" : "\"-Inf\"";
  } else {
    *out += gofmt::FormatFloat(v, 'f', -1, 64);
  }
}

struct ValueWriter {
  std::string* out;
  void operator()(const std::string& v) const { AppendJsonString(out, v); }
  void operator()(int64_t v) const { *out += gofmt::FormatInt(v); }
  void operator()(uint64_t v) const { *out += gofmt::FormatUint(v); }
  void operator()(double v) const { AppendFloat(out, v); }
  void operator()(bool v) const { *out += v ? "true" : "false"; }
  void operator()(std::chrono::nanoseconds v) const {
    AppendFloat(out, static_cast<double>(v.count()) / 1e9);
  }
  void operator()(gofmt::WallTime v) const {
    AppendFloat(out, static_cast<double>(v.time_since_epoch().count()) / 1e9);
  }
  void operator()(const Error& v) const { AppendJsonString(out, v.Text()); }
};

}  // namespace

void AppendJsonString(std::string* out, std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  out->push_back('"');
  while (!s.empty()) {
    const auto b = static_cast<unsigned char>(s[0]);
    if (b < 0x80) {
      if (b >= 0x20 && b != '\\' && b != '"') {
        out->push_back(static_cast<char>(b));
      } else if (b == '\\' || b == '"') {
        out->push_back('\\');
        out->push_back(static_cast<char>(b));
      } else if (b == '\n') {
        *out += "\\n";
      } else if (b == '\r') {
        *out += "\\r";
      } else if (b == '\t') {
        *out += "\\t";
      } else {
        *out += "\\u00";
        out->push_back(kHex[b >> 4]);
        out->push_back(kHex[b & 0xF]);
      }
      s.remove_prefix(1);
      continue;
    }
    gofmt::DecodedRune d = gofmt::DecodeRune(s);
    if (d.rune == gofmt::kRuneError && d.width == 1) {
      *out += "\\ufffd";
    } else {
      out->append(s.substr(0, d.width));
    }
    s.remove_prefix(d.width);
  }
  out->push_back('"');
}

void AppendFieldsJson(std::string* out, std::span<const Field> fields) {
  bool any = false;
  for (const Field& f : fields) {
    if (const Error* e = std::get_if<Error>(&f.value); e != nullptr && !*e) continue;
    *out += any ? ", " : "{";
    any = true;
    AppendJsonString(out, f.key);
    *out += ": ";
    std::visit(ValueWriter{out}, f.value);
  }
  if (any) out->push_back('}');
}

}  // namespace tq::lib::errors
