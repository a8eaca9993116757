#include "lib/gofmt/json_reader.h"

#include <cstdint>
#include <set>

#include "lib/gofmt/utf8.h"

namespace tq::lib::gofmt {

JsonValue::JsonValue() = default;
JsonValue::JsonValue(const JsonValue&) = default;
JsonValue::JsonValue(JsonValue&&) noexcept = default;
JsonValue& JsonValue::operator=(const JsonValue&) = default;
JsonValue& JsonValue::operator=(JsonValue&&) noexcept = default;
JsonValue::~JsonValue() = default;

const JsonValue* JsonValue::Find(std::string_view key) const {
  for (auto it = members.rbegin(); it != members.rend(); ++it) {
    if (it->first == key) return &it->second;
  }
  return nullptr;
}

JsonValue* JsonValue::Find(std::string_view key) {
  return const_cast<JsonValue*>(static_cast<const JsonValue*>(this)->Find(key));
}

std::string JsonPointerToken(std::string_view name) {
  std::string out;
  for (char c : name) {
    if (c == '~') {
      out += "~0";
    } else if (c == '/') {
      out += "~1";
    } else {
      out.push_back(c);
    }
  }
  return out;
}

namespace {

using Kind = JsonValue::Kind;
using Code = JsonFault::Code;

// Go's limit on nested arrays and objects.
constexpr size_t kMaxDepth = 10000;

class Reader {
 public:
  Reader(std::string_view text, const JsonReadOptions& options, JsonFault* fault)
      : s_(text), options_(options), fault_(fault) {}

  bool Run(JsonValue* out) {
    SkipSpace();
    if (!Value(out)) return false;
    SkipSpace();
    if (pos_ < s_.size()) return Fail(Code::kAfterTopLevel);
    return true;
  }

 private:
  // An array or object being read; nesting is kept here rather than on the
  // call stack.
  struct Open {
    JsonValue value;
    std::string key;              // of the member whose value is being read
    std::set<std::string> names;  // read so far, when repeated names are refused
  };

  bool Fail(Code code) {
    fault_->code = code;
    fault_->pos = pos_;
    return false;
  }

