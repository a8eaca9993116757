#include "lib/gofmt/sprintf.h"

#include <bit>

#include "lib/gofmt/duration.h"
#include "lib/gofmt/number.h"
#include "lib/gofmt/quote.h"
#include "lib/gofmt/utf8.h"

namespace tq::lib::gofmt {
namespace {

constexpr char kLowerDigits[] = "0123456789abcdefx";
constexpr char kUpperDigits[] = "0123456789ABCDEFX";

using VKind = Value::Kind;

struct Flags {
  bool plus = false, minus = false, sharp = false, space = false, zero = false;
  bool plus_v = false, sharp_v = false;
  bool wid_present = false, prec_present = false;
  int wid = 0, prec = 0;
};

bool TooLarge(int64_t x) { return x > 1'000'000 || x < -1'000'000; }

// Go's parsenum over s[start, end).
bool ParseNum(std::string_view s, size_t start, size_t end, int* num, size_t* newi) {
  *num = 0;
  bool isnum = false;
  if (start >= end) {
    *newi = end;
    return false;
  }
  size_t i = start;
  for (; i < end && s[i] >= '0' && s[i] <= '9'; ++i) {
    if (TooLarge(*num)) {
      *num = 0;
      *newi = end;
      return false;
    }
    *num = *num * 10 + (s[i] - '0');
    isnum = true;
  }
  *newi = i;
  return isnum;
}

// strconv.FormatFloat's 'b', 'x' and 'X' forms: "6755399441055744p-52",
// "0x1.8p+00".
std::string FormatFloatBits(double v, char fmt, int prec, int bit_size) {
  uint64_t bits;
  int mant_bits, exp_bits, bias;
  bool neg;
  if (bit_size == 32) {
    auto f = static_cast<float>(v);
    bits = std::bit_cast<uint32_t>(f);
    mant_bits = 23;
    exp_bits = 8;
    bias = -127;
    neg = (bits >> 31) != 0;
  } else {
    bits = std::bit_cast<uint64_t>(v);
    mant_bits = 52;
    exp_bits = 11;
    bias = -1023;
    neg = (bits >> 63) != 0;
  }
  int exp = static_cast<int>(bits >> mant_bits) & ((1 << exp_bits) - 1);
  uint64_t mant = bits & ((uint64_t{1} << mant_bits) - 1);
  if (exp == (1 << exp_bits) - 1) {
    if (mant != 0) return "NaN";
    return neg ? "-Inf" : "+Inf";
  }
  if (exp == 0) {
    ++exp;  // denormal
  } else {
    mant |= uint64_t{1} << mant_bits;
  }
  exp += bias;
  std::string out = neg ? "-" : "";
  if (fmt == 'b') {
    out += std::to_string(mant) + "p";
    exp -= mant_bits;
    if (exp >= 0) out.push_back('+');
    return out + std::to_string(exp);
  }
  if (mant == 0) exp = 0;
  // The leading 1 (if any) at bit 60.
  mant <<= 60 - mant_bits;
  while (mant != 0 && (mant & (uint64_t{1} << 60)) == 0) {
    mant <<= 1;
    --exp;
  }
  if (prec >= 0 && prec < 15) {
    auto shift = static_cast<unsigned>(prec * 4);
    uint64_t extra = (mant << shift) & ((uint64_t{1} << 60) - 1);
    mant >>= 60 - shift;
    if ((extra | (mant & 1)) > (uint64_t{1} << 59)) ++mant;
    mant <<= 60 - shift;
    if ((mant & (uint64_t{1} << 61)) != 0) {
      mant >>= 1;
      ++exp;
    }
  }
  const char* hex = fmt == 'X' ? kUpperDigits : kLowerDigits;
  out.push_back('0');
  out.push_back(fmt);
  out.push_back(static_cast<char>('0' + ((mant >> 60) & 1)));
  mant <<= 4;
  if (prec < 0 && mant != 0) {
    out.push_back('.');
    while (mant != 0) {
      out.push_back(hex[(mant >> 60) & 15]);
      mant <<= 4;
    }
  } else if (prec > 0) {
    out.push_back('.');
    for (int i = 0; i < prec; ++i) {
      out.push_back(hex[(mant >> 60) & 15]);
      mant <<= 4;
    }
  }
  out.push_back(fmt == 'X' ? 'P' : 'p');
  out.push_back(exp < 0 ? '-' : '+');
  if (exp < 0) exp = -exp;
  std::string digits = std::to_string(exp);
  if (digits.size() < 2) digits.insert(digits.begin(), '0');
  return out + digits;
}

// A string list seen as the dynamic value []string.
class StringListValue final : public Value {
 public:
  explicit StringListValue(const std::vector<std::string>& list) : list_(list) {}
  Kind kind() const override { return Kind::kList; }
  std::string_view type_name() const override { return "[]string"; }
  void VisitElements(FunctionRef<void(const Value&)> visit) const override {
    for (const std::string& s : list_) visit(StringValue(s));
  }

