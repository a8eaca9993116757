#include "output/template/format.h"

#include <bit>
#include <cstdint>

#include "lib/gofmt/number.h"
#include "lib/gofmt/quote.h"
#include "lib/gofmt/utf8.h"
#include "output/template/fmtsort.h"

namespace tq::output::tmpl {
namespace {

namespace gofmt = ::tq::lib::gofmt;

constexpr std::string_view kLowerDigits = "0123456789abcdefx";
constexpr std::string_view kUpperDigits = "0123456789ABCDEFX";

struct Flags {
  bool plus = false, minus = false, sharp = false, space = false, zero = false;
  bool plus_v = false, sharp_v = false;
  bool wid_present = false, prec_present = false;
  int wid = 0, prec = 0;
};

bool TooLarge(int x) { return x > 1'000'000 || x < -1'000'000; }

// Go's parsenum over s[start, end).
bool ParseNum(std::string_view s, size_t start, size_t end, int* num, size_t* newi) {
  *num = 0;
  bool isnum = false;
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

// The bytes of a list of uint8, for the string verbs.
std::string ListBytes(const Value& v) {
  std::string out;
  if (const ListValue* l = v.list()) {
    out.reserve(l->Size());
    for (size_t i = 0; i < l->Size(); ++i) {
      out.push_back(static_cast<char>(l->At(i).uint_value()));
    }
  }
  return out;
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
  std::string_view hex = fmt == 'X' ? kUpperDigits : kLowerDigits;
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

class Printer {
 public:
  std::string Take() { return std::move(buf_); }

  void DoPrint(std::span<const Value> args) {
    bool prev_string = false;
    for (size_t i = 0; i < args.size(); ++i) {
      bool is_string = args[i].kind() == Kind::kString;
      if (i > 0 && !is_string && !prev_string) buf_.push_back(' ');
      PrintArg(args[i], 'v');
      prev_string = is_string;
    }
  }

  void DoPrintln(std::span<const Value> args) {
    for (size_t i = 0; i < args.size(); ++i) {
      if (i > 0) buf_.push_back(' ');
      PrintArg(args[i], 'v');
    }
    buf_.push_back('\n');
  }

  void DoPrintf(std::string_view format, std::span<const Value> a);

  void PrintArg(const Value& arg, char32_t verb) {
    cur_ = arg;
    if (!arg.IsValid() || arg.kind() == Kind::kInterface) {
      if (verb == 'T' || verb == 'v') {
        Pad("<nil>");
      } else {
        BadVerb(verb);
      }
      return;
    }
    if (verb == 'T') {
      FmtS(arg.type()->name);
      return;
    }
    if (verb == 'p') {
      FmtPointer(arg, 'p');
      return;
    }
    if (!HandleMethods(arg, verb)) PrintValue(arg, verb, 0);
  }

 private:
  // --- padding and basic forms (Go's fmt.fmt) ---
  void WritePadding(int n) {
    if (n <= 0) return;
    buf_.append(static_cast<size_t>(n), f_.zero && !f_.minus ? '0' : ' ');
  }

  void Pad(std::string_view s) {
    if (!f_.wid_present || f_.wid == 0) {
      buf_.append(s);
      return;
    }
    int width = f_.wid - static_cast<int>(gofmt::RuneCount(s));
    if (!f_.minus) {
      WritePadding(width);
      buf_.append(s);
    } else {
      buf_.append(s);
      WritePadding(width);
    }
  }

  std::string_view Truncate(std::string_view s) const {
    if (!f_.prec_present) return s;
    int n = f_.prec;
    size_t i = 0;
    while (i < s.size()) {
      if (--n < 0) return s.substr(0, i);
      i += gofmt::DecodeRune(s.substr(i)).width;
    }
    return s;
  }

  void FmtS(std::string_view s) { Pad(Truncate(s)); }

  void FmtQ(std::string_view s) {
    s = Truncate(s);
    if (f_.sharp && gofmt::CanBackquote(s)) {
      Pad("`" + std::string(s) + "`");
      return;
    }
    Pad(f_.plus ? gofmt::QuoteToAscii(s) : gofmt::Quote(s));
  }

  void FmtSbx(std::string_view s, std::string_view digits) {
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
      unsigned char c = static_cast<unsigned char>(s[static_cast<size_t>(i)]);
      buf_.push_back(digits[c >> 4]);
      buf_.push_back(digits[c & 0xF]);
    }
    if (f_.wid_present && f_.wid > width && f_.minus) WritePadding(f_.wid - width);
  }

  void FmtInteger(uint64_t u, int base, bool is_signed, char32_t verb, std::string_view digits) {
    bool negative = is_signed && static_cast<int64_t>(u) < 0;
    if (negative) u = -u;
    int prec = 0;
    if (f_.prec_present) {
      prec = f_.prec;
      if (prec == 0 && u == 0) {
        bool old_zero = f_.zero;
        f_.zero = false;
        WritePadding(f_.wid);
        f_.zero = old_zero;
        return;
      }
    } else if (f_.zero && !f_.minus && f_.wid_present) {
      prec = f_.wid;
      if (negative || f_.plus || f_.space) --prec;
    }
    std::string rev;  // digits, least significant first
    do {
      rev.push_back(digits[u % static_cast<uint64_t>(base)]);
      u /= static_cast<uint64_t>(base);
    } while (u != 0);
    while (static_cast<int>(rev.size()) < prec) rev.push_back('0');
    if (f_.sharp) {
      switch (base) {
        case 2:
          rev += "b0";
          break;
        case 8:
          if (rev.back() != '0') rev.push_back('0');
          break;
        case 16:
          rev.push_back(digits[16]);
          rev.push_back('0');
          break;
      }
    }
    if (verb == 'O') rev += "o0";
    if (negative) {
      rev.push_back('-');
    } else if (f_.plus) {
      rev.push_back('+');
    } else if (f_.space) {
      rev.push_back(' ');
    }
    std::string out(rev.rbegin(), rev.rend());
    bool old_zero = f_.zero;
    f_.zero = false;
    Pad(out);
    f_.zero = old_zero;
  }

  void Fmt0x64(uint64_t v, bool leading0x) {
    bool sharp = f_.sharp;
    f_.sharp = leading0x;
    FmtInteger(v, 16, false, 'v', kLowerDigits);
    f_.sharp = sharp;
  }

  void FmtUnicode(uint64_t u) {
    int prec = 4;
    if (f_.prec_present && f_.prec > 4) prec = f_.prec;
    std::string tail;
    if (f_.sharp && u <= gofmt::kMaxRune && gofmt::IsPrint(static_cast<char32_t>(u))) {
      tail = " '";
      gofmt::AppendRune(&tail, static_cast<char32_t>(u));
      tail.push_back('\'');
    }
    std::string rev;
    do {
      rev.push_back(kUpperDigits[u & 0xF]);
      u >>= 4;
      --prec;
    } while (u != 0);
    while (prec-- > 0) rev.push_back('0');
    std::string out = "U+" + std::string(rev.rbegin(), rev.rend()) + tail;
    bool old_zero = f_.zero;
    f_.zero = false;
    Pad(out);
    f_.zero = old_zero;
  }

  static char32_t ToRune(uint64_t c) {
    return c > gofmt::kMaxRune ? gofmt::kRuneError : static_cast<char32_t>(c);
  }

  void FmtFloatRaw(double v, int size, char verb, int prec) {
    if (f_.prec_present) prec = f_.prec;
    std::string num = verb == 'b' || verb == 'x' || verb == 'X'
                          ? FormatFloatBits(v, verb, prec, size)
                          : gofmt::FormatFloat(v, verb, prec, size);
    if (num.empty() || (num[0] != '-' && num[0] != '+')) num.insert(num.begin(), '+');
    if (f_.space && num[0] == '+' && !f_.plus) num[0] = ' ';
    if (num.size() > 1 && (num[1] == 'I' || num[1] == 'N')) {
      bool old_zero = f_.zero;
      f_.zero = false;
      if (num[1] == 'N' && !f_.space && !f_.plus) num.erase(0, 1);
      Pad(num);
      f_.zero = old_zero;
      return;
    }
    if (f_.sharp && verb != 'b') {
      int digits = 0;
      if (verb == 'v' || verb == 'g' || verb == 'G' || verb == 'x') {
        digits = prec;
        if (digits == -1) digits = 6;
      }
      std::string tail;
      bool has_point = false, saw_nonzero = false;
      for (size_t i = 1; i < num.size(); ++i) {
        char c = num[i];
        if (c == '.') {
          has_point = true;
        } else if (c == 'p' || c == 'P' || ((c == 'e' || c == 'E') && verb != 'x' && verb != 'X')) {
          tail = num.substr(i);
          num.resize(i);
          break;
        } else {
          if (c != '0') saw_nonzero = true;
          if (saw_nonzero) --digits;
        }
      }
      if (!has_point) {
        if (num.size() == 2 && num[1] == '0') --digits;
        num.push_back('.');
      }
      while (digits-- > 0) num.push_back('0');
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

  // --- per-kind verbs (Go's pp) ---
  void FmtBool(bool v, char32_t verb) {
    if (verb == 't' || verb == 'v') {
      Pad(v ? "true" : "false");
    } else {
      BadVerb(verb);
    }
  }

  void FmtIntegerVerb(uint64_t v, bool is_signed, char32_t verb) {
    switch (verb) {
      case 'v':
        if (f_.sharp_v && !is_signed) {
          Fmt0x64(v, true);
        } else {
          FmtInteger(v, 10, is_signed, verb, kLowerDigits);
        }
        break;
      case 'd':
        FmtInteger(v, 10, is_signed, verb, kLowerDigits);
        break;
      case 'b':
        FmtInteger(v, 2, is_signed, verb, kLowerDigits);
        break;
      case 'o':
      case 'O':
        FmtInteger(v, 8, is_signed, verb, kLowerDigits);
        break;
      case 'x':
        FmtInteger(v, 16, is_signed, verb, kLowerDigits);
        break;
      case 'X':
        FmtInteger(v, 16, is_signed, verb, kUpperDigits);
        break;
      case 'c': {
        std::string s;
        gofmt::AppendRune(&s, ToRune(v));
        Pad(s);
        break;
      }
      case 'q':
        Pad(f_.plus ? gofmt::QuoteRuneToAscii(ToRune(v)) : gofmt::QuoteRune(ToRune(v)));
        break;
      case 'U':
        FmtUnicode(v);
        break;
      default:
        BadVerb(verb);
    }
  }

  void FmtFloat(double v, int size, char32_t verb) {
    switch (verb) {
      case 'v':
        FmtFloatRaw(v, size, 'g', -1);
        break;
      case 'b':
      case 'g':
      case 'G':
      case 'x':
      case 'X':
        FmtFloatRaw(v, size, static_cast<char>(verb), -1);
        break;
      case 'f':
      case 'e':
      case 'E':
        FmtFloatRaw(v, size, static_cast<char>(verb), 6);
        break;
      case 'F':
        FmtFloatRaw(v, size, 'f', 6);
        break;
      default:
        BadVerb(verb);
    }
  }

  void FmtString(std::string_view v, char32_t verb) {
    switch (verb) {
      case 'v':
        if (f_.sharp_v) {
          FmtQ(v);
        } else {
          FmtS(v);
        }
        break;
      case 's':
        FmtS(v);
        break;
      case 'x':
        FmtSbx(v, kLowerDigits);
        break;
      case 'X':
        FmtSbx(v, kUpperDigits);
        break;
      case 'q':
        FmtQ(v);
        break;
      default:
        BadVerb(verb);
    }
  }

  void FmtPointer(const Value& v, char32_t verb) {
    switch (v.kind()) {
      case Kind::kPointer:
      case Kind::kFunc:
      case Kind::kMap:
      case Kind::kList:
        break;
      default:
        BadVerb(verb);
        return;
    }
    uint64_t u = reinterpret_cast<uintptr_t>(v.address());
    switch (verb) {
      case 'v':
        if (f_.sharp_v) {
          buf_ += "(" + v.type()->name + ")(";
          if (u == 0) {
            buf_ += "nil";
          } else {
            Fmt0x64(u, true);
          }
          buf_ += ")";
        } else if (u == 0) {
          Pad("<nil>");
        } else {
          Fmt0x64(u, !f_.sharp);
        }
        break;
      case 'p':
        Fmt0x64(u, !f_.sharp);
        break;
      case 'b':
      case 'o':
      case 'd':
      case 'x':
      case 'X':
        FmtIntegerVerb(u, false, verb);
        break;
      default:
        BadVerb(verb);
    }
  }

  void BadVerb(char32_t verb) {
    erroring_ = true;
    buf_ += "%!";
    gofmt::AppendRune(&buf_, verb);
    buf_.push_back('(');
    if (cur_.IsValid() && cur_.kind() != Kind::kInterface) {
      Value v = cur_;
      buf_ += v.type()->name;
      buf_.push_back('=');
      PrintValue(v, 'v', 0);
    } else {
      buf_ += "<nil>";
    }
    buf_.push_back(')');
    erroring_ = false;
  }

  // A type's string form serves the verbs that accept a string.
  bool HandleMethods(const Value& v, char32_t verb) {
    if (erroring_ || f_.sharp_v) return false;
    if (verb != 'v' && verb != 's' && verb != 'x' && verb != 'X' && verb != 'q') return false;
    std::optional<std::string> text = StringForm(v);
    if (!text) return false;
    FmtString(*text, verb);
    return true;
  }

  void PrintValue(const Value& v, char32_t verb, int depth) {
    if (depth > 0 && v.IsValid() && HandleMethods(v, verb)) return;
    cur_ = v;
    switch (v.kind()) {
      case Kind::kInvalid:
        if (depth == 0) {
          buf_ += "<invalid reflect.Value>";
        } else if (verb == 'v') {
          buf_ += "<nil>";
        } else {
          BadVerb(verb);
        }
        return;
      case Kind::kBool:
        FmtBool(v.bool_value(), verb);
        return;
      case Kind::kInt:
        FmtIntegerVerb(static_cast<uint64_t>(v.int_value()), true, verb);
        return;
      case Kind::kUint:
        FmtIntegerVerb(v.uint_value(), false, verb);
        return;
      case Kind::kFloat:
        FmtFloat(v.float_value(), v.type()->bits == 32 ? 32 : 64, verb);
        return;
      case Kind::kString:
        FmtString(v.string_value(), verb);
        return;
      case Kind::kMap: {
        if (f_.sharp_v) {
          buf_ += v.type()->name;
          if (v.IsNil()) {
            buf_ += "(nil)";
            return;
          }
          buf_.push_back('{');
        } else {
          buf_ += "map[";
        }
        auto entries = SortMap(v);
        for (size_t i = 0; i < entries.size(); ++i) {
          if (i > 0) buf_ += f_.sharp_v ? ", " : " ";
          PrintValue(entries[i].first, verb, depth + 1);
          buf_.push_back(':');
          PrintValue(entries[i].second, verb, depth + 1);
        }
        buf_.push_back(f_.sharp_v ? '}' : ']');
        return;
      }
      case Kind::kRecord: {
        if (f_.sharp_v) buf_ += v.type()->name;
        buf_.push_back('{');
        auto fields = v.record()->Fields();
        for (size_t i = 0; i < fields.size(); ++i) {
          if (i > 0) buf_ += f_.sharp_v ? ", " : " ";
          if (f_.plus_v || f_.sharp_v) {
            buf_ += fields[i].first;
            buf_.push_back(':');
          }
          PrintValue(fields[i].second, verb, depth + 1);
        }
        buf_.push_back('}');
        return;
      }
      case Kind::kInterface:
        if (f_.sharp_v) {
          buf_ += v.type()->name + "(nil)";
        } else {
          buf_ += "<nil>";
        }
        return;
      case Kind::kList: {
        const TypeRef& elem = v.type()->elem;
        if ((verb == 's' || verb == 'q' || verb == 'x' || verb == 'X') && elem &&
            elem->kind == Kind::kUint && elem->bits == 8) {
          std::string bytes = ListBytes(v);
          if (verb == 's') {
            FmtS(bytes);
          } else if (verb == 'q') {
            FmtQ(bytes);
          } else {
            FmtSbx(bytes, verb == 'x' ? kLowerDigits : kUpperDigits);
          }
          return;
        }
        const ListValue* l = v.list();
        if (f_.sharp_v) {
          buf_ += v.type()->name;
          if (l == nullptr && !v.type()->is_array) {
            buf_ += "(nil)";
            return;
          }
          buf_.push_back('{');
        } else {
          buf_.push_back('[');
        }
        size_t n = l ? l->Size() : 0;
        for (size_t i = 0; i < n; ++i) {
          if (i > 0) buf_ += f_.sharp_v ? ", " : " ";
          PrintValue(l->At(i), verb, depth + 1);
        }
        buf_.push_back(f_.sharp_v ? '}' : ']');
        return;
      }
      case Kind::kPointer:
        if (depth == 0 && v.target() != nullptr) {
          Kind k = v.target()->kind();
          if (k == Kind::kList || k == Kind::kRecord || k == Kind::kMap) {
            buf_.push_back('&');
            PrintValue(*v.target(), verb, depth + 1);
            return;
          }
        }
        FmtPointer(v, verb);
        return;
      case Kind::kFunc:
        FmtPointer(v, verb);
        return;
    }
  }

  void ClearFlags() { f_ = Flags(); }

  std::pair<int, size_t> ParseArgNumber(std::string_view format, bool* ok) const {
    *ok = false;
    if (format.size() < 3) return {0, 1};
    for (size_t i = 1; i < format.size(); ++i) {
      if (format[i] == ']') {
        int width;
        size_t newi;
        bool isnum = ParseNum(format, 1, i, &width, &newi);
        if (!isnum || newi != i) return {0, i + 1};
        *ok = true;
        return {width - 1, i + 1};
      }
    }
    return {0, 1};
  }

  // Go's argNumber: returns the new argument number and position; sets *found.
  size_t ArgNumber(size_t arg_num, std::string_view format, size_t i, size_t num_args,
                   bool* found) {
    *found = false;
    if (format.size() <= i || format[i] != '[') return arg_num;
    reordered_ = true;
    bool ok;
    auto [index, wid] = ParseArgNumber(format.substr(i), &ok);
    pos_ = i + wid;
    if (ok && index >= 0 && static_cast<size_t>(index) < num_args) {
      *found = true;
      return static_cast<size_t>(index);
    }
    good_arg_num_ = false;
    *found = ok;
    return arg_num;
  }

  // Go's intFromArg.
  bool IntFromArg(std::span<const Value> a, size_t* arg_num, int* num) {
    *num = 0;
    bool is_int = false;
    if (*arg_num < a.size()) {
      const Value& v = a[*arg_num];
      if (v.kind() == Kind::kInt) {
        int64_t n = v.int_value();
        if (n >= INT32_MIN && n <= INT32_MAX) {
          *num = static_cast<int>(n);
          is_int = true;
        }
      } else if (v.kind() == Kind::kUint) {
        uint64_t n = v.uint_value();
        if (n <= INT32_MAX) {
          *num = static_cast<int>(n);
          is_int = true;
        }
      }
      ++*arg_num;
      if (TooLarge(*num)) {
        *num = 0;
        is_int = false;
      }
    }
    return is_int;
  }

  std::string buf_;
  Flags f_;
  bool erroring_ = false;
  bool reordered_ = false;
  bool good_arg_num_ = true;
  size_t pos_ = 0;  // ArgNumber's new position
  Value cur_;       // what a bad verb reports
};

void Printer::DoPrintf(std::string_view format, std::span<const Value> a) {
  const size_t end = format.size();
  size_t arg_num = 0;
  bool after_index = false;
  reordered_ = false;
  size_t i = 0;
  while (i < end) {
    good_arg_num_ = true;
    size_t lasti = i;
    while (i < end && format[i] != '%') ++i;
    if (i > lasti) buf_.append(format.substr(lasti, i - lasti));
    if (i >= end) break;
    ++i;  // skip '%'
    ClearFlags();
    bool simple_done = false;
    for (; i < end; ++i) {
      char c = format[i];
      if (c == '#') {
        f_.sharp = true;
      } else if (c == '0') {
        f_.zero = !f_.minus;
      } else if (c == '+') {
        f_.plus = true;
      } else if (c == '-') {
        f_.minus = true;
        f_.zero = false;
      } else if (c == ' ') {
        f_.space = true;
      } else {
        if (c >= 'a' && c <= 'z' && arg_num < a.size()) {
          if (c == 'v') {
            f_.sharp_v = f_.sharp;
            f_.sharp = false;
            f_.plus_v = f_.plus;
            f_.plus = false;
          }
          PrintArg(a[arg_num], static_cast<char32_t>(c));
          ++arg_num;
          ++i;
          simple_done = true;
        }
        break;
      }
    }
    if (simple_done) continue;

    bool found;
    pos_ = i;
    arg_num = ArgNumber(arg_num, format, i, a.size(), &found);
    i = pos_;
    after_index = found;

    if (i < end && format[i] == '*') {
      ++i;
      f_.wid_present = IntFromArg(a, &arg_num, &f_.wid);
      if (!f_.wid_present) buf_ += "%!(BADWIDTH)";
      if (f_.wid < 0) {
        f_.wid = -f_.wid;
        f_.minus = true;
        f_.zero = false;
      }
      after_index = false;
    } else {
      f_.wid_present = ParseNum(format, i, end, &f_.wid, &i);
      if (after_index && f_.wid_present) good_arg_num_ = false;
    }

    if (i + 1 < end && format[i] == '.') {
      ++i;
      if (after_index) good_arg_num_ = false;
      pos_ = i;
      arg_num = ArgNumber(arg_num, format, i, a.size(), &found);
      i = pos_;
      after_index = found;
      if (i < end && format[i] == '*') {
        ++i;
        f_.prec_present = IntFromArg(a, &arg_num, &f_.prec);
        if (f_.prec < 0) {
          f_.prec = 0;
          f_.prec_present = false;
        }
        if (!f_.prec_present) buf_ += "%!(BADPREC)";
        after_index = false;
      } else {
        f_.prec_present = ParseNum(format, i, end, &f_.prec, &i);
        if (!f_.prec_present) {
          f_.prec = 0;
          f_.prec_present = true;
        }
      }
    }

    if (!after_index) {
      pos_ = i;
      arg_num = ArgNumber(arg_num, format, i, a.size(), &found);
      i = pos_;
      after_index = found;
    }

    if (i >= end) {
      buf_ += "%!(NOVERB)";
      break;
    }

    char32_t verb = static_cast<unsigned char>(format[i]);
    size_t size = 1;
    if (verb >= 0x80) {
      auto d = gofmt::DecodeRune(format.substr(i));
      verb = d.rune;
      size = d.width;
    }
    i += size;

    if (verb == '%') {
      buf_.push_back('%');
    } else if (!good_arg_num_) {
      buf_ += "%!";
      gofmt::AppendRune(&buf_, verb);
      buf_ += "(BADINDEX)";
    } else if (arg_num >= a.size()) {
      buf_ += "%!";
      gofmt::AppendRune(&buf_, verb);
      buf_ += "(MISSING)";
    } else {
      if (verb == 'v') {
        f_.sharp_v = f_.sharp;
        f_.sharp = false;
        f_.plus_v = f_.plus;
        f_.plus = false;
      }
      PrintArg(a[arg_num], verb);
      ++arg_num;
    }
  }

  if (!reordered_ && arg_num < a.size()) {
    ClearFlags();
    buf_ += "%!(EXTRA ";
    for (size_t k = arg_num; k < a.size(); ++k) {
      if (k > arg_num) buf_ += ", ";
      const Value& arg = a[k];
      if (!arg.IsValid() || arg.kind() == Kind::kInterface) {
        buf_ += "<nil>";
      } else {
        buf_ += arg.type()->name;
        buf_.push_back('=');
        PrintArg(arg, 'v');
      }
    }
    buf_.push_back(')');
  }
}

}  // namespace

std::string FormatValue(const Value& v) {
  Printer p;
  p.PrintArg(v, 'v');
  return p.Take();
}

std::string Sprint(std::span<const Value> args) {
  Printer p;
  p.DoPrint(args);
  return p.Take();
}

std::string Sprintln(std::span<const Value> args) {
  Printer p;
  p.DoPrintln(args);
  return p.Take();
}

std::string Sprintf(std::string_view format, std::span<const Value> args) {
  Printer p;
  p.DoPrintf(format, args);
  return p.Take();
}

std::string QuoteString(std::string_view s) { return gofmt::Quote(s); }

}  // namespace tq::output::tmpl