  bool At(char c) const { return pos_ < s_.size() && s_[pos_] == c; }
  bool AtDigit() const { return pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9'; }

  void SkipSpace() {
    while (pos_ < s_.size() &&
           (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r')) {
      ++pos_;
    }
  }

  bool Value(JsonValue* out) {
    std::vector<Open> open;
    while (true) {
      // One value: a scalar, an empty collection, or the start of a collection.
      SkipSpace();
      JsonValue value;
      value.begin = pos_;
      bool complete = true;
      if (At('{') || At('[')) {
        if (open.size() >= kMaxDepth) return Fail(Code::kMaxDepth);
        const bool object = At('{');
        value.kind = object ? Kind::kObject : Kind::kArray;
        ++pos_;
        SkipSpace();
        if (At(object ? '}' : ']')) {
          ++pos_;
          value.end = pos_;
        } else {
          open.push_back({std::move(value), {}, {}});
          complete = false;
          if (object && !Key(open)) return false;
        }
      } else if (!Scalar(&value)) {
        return false;
      }
      // Store it, then close every collection that ends here.
      while (complete) {
        if (open.empty()) {
          *out = std::move(value);
          return true;
        }
        Open& top = open.back();
        const bool object = top.value.kind == Kind::kObject;
        if (object) {
          top.value.members.emplace_back(std::move(top.key), std::move(value));
        } else {
          top.value.items.push_back(std::move(value));
        }
        SkipSpace();
        if (At(',')) {
          ++pos_;
          if (object && !Key(open)) return false;
          complete = false;
        } else if (At(object ? '}' : ']')) {
          ++pos_;
          top.value.end = pos_;
          value = std::move(top.value);
          open.pop_back();
        } else {
          return Fail(object ? Code::kAfterObjectValue : Code::kAfterArrayElement);
        }
      }
    }
  }

  // A member name of the innermost open object and the colon after it.
  bool Key(std::vector<Open>& open) {
    Open& top = open.back();
    top.key.clear();
    SkipSpace();
    if (!At('"')) return Fail(Code::kObjectKey);
    if (!String(&top.key)) return false;
    if (options_.refuse_duplicate_names && !top.names.insert(top.key).second) {
      fault_->name = top.key;
      fault_->pointer.clear();
      for (size_t i = 0; i + 1 < open.size(); ++i) {
        const Open& o = open[i];
        fault_->pointer += "/";
        fault_->pointer += o.value.kind == Kind::kObject ? JsonPointerToken(o.key)
                                                         : std::to_string(o.value.items.size());
      }
      fault_->pointer += "/" + JsonPointerToken(top.key);
      return Fail(Code::kDuplicateName);
    }
    SkipSpace();
    if (!At(':')) return Fail(Code::kAfterObjectKey);
    ++pos_;
    return true;
  }

  bool Scalar(JsonValue* v) {
    if (pos_ >= s_.size()) return Fail(Code::kBeginningOfValue);
    const char c = s_[pos_];
    bool ok;
    if (c == '"') {
      v->kind = Kind::kString;
      ok = String(&v->text);
    } else if (c == 't') {
      v->kind = Kind::kBool;
      v->boolean = true;
      ok = Literal("true");
    } else if (c == 'f') {
      v->kind = Kind::kBool;
      ok = Literal("false");
    } else if (c == 'n') {
      ok = Literal("null");
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      v->kind = Kind::kNumber;
      ok = Number(&v->text);
    } else {
      return Fail(Code::kBeginningOfValue);
    }
    v->end = pos_;
    return ok;
  }

  bool Literal(std::string_view word) {
    for (char c : word) {
      if (!At(c)) {
        fault_->literal = word;
        fault_->expected = c;
        return Fail(Code::kLiteral);
      }
      ++pos_;
    }
    return true;
  }

  // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?, kept as written.
  bool Number(std::string* text) {
    const size_t start = pos_;
    if (At('-')) {
      ++pos_;
      if (!AtDigit()) return Fail(Code::kNumberAfterMinus);
    }
    if (At('0')) {
      ++pos_;
    } else {
      while (AtDigit()) ++pos_;
    }
    if (At('.')) {
      ++pos_;
      if (!AtDigit()) return Fail(Code::kNumberAfterPoint);
      while (AtDigit()) ++pos_;
    }
    if (At('e') || At('E')) {
      ++pos_;
      if (At('+') || At('-')) ++pos_;
      if (!AtDigit()) return Fail(Code::kNumberExponent);
      while (AtDigit()) ++pos_;
    }
    *text = std::string(s_.substr(start, pos_ - start));
    return true;
  }

  bool Hex4(uint32_t* out) {
    *out = 0;
    for (int i = 0; i < 4; ++i) {
      if (pos_ >= s_.size()) return Fail(Code::kHexEscape);
      const char c = s_[pos_];
      uint32_t d;
      if (c >= '0' && c <= '9') {
        d = static_cast<uint32_t>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        d = static_cast<uint32_t>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        d = static_cast<uint32_t>(c - 'A' + 10);
      } else {
        return Fail(Code::kHexEscape);
      }
      *out = *out * 16 + d;
      ++pos_;
    }
    return true;
  }

  bool String(std::string* out) {
    ++pos_;  // the opening quote
    while (true) {
      if (pos_ >= s_.size()) return Fail(Code::kStringEnd);
      const auto c = static_cast<unsigned char>(s_[pos_]);
      if (c == '"') {
        ++pos_;
        return true;
      }
      if (c < 0x20 && !(c == '\t' && options_.allow_tab_in_strings)) {
        return Fail(Code::kControlInString);
      }
      if (c == '\\') {
        if (!Escape(out)) return false;
        continue;
      }
      if (c < 0x80 || !options_.check_utf8) {
        out->push_back(static_cast<char>(c));
        ++pos_;
        continue;
      }
      const DecodedRune r = DecodeRune(s_.substr(pos_));
      if (r.rune == kRuneError && r.width == 1) return Fail(Code::kInvalidUtf8);
      out->append(s_.substr(pos_, r.width));
      pos_ += r.width;
    }
  }

  // The escape at the backslash at pos_.
  bool Escape(std::string* out) {
    ++pos_;
    if (pos_ >= s_.size()) return Fail(Code::kStringEnd);
    const char e = s_[pos_];
    switch (e) {
      case '"':
      case '\\':
      case '/':
        out->push_back(e);
        break;
      case 'b':
        out->push_back('\b');
        break;
      case 'f':
        out->push_back('\f');
        break;
      case 'n':
        out->push_back('\n');
        break;
      case 'r':
        out->push_back('\r');
        break;
      case 't':
        out->push_back('\t');
        break;
      case 'u': {
        ++pos_;
        uint32_t r;
        if (!Hex4(&r)) return false;
        bool lone = r >= 0xD800 && r < 0xE000;
        if (r >= 0xD800 && r < 0xDC00 && s_.substr(pos_, 2) == "\\u") {
          // A surrogate pair; without its second half the escape stands alone.
          const size_t save = pos_;
          pos_ += 2;
          uint32_t lo;
          if (!Hex4(&lo)) return false;
          if (lo >= 0xDC00 && lo < 0xE000) {
            r = 0x10000 + ((r - 0xD800) << 10) + (lo - 0xDC00);
            lone = false;
          } else {
            pos_ = save;
          }
        }
        if (lone) {
          if (options_.refuse_lone_surrogates) return Fail(Code::kLoneSurrogate);
          r = kRuneError;
        }
        AppendRune(out, r);
        return true;
      }
      default:
        return Fail(Code::kEscape);
    }
    ++pos_;
    return true;
  }

  std::string_view s_;
  const JsonReadOptions& options_;
  JsonFault* fault_;
  size_t pos_ = 0;
};

}  // namespace

bool ReadJson(std::string_view text, const JsonReadOptions& options, JsonValue* out,
              JsonFault* fault) {
  return Reader(text, options, fault).Run(out);
}

}  // namespace tq::lib::gofmt