 private:
  class StringValue final : public Value {
   public:
    explicit StringValue(std::string_view s) : s_(s) {}
    Kind kind() const override { return Kind::kString; }
    std::string_view type_name() const override { return "string"; }
    std::string_view string_value() const override { return s_; }

   private:
    std::string_view s_;
  };

  const std::vector<std::string>& list_;
};

bool IsTextVerb(char32_t verb) {
  return verb == 'v' || verb == 's' || verb == 'x' || verb == 'X' || verb == 'q';
}

class Printer {
 public:
  Printer(std::span<const Arg> args, std::vector<size_t>* wrapped)
      : args_(args), wrapped_(wrapped) {}

  std::string Take() { return std::move(buf_); }

  void DoPrintf(std::string_view format);
  void DoPrint();
  void DoPrintln();

 private:
  // --- padding and the basic forms (Go's fmt.fmt) ---
  void WritePadding(int n) {
    if (n <= 0) return;
    const char pad = f_.zero && !f_.minus ? '0' : ' ';
    buf_.append(static_cast<size_t>(n), pad);
  }
  void Pad(std::string_view s) {
    if (!f_.wid_present || f_.wid == 0) {
      buf_.append(s);
      return;
    }
    const int width = f_.wid - static_cast<int>(RuneCount(s));
    if (!f_.minus) {
      WritePadding(width);
      buf_.append(s);
    } else {
      buf_.append(s);
      WritePadding(width);
    }
  }
  // Pads `s` with spaces even under the 0 flag.
  void PadNoZero(std::string_view s) {
    const bool old_zero = f_.zero;
    f_.zero = false;
    Pad(s);
    f_.zero = old_zero;
  }
  std::string_view Truncate(std::string_view s) const {
    if (!f_.prec_present) return s;
    int n = f_.prec;
    size_t i = 0;
    while (i < s.size()) {
      if (--n < 0) return s.substr(0, i);
      i += DecodeRune(s.substr(i)).width;
    }
    return s;
  }

  void FmtS(std::string_view s) { Pad(Truncate(s)); }
  void FmtSbx(std::string_view s, const char* digits);
  void FmtQ(std::string_view s);
  void FmtIntegerBase(uint64_t u, int base, bool is_signed, char32_t verb, const char* digits);
  void Fmt0x64(uint64_t v, bool leading0x);
  void FmtC(uint64_t c);
  void FmtQc(uint64_t c);
  void FmtUnicode(uint64_t u);
  void FmtFloatWith(double v, int size, char verb, int prec);

  // --- the verbs of each kind (Go's pp) ---
  void FmtBool(bool v, char32_t verb);
  void FmtInteger(uint64_t v, bool is_signed, char32_t verb);
  void FmtFloat(double v, int size, char32_t verb);
  void FmtString(std::string_view s, char32_t verb);
  void FmtPointer(const Value& v, char32_t verb);
  void BadVerb(char32_t verb);
  bool HandleMethods(const Value& v, char32_t verb);
  void PrintArg(const Arg& arg, char32_t verb);
  void PrintValue(const Value& v, char32_t verb, int depth);

  bool IntFromArg(size_t* arg_num, int* out);
  void ArgNumber(std::string_view format, size_t* i, size_t* arg_num, bool* found);

