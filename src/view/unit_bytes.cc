#include "view/unit_bytes.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "lib/gofmt/quote.h"
#include "view/json_doc.h"

namespace tq::view {
namespace {

namespace errors = lib::errors;

constexpr uint64_t kKB = 1ull << 10;

errors::Error NumError(std::string_view text, std::string_view reason) {
  return errors::New("strconv.UnmarshalText: parsing " + lib::gofmt::Quote(text) + ": " +
                     std::string(reason));
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// Describes a non-string, non-number JSON input for the type error.
std::string DescribeJsonShape(std::string_view json) {
  std::string_view t = Trim(json);
  if (t.empty()) return "empty value";
  switch (t[0]) {
    case '[':
      return "array";
    case 't':
    case 'f':
      return "bool";
    case 'n':
      return "null";
    case '{':
      return "object";
    default:
      return std::string(t);
  }
}

}  // namespace

errors::Result<uint64_t> ParseByteSize(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  if (i == 0) return NumError(text, "invalid syntax");
  uint64_t n = 0;
  for (size_t j = 0; j < i; ++j) {
    uint64_t d = text[j] - '0';
    if (n > (std::numeric_limits<uint64_t>::max() - d) / 10) {
      return NumError(text, "value out of range");
    }
    n = n * 10 + d;
  }
  std::string_view unit = Trim(text.substr(i));
  if (unit == "Kb" || unit == "Mb" || unit == "Gb" || unit == "Tb" || unit == "Pb" ||
      unit == "Eb") {
    return NumError(text,
                    "unit with capital unit prefix and lower case unit (b) - bits, not bytes ");
  }
  std::string u = Lower(unit);
  int shift = -1;
  if (u.empty() || u == "b" || u == "byte") {
    shift = 0;
  } else {
    static constexpr struct {
      const char* letter;
      const char* word;
      int shift;
    } kUnits[] = {{"k", "kilo", 10},
                  {"m", "mega", 20},
                  {"g", "giga", 30},
                  {"t", "tera", 40},
                  {"p", "peta", 50}};
    for (const auto& k : kUnits) {
      std::string l = k.letter, w = k.word;
      if (u == l || u == l + "b" || u == w || u == w + "byte" || u == w + "bytes") shift = k.shift;
    }
    if (u == "e" || u == "eb") shift = 60;
  }
  if (shift < 0) return NumError(text, "invalid syntax");
  if (shift > 0 && n > (std::numeric_limits<uint64_t>::max() >> shift)) {
    return NumError(text, "value out of range");
  }
  return n << shift;
}

std::string CanonicalByteSize(uint64_t count) {
  if (count == 0) return "0B";
  static constexpr const char* kNames[] = {"EB", "PB", "TB", "GB", "MB", "KB"};
  for (int i = 0; i < 6; ++i) {
    int shift = 60 - 10 * i;
    uint64_t unit = 1ull << shift;
    if (count % unit == 0) return std::to_string(count >> shift) + kNames[i];
  }
  return std::to_string(count) + "B";
}

std::string HumanByteSize(uint64_t count) {
  static constexpr const char* kNames[] = {"EB", "PB", "TB", "GB", "MB", "KB"};
  for (int i = 0; i < 6; ++i) {
    uint64_t unit = 1ull << (60 - 10 * i);
    if (count > unit) {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%.1f %s",
                    static_cast<double>(count) / static_cast<double>(unit), kNames[i]);
      return buf;
    }
  }
  return std::to_string(count) + " B";
}

errors::Error UnitBytes::Set(std::string_view text) {
  if (text.empty()) {
    text_.reset();
    return nullptr;
  }
  auto n = ParseByteSize(text);
  if (!n.ok()) return errors::Errorf("unmarshal byte size text: %w", n.error());
  text_ = CanonicalByteSize(*n);
  return nullptr;
}

std::string UnitBytes::Human() const {
  if (!text_ || text_->empty()) return "";
  auto n = ParseByteSize(*text_);
  if (!n.ok()) return *text_;
  return HumanByteSize(*n);
}

int64_t UnitBytes::ToProto() const {
  if (!text_) return 0;
  auto n = ParseByteSize(*text_);
  if (!n.ok()) return 0;
  if (*n > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
    return std::numeric_limits<int64_t>::max();
  }
  return static_cast<int64_t>(*n);
}

UnitBytes UnitBytes::FromProto(int64_t bytes) {
  return UnitBytes(CanonicalByteSize(bytes < 0 ? 0 : static_cast<uint64_t>(bytes)));
}

errors::Result<std::string> UnitBytes::MarshalJson() const {
  if (!text_) return std::string("null");
  std::string out;
  if (!AppendJsonString(&out, *text_)) {
    return errors::New("marshal types.UnitBytes: json: invalid UTF-8 in string");
  }
  return out;
}

errors::Error UnitBytes::UnmarshalJson(std::string_view json) {
  auto type_error = [](std::string_view what) {
    return GoValueTypeError(what, "clitypes.UnitBytes");
  };
  auto v = ParseJson(json);
  if (v.ok() && v->kind == JsonValue::Kind::kNull) {
    text_.reset();
    return nullptr;
  }
  if (v.ok() && v->kind == JsonValue::Kind::kString) {
    // Checked here so that a text the grammar refuses never becomes 0 bytes.
    auto n = ParseByteSize(v->text);
    if (!n.ok()) return errors::Errorf("unmarshal byte size text: %w", n.error());
    text_ = v->text;
    return nullptr;
  }
  if (v.ok() && v->kind == JsonValue::Kind::kNumber) {
    const std::string& lit = v->text;
    errno = 0;
    char* end = nullptr;
    long long n = std::strtoll(lit.c_str(), &end, 10);
    if (errno == ERANGE || end == nullptr || *end != '\0') return type_error("number " + lit);
    if (n < 0) return type_error("negative number " + lit);
    text_ = CanonicalByteSize(static_cast<uint64_t>(n));
    return nullptr;
  }
  return type_error(DescribeJsonShape(json));
}

}  // namespace tq::view