  std::span<const Arg> args_;
  std::vector<size_t>* wrapped_;
  std::string buf_;
  Flags f_;
  bool reordered_ = false;
  bool good_arg_num_ = true;
  bool erroring_ = false;  // printing a bad verb's value: String methods are not used
  // What a bad verb reports: the argument, or the dynamic value being printed.
  const Arg* cur_arg_ = nullptr;
  const Value* cur_value_ = nullptr;
};

void Printer::BadVerb(char32_t verb) {
  erroring_ = true;
  buf_ += "%!";
  AppendRune(&buf_, verb);
  buf_.push_back('(');
  if (cur_value_ != nullptr) {
    const Value* v = cur_value_;
    if (v->kind() != VKind::kInvalid && v->kind() != VKind::kNilInterface) {
      buf_.append(v->type_name());
      buf_.push_back('=');
      PrintValue(*v, 'v', 0);
    } else {
      buf_ += "<nil>";
    }
  } else if (cur_arg_ != nullptr && !cur_arg_->IsNil()) {
    const Arg* arg = cur_arg_;
    buf_.append(arg->type_name());
    buf_.push_back('=');
    PrintArg(*arg, 'v');
  } else {
    buf_ += "<nil>";
  }
  buf_.push_back(')');
  erroring_ = false;
}

void Printer::FmtSbx(std::string_view s, const char* digits) {
  int length = static_cast<int>(s.size());
  if (f_.prec_present && f_.prec < length) length = f_.prec;
  int width = 2 * length;
  if (width > 0) {
    if (f_.space) {
      if (f_.sharp) width *= 2;
      width += length - 1;
    } else if (f_.sharp) {
      width += 2;
    }
  } else {
    if (f_.wid_present) WritePadding(f_.wid);
    return;
  }
  if (f_.wid_present && f_.wid > width && !f_.minus) WritePadding(f_.wid - width);
  if (f_.sharp) {
    buf_.push_back('0');
    buf_.push_back(digits[16]);
  }
  for (int i = 0; i < length; ++i) {
    if (f_.space && i > 0) {
      buf_.push_back(' ');
      if (f_.sharp) {
        buf_.push_back('0');
        buf_.push_back(digits[16]);
      }
    }
    const auto c = static_cast<unsigned char>(s[static_cast<size_t>(i)]);
    buf_.push_back(digits[c >> 4]);
    buf_.push_back(digits[c & 0xF]);
  }
  if (f_.wid_present && f_.wid > width && f_.minus) WritePadding(f_.wid - width);
}

void Printer::FmtQ(std::string_view s) {
  s = Truncate(s);
  if (f_.sharp && CanBackquote(s)) {
    Pad("`" + std::string(s) + "`");
    return;
  }
  Pad(f_.plus ? QuoteToAscii(s) : Quote(s));
}

void Printer::FmtIntegerBase(uint64_t u, int base, bool is_signed, char32_t verb,
                             const char* digits) {
  const bool negative = is_signed && static_cast<int64_t>(u) < 0;
  if (negative) u = 0 - u;
  int prec = 0;
  if (f_.prec_present) {
    prec = f_.prec;
    // Precision 0 and value 0 print nothing but padding.
    if (prec == 0 && u == 0) {
      const bool old_zero = f_.zero;
      f_.zero = false;
      WritePadding(f_.wid);
      f_.zero = old_zero;
      return;
    }
  } else if (f_.zero && !f_.minus && f_.wid_present) {
    prec = f_.wid;
    if (negative || f_.plus || f_.space) prec--;  // room for the sign
  }
  std::string num;  // least significant digit first
  do {
    num.push_back(digits[u % static_cast<uint64_t>(base)]);
    u /= static_cast<uint64_t>(base);
  } while (u > 0);
  while (static_cast<int>(num.size()) < prec) num.push_back('0');
  if (f_.sharp) {
    switch (base) {
      case 2:
        num += "b0";
        break;
      case 8:
        if (num.back() != '0') num.push_back('0');
        break;
      case 16:
        num.push_back(digits[16]);
        num.push_back('0');
        break;
      default:
        break;
    }
  }
  if (verb == 'O') num += "o0";
  if (negative) {
    num.push_back('-');
  } else if (f_.plus) {
    num.push_back('+');
  } else if (f_.space) {
    num.push_back(' ');
  }
  // Zero padding was done as precision above.
  PadNoZero(std::string(num.rbegin(), num.rend()));
}

void Printer::Fmt0x64(uint64_t v, bool leading0x) {
  const bool old_sharp = f_.sharp;
  f_.sharp = leading0x;
  FmtIntegerBase(v, 16, false, 'v', kLowerDigits);
  f_.sharp = old_sharp;
}

void Printer::FmtC(uint64_t c) {
  const char32_t r = c > kMaxRune ? kRuneError : static_cast<char32_t>(c);
  std::string s;
  AppendRune(&s, r);
  Pad(s);
}

void Printer::FmtQc(uint64_t c) {
  const char32_t r = c > kMaxRune ? kRuneError : static_cast<char32_t>(c);
  Pad(f_.plus ? QuoteRuneToAscii(r) : QuoteRune(r));
}

void Printer::FmtUnicode(uint64_t u) {
  int prec = 4;
  if (f_.prec_present && f_.prec > 4) prec = f_.prec;
  std::string tail;
  if (f_.sharp && u <= kMaxRune && IsPrint(static_cast<char32_t>(u))) {
    tail = " '";
    AppendRune(&tail, static_cast<char32_t>(u));
    tail.push_back('\'');
  }
  std::string hex;
  do {
    hex.insert(hex.begin(), kUpperDigits[u & 0xF]);
    u >>= 4;
    prec--;
  } while (u > 0);
  while (prec-- > 0) hex.insert(hex.begin(), '0');
  PadNoZero("U+" + hex + tail);
}

void Printer::FmtFloatWith(double v, int size, char verb, int prec) {
  if (f_.prec_present) prec = f_.prec;
  std::string num = verb == 'b' || verb == 'x' || verb == 'X' ? FormatFloatBits(v, verb, prec, size)
                                                              : FormatFloat(v, verb, prec, size);
  if (num.empty() || (num[0] != '-' && num[0] != '+')) num.insert(num.begin(), '+');
  if (f_.space && num[0] == '+' && !f_.plus) num[0] = ' ';
  if (num.size() > 1 && (num[1] == 'I' || num[1] == 'N')) {
    if (num[1] == 'N' && !f_.space && !f_.plus) num.erase(0, 1);
    PadNoZero(num);
    return;
  }
  if (f_.sharp && verb != 'b') {
    int digits = 0;
    if (verb == 'v' || verb == 'g' || verb == 'G' || verb == 'x') {
      digits = prec;
      if (digits == -1) digits = 6;
    }
    std::string tail;
    bool has_point = false;
    bool saw_nonzero = false;
    for (size_t i = 1; i < num.size(); ++i) {
      const char ch = num[i];
      if (ch == '.') {
        has_point = true;
      } else if (ch == 'p' || ch == 'P' ||
                 ((ch == 'e' || ch == 'E') && verb != 'x' && verb != 'X')) {
        tail = num.substr(i);
        num.resize(i);
        break;
      } else {
        if (ch != '0') saw_nonzero = true;
        if (saw_nonzero) digits--;
      }
    }
    if (!has_point) {
      if (num.size() == 2 && num[1] == '0') digits--;
      num.push_back('.');
    }
    while (digits > 0) {
      num.push_back('0');
      digits--;
    }
    num += tail;
  }
  if (f_.plus || num[0] != '+') {
    if (f_.zero && !f_.minus && f_.wid_present && f_.wid > static_cast<int>(num.size())) {
      buf_.push_back(num[0]);
      WritePadding(f_.wid - static_cast<int>(num.size()));
      buf_.append(num, 1);
      return;
    }
    Pad(num);
    return;
  }
  Pad(std::string_view(num).substr(1));
}

void Printer::FmtBool(bool v, char32_t verb) {
  if (verb == 't' || verb == 'v') {
    Pad(v ? "true" : "false");
  } else {
    BadVerb(verb);
  }
}

void Printer::FmtInteger(uint64_t v, bool is_signed, char32_t verb) {
  switch (verb) {
    case 'v':
      if (f_.sharp_v && !is_signed) {
        Fmt0x64(v, true);
      } else {
        FmtIntegerBase(v, 10, is_signed, verb, kLowerDigits);
      }
      return;
    case 'd':
      FmtIntegerBase(v, 10, is_signed, verb, kLowerDigits);
      return;
    case 'b':
      FmtIntegerBase(v, 2, is_signed, verb, kLowerDigits);
      return;
    case 'o':
    case 'O':
      FmtIntegerBase(v, 8, is_signed, verb, kLowerDigits);
      return;
    case 'x':
      FmtIntegerBase(v, 16, is_signed, verb, kLowerDigits);
      return;
    case 'X':
      FmtIntegerBase(v, 16, is_signed, verb, kUpperDigits);
      return;
    case 'c':
      FmtC(v);
      return;
    case 'q':
      FmtQc(v);
      return;
    case 'U':
      FmtUnicode(v);
      return;
    default:
      BadVerb(verb);
      return;
  }
}

void Printer::FmtFloat(double v, int size, char32_t verb) {
  switch (verb) {
    case 'v':
      FmtFloatWith(v, size, 'g', -1);
      return;
    case 'b':
    case 'g':
    case 'G':
    case 'x':
    case 'X':
      FmtFloatWith(v, size, static_cast<char>(verb), -1);
      return;
    case 'f':
    case 'e':
    case 'E':
      FmtFloatWith(v, size, static_cast<char>(verb), 6);
      return;
    case 'F':
      FmtFloatWith(v, size, 'f', 6);
      return;
    default:
      BadVerb(verb);
      return;
  }
}

void Printer::FmtString(std::string_view s, char32_t verb) {
  switch (verb) {
    case 'v':
      if (f_.sharp_v) {
        FmtQ(s);
      } else {
        FmtS(s);
      }
      return;
    case 's':
      FmtS(s);
      return;
    case 'x':
      FmtSbx(s, kLowerDigits);
      return;
    case 'X':
      FmtSbx(s, kUpperDigits);
      return;
    case 'q':
      FmtQ(s);
      return;
    default:
      BadVerb(verb);
      return;
  }
}

void Printer::FmtPointer(const Value& v, char32_t verb) {
  switch (v.kind()) {
    case VKind::kPointer:
    case VKind::kFunc:
    case VKind::kMap:
    case VKind::kList:
      break;
    default:
      BadVerb(verb);
      return;
  }
  const uint64_t u = reinterpret_cast<uintptr_t>(v.address());
  switch (verb) {
    case 'v':
      if (f_.sharp_v) {
        buf_.push_back('(');
        buf_.append(v.type_name());
        buf_ += ")(";
        if (u == 0) {
          buf_ += "nil";
        } else {
          Fmt0x64(u, true);
        }
        buf_.push_back(')');
      } else if (u == 0) {
        Pad("<nil>");
      } else {
        Fmt0x64(u, !f_.sharp);
      }
      return;
    case 'p':
      Fmt0x64(u, !f_.sharp);
      return;
    case 'b':
    case 'o':
    case 'd':
    case 'x':
    case 'X':
      FmtInteger(u, false, verb);
      return;
    default:
      BadVerb(verb);
      return;
  }
}

// A type's String or Error method serves the verbs that take a string.
bool Printer::HandleMethods(const Value& v, char32_t verb) {
  if (erroring_ || f_.sharp_v || !IsTextVerb(verb)) return false;
  std::optional<std::string> text = v.StringForm();
  if (!text) return false;
  FmtString(*text, verb);
  return true;
}

void Printer::PrintValue(const Value& v, char32_t verb, int depth) {
  if (depth > 0 && v.kind() != VKind::kInvalid && HandleMethods(v, verb)) return;
  cur_arg_ = nullptr;
  cur_value_ = &v;
  const char* sep = f_.sharp_v ? ", " : " ";
  switch (v.kind()) {
    case VKind::kInvalid:
      if (depth == 0) {
        buf_ += "<invalid reflect.Value>";
      } else if (verb == 'v') {
        buf_ += "<nil>";
      } else {
        BadVerb(verb);
      }
      return;
    case VKind::kBool:
      FmtBool(v.bool_value(), verb);
      return;
    case VKind::kInt:
      FmtInteger(static_cast<uint64_t>(v.int_value()), true, verb);
      return;
    case VKind::kUint:
      FmtInteger(v.uint_value(), false, verb);
      return;
    case VKind::kFloat:
      FmtFloat(v.float_value(), v.float_bits() == 32 ? 32 : 64, verb);
      return;
    case VKind::kString:
      FmtString(v.string_value(), verb);
      return;
    case VKind::kMap: {
      if (f_.sharp_v) {
        buf_.append(v.type_name());
        if (v.IsNil()) {
          buf_ += "(nil)";
          return;
        }
        buf_.push_back('{');
      } else {
        buf_ += "map[";
      }
      bool first = true;
      v.VisitEntries([&](const Value& key, const Value& value) {
        if (!first) buf_ += sep;
        first = false;
        PrintValue(key, verb, depth + 1);
        buf_.push_back(':');
        PrintValue(value, verb, depth + 1);
      });
      buf_.push_back(f_.sharp_v ? '}' : ']');
      return;
    }
    case VKind::kRecord: {
      if (f_.sharp_v) buf_.append(v.type_name());
      buf_.push_back('{');
      bool first = true;
      v.VisitFields([&](std::string_view name, const Value& value) {
        if (!first) buf_ += sep;
        first = false;
        if (f_.plus_v || f_.sharp_v) {
          buf_.append(name);
          buf_.push_back(':');
        }
        PrintValue(value, verb, depth + 1);
      });
      buf_.push_back('}');
      return;
    }
    case VKind::kNilInterface:
      if (f_.sharp_v) {
        buf_.append(v.type_name());
        buf_ += "(nil)";
      } else {
        buf_ += "<nil>";
      }
      return;
    case VKind::kList: {
      if ((verb == 's' || verb == 'q' || verb == 'x' || verb == 'X') && v.IsBytes()) {
        std::string bytes;
        v.VisitElements([&](const Value& e) { bytes.push_back(static_cast<char>(e.uint_value())); });
        if (verb == 's') {
          FmtS(bytes);
        } else if (verb == 'q') {
          FmtQ(bytes);
        } else {
          FmtSbx(bytes, verb == 'x' ? kLowerDigits : kUpperDigits);
        }
        return;
      }
      if (f_.sharp_v) {
        buf_.append(v.type_name());
        if (v.IsNil() && !v.IsArray()) {
          buf_ += "(nil)";
          return;
        }
        buf_.push_back('{');
      } else {
        buf_.push_back('[');
      }
      bool first = true;
      v.VisitElements([&](const Value& e) {
        if (!first) buf_ += sep;
        first = false;
        PrintValue(e, verb, depth + 1);
      });
      buf_.push_back(f_.sharp_v ? '}' : ']');
      return;
    }
    case VKind::kPointer: {
      // At the top, a pointer to a list, record or map prints as &{...}.
      bool done = false;
      if (depth == 0 && !v.IsNil()) {
        v.VisitTarget([&](const Value& target) {
          const VKind k = target.kind();
          if (k == VKind::kList || k == VKind::kRecord || k == VKind::kMap) {
            buf_.push_back('&');
            PrintValue(target, verb, depth + 1);
            done = true;
          }
        });
      }
      if (!done) {
        cur_value_ = &v;
        FmtPointer(v, verb);
      }
      return;
    }
    case VKind::kFunc:
      FmtPointer(v, verb);
      return;
  }
}

void Printer::PrintArg(const Arg& arg, char32_t verb) {
  cur_arg_ = &arg;
  cur_value_ = nullptr;
  if (arg.IsNil()) {
    if (verb == 'T' || verb == 'v') {
      Pad("<nil>");
    } else {
      BadVerb(verb);
    }
    return;
  }
  if (verb == 'T') {
    FmtS(arg.type_name());
    return;
  }
  if (verb == 'w') {
    if (wrapped_ == nullptr || arg.kind() != Arg::Kind::kError) {
      BadVerb(verb);
      return;
    }
    verb = 'v';
  }
  switch (arg.kind()) {
    case Arg::Kind::kBool:
      FmtBool(arg.bool_value(), verb);
      return;
    case Arg::Kind::kInt:
      FmtInteger(static_cast<uint64_t>(arg.int_value()), true, verb);
      return;
    case Arg::Kind::kUint:
      FmtInteger(arg.uint_value(), false, verb);
      return;
    case Arg::Kind::kFloat:
      FmtFloat(arg.float_value(), arg.float_bits(), verb);
      return;
    case Arg::Kind::kString:
      FmtString(arg.text(), verb);
      return;
    case Arg::Kind::kStringList:
      PrintValue(StringListValue(arg.list()), verb, 0);
      return;
    case Arg::Kind::kDuration:
      // A Duration is an int64 with a String method: text verbs use the text.
      if (IsTextVerb(verb)) {
        FmtString(DurationString(std::chrono::nanoseconds(arg.int_value())), verb);
      } else {
        FmtInteger(static_cast<uint64_t>(arg.int_value()), true, verb);
      }
      return;
    case Arg::Kind::kStringer:
    case Arg::Kind::kError:
      if (IsTextVerb(verb)) {
        FmtString(arg.text(), verb);
      } else {
        BadVerb(verb);
      }
      return;
    case Arg::Kind::kValue: {
      const Value& v = arg.value();
      cur_arg_ = nullptr;
      cur_value_ = &v;
      if (verb == 'p') {
        FmtPointer(v, verb);
      } else if (!HandleMethods(v, verb)) {
        PrintValue(v, verb, 0);
      }
      return;
    }
    case Arg::Kind::kNil:
      return;
  }
}

// Go's intFromArg: an integer argument within ±1e6.
bool Printer::IntFromArg(size_t* arg_num, int* out) {
  *out = 0;
  if (*arg_num >= args_.size()) return false;
  const Arg& a = args_[*arg_num];
  ++*arg_num;
  int64_t n = 0;
  bool is_int = false;
  if (a.kind() == Arg::Kind::kInt) {
    n = a.int_value();
    is_int = true;
  } else if (a.kind() == Arg::Kind::kUint) {
    is_int = a.uint_value() <= 1'000'000'000;
    if (is_int) n = static_cast<int64_t>(a.uint_value());
  } else if (a.kind() == Arg::Kind::kValue && a.value().kind() == VKind::kInt) {
    n = a.value().int_value();
    is_int = true;
  } else if (a.kind() == Arg::Kind::kValue && a.value().kind() == VKind::kUint) {
    is_int = a.value().uint_value() <= 1'000'000'000;
    if (is_int) n = static_cast<int64_t>(a.value().uint_value());
  }
  if (!is_int || TooLarge(n)) return false;
  *out = static_cast<int>(n);
  return true;
}

void Printer::ArgNumber(std::string_view format, size_t* i, size_t* arg_num, bool* found) {
  *found = false;
  if (*i >= format.size() || format[*i] != '[') return;
  reordered_ = true;
  std::string_view rest = format.substr(*i);
  // Go's parseArgNumber: "[n]" with n one-based.
  size_t wid = 1;
  bool ok = false;
  int index = 0;
  if (rest.size() >= 3) {
    for (size_t j = 1; j < rest.size(); ++j) {
      if (rest[j] == ']') {
        int n = 0;
        size_t newi = 0;
        const bool isnum = ParseNum(rest, 1, j, &n, &newi);
        wid = j + 1;
        ok = isnum && newi == j;
        if (ok) index = n - 1;
        break;
      }
    }
  }
  *i += wid;
  if (ok && index >= 0 && static_cast<size_t>(index) < args_.size()) {
    *arg_num = static_cast<size_t>(index);
    *found = true;
    return;
  }
  good_arg_num_ = false;
  *found = ok;
}

void Printer::DoPrintf(std::string_view format) {
  const size_t end = format.size();
  size_t arg_num = 0;
  bool after_index = false;
  size_t i = 0;
  while (i < end) {
    good_arg_num_ = true;
    const size_t lasti = i;
    while (i < end && format[i] != '%') ++i;
    if (i > lasti) buf_.append(format.substr(lasti, i - lasti));
    if (i >= end) break;
    ++i;  // skip '%'
    f_ = Flags{};
    bool simple = false;  // flags and a lower-case verb, nothing else
    for (; i < end; ++i) {
      const char c = format[i];
      if (c == '#') {
        f_.sharp = true;
      } else if (c == '0') {
        f_.zero = !f_.minus;  // zero padding only to the left
      } else if (c == '+') {
        f_.plus = true;
      } else if (c == '-') {
        f_.minus = true;
        f_.zero = false;
      } else if (c == ' ') {
        f_.space = true;
      } else {
        simple = c >= 'a' && c <= 'z' && arg_num < args_.size();
        break;
      }
    }
    if (!simple) {
      ArgNumber(format, &i, &arg_num, &after_index);
      // Width.
      if (i < end && format[i] == '*') {
        ++i;
        f_.wid_present = IntFromArg(&arg_num, &f_.wid);
        if (!f_.wid_present) buf_ += "%!(BADWIDTH)";
        if (f_.wid < 0) {
          f_.wid = -f_.wid;
          f_.minus = true;
          f_.zero = false;
        }
        after_index = false;
      } else {
        size_t newi = i;
        f_.wid_present = ParseNum(format, i, end, &f_.wid, &newi);
        i = newi;
        if (after_index && f_.wid_present) good_arg_num_ = false;  // "%[3]2d"
      }
      // Precision.
      if (i + 1 < end && format[i] == '.') {
        ++i;
        if (after_index) good_arg_num_ = false;  // "%[3].2d"
        ArgNumber(format, &i, &arg_num, &after_index);
        if (i < end && format[i] == '*') {
          ++i;
          f_.prec_present = IntFromArg(&arg_num, &f_.prec);
          if (f_.prec < 0) {
            f_.prec = 0;
            f_.prec_present = false;
          }
          if (!f_.prec_present) buf_ += "%!(BADPREC)";
          after_index = false;
        } else {
          size_t newi = i;
          f_.prec_present = ParseNum(format, i, end, &f_.prec, &newi);
          i = newi;
          if (!f_.prec_present) {
            f_.prec = 0;
            f_.prec_present = true;
          }
        }
      }
      if (!after_index) ArgNumber(format, &i, &arg_num, &after_index);
      if (i >= end) {
        buf_ += "%!(NOVERB)";
        break;
      }
    }
    const DecodedRune d = DecodeRune(format.substr(i));
    const char32_t verb = d.rune;
    i += d.width;
    if (verb == '%') {
      buf_.push_back('%');  // takes no argument and ignores width and precision
    } else if (!good_arg_num_) {
      buf_ += "%!";
      AppendRune(&buf_, verb);
      buf_ += "(BADINDEX)";
    } else if (arg_num >= args_.size()) {
      buf_ += "%!";
      AppendRune(&buf_, verb);
      buf_ += "(MISSING)";
    } else {
      if (verb == 'v' || verb == 'w') {
        f_.sharp_v = f_.sharp;
        f_.sharp = false;
        f_.plus_v = f_.plus;
        f_.plus = false;
      }
      if (verb == 'w' && wrapped_ != nullptr && args_[arg_num].kind() == Arg::Kind::kError) {
        wrapped_->push_back(arg_num);
      }
      PrintArg(args_[arg_num], verb);
      ++arg_num;
    }
  }
  if (!reordered_ && arg_num < args_.size()) {
    f_ = Flags{};
    buf_ += "%!(EXTRA ";
    for (size_t k = arg_num; k < args_.size(); ++k) {
      if (k > arg_num) buf_ += ", ";
      if (args_[k].IsNil()) {
        buf_ += "<nil>";
      } else {
        buf_.append(args_[k].type_name());
        buf_.push_back('=');
        PrintArg(args_[k], 'v');
      }
    }
    buf_.push_back(')');
  }
}

bool IsStringArg(const Arg& a) {
  return a.kind() == Arg::Kind::kString ||
         (a.kind() == Arg::Kind::kValue && a.value().kind() == VKind::kString);
}

void Printer::DoPrint() {
  bool prev_string = false;
  for (size_t i = 0; i < args_.size(); ++i) {
    const bool is_string = IsStringArg(args_[i]);
    if (i > 0 && !is_string && !prev_string) buf_.push_back(' ');
    PrintArg(args_[i], 'v');
    prev_string = is_string;
  }
}

void Printer::DoPrintln() {
  for (size_t i = 0; i < args_.size(); ++i) {
    if (i > 0) buf_.push_back(' ');
    PrintArg(args_[i], 'v');
  }
  buf_.push_back('\n');
}

}  // namespace

std::string Format(std::string_view format, std::span<const Arg> args,
                   std::vector<size_t>* wrapped) {
  Printer p(args, wrapped);
  p.DoPrintf(format);
  return p.Take();
}

std::string Sprint(std::span<const Arg> args) {
  Printer p(args, nullptr);
  p.DoPrint();
  return p.Take();
}

std::string Sprintln(std::span<const Arg> args) {
  Printer p(args, nullptr);
  p.DoPrintln();
  return p.Take();
}

}  // namespace tq::lib::gofmt
