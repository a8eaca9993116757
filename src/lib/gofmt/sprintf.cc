#include "lib/gofmt/sprintf.h"

#include "lib/gofmt/duration.h"
#include "lib/gofmt/number.h"
#include "lib/gofmt/quote.h"
#include "lib/gofmt/utf8.h"

namespace tq::lib::gofmt {
namespace {

constexpr char kLowerDigits[] = "0123456789abcdefx";
constexpr char kUpperDigits[] = "0123456789ABCDEFX";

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

class Printer {
 public:
  Printer(std::span<const Arg> args, std::vector<size_t>* wrapped)
      : args_(args), wrapped_(wrapped) {}

  std::string Run(std::string_view format);

 private:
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

  void PrintArg(const Arg& arg, char32_t verb);
  void BadVerb(const Arg* arg, char32_t verb);
  void FmtString(std::string_view s, char32_t verb, const Arg& arg);
  void FmtInteger(uint64_t v, bool is_signed, char32_t verb, const Arg& arg);
  void FmtIntegerBase(uint64_t u, int base, bool is_signed, char32_t verb, const char* digits);
  void FmtFloat(double v, int size, char32_t verb, const Arg& arg);
  void FmtFloatWith(double v, int size, char verb, int prec);
  void FmtSbx(std::string_view s, const char* digits);
  void FmtQ(std::string_view s);
  void FmtC(uint64_t c);
  void FmtQc(uint64_t c);
  void FmtUnicode(uint64_t u);
  void PrintList(const Arg& arg, char32_t verb);
  bool IntFromArg(size_t* arg_num, int* out);
  void ArgNumber(std::string_view format, size_t* i, size_t* arg_num, bool* found);

  std::span<const Arg> args_;
  std::vector<size_t>* wrapped_;
  std::string buf_;
  Flags f_;
  bool reordered_ = false;
  bool good_arg_num_ = true;
};

void Printer::BadVerb(const Arg* arg, char32_t verb) {
  buf_ += "%!";
  AppendRune(&buf_, verb);
  buf_.push_back('(');
  if (arg != nullptr && arg->kind() != Arg::Kind::kNil) {
    buf_.append(arg->type_name());
    buf_.push_back('=');
    PrintArg(*arg, 'v');
  } else {
    buf_ += "<nil>";
  }
  buf_.push_back(')');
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

void Printer::FmtString(std::string_view s, char32_t verb, const Arg& arg) {
  switch (verb) {
    case 'v':
      if (f_.sharp_v) {
        FmtQ(s);
      } else {
        Pad(Truncate(s));
      }
      return;
    case 's':
      Pad(Truncate(s));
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
      BadVerb(&arg, verb);
      return;
  }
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
  std::string num;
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
  std::string out(num.rbegin(), num.rend());
  const bool old_zero = f_.zero;
  f_.zero = false;  // zero padding was done as precision above
  Pad(out);
  f_.zero = old_zero;
}

void Printer::FmtC(uint64_t c) {
  char32_t r = c > kMaxRune ? kRuneError : static_cast<char32_t>(c);
  std::string s;
  AppendRune(&s, r);
  Pad(s);
}

void Printer::FmtQc(uint64_t c) {
  char32_t r = c > kMaxRune ? kRuneError : static_cast<char32_t>(c);
  std::string one;
  AppendRune(&one, r);
  if (f_.sharp && CanBackquote(one)) {
    Pad("'" + one + "'");
    return;
  }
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
  const bool old_zero = f_.zero;
  f_.zero = false;
  Pad("U+" + hex + tail);
  f_.zero = old_zero;
}

void Printer::FmtInteger(uint64_t v, bool is_signed, char32_t verb, const Arg& arg) {
  switch (verb) {
    case 'v':
      if (f_.sharp_v && !is_signed) {
        const bool old_sharp = f_.sharp;
        f_.sharp = true;
        FmtIntegerBase(v, 16, false, 'v', kLowerDigits);
        f_.sharp = old_sharp;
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
      BadVerb(&arg, verb);
      return;
  }
}

void Printer::FmtFloatWith(double v, int size, char verb, int prec) {
  if (f_.prec_present) prec = f_.prec;
  std::string num = FormatFloat(v, verb, prec, size);
  if (num[0] == '-' || num[0] == '+') {
    // keep the sign as it is
  } else {
    num.insert(num.begin(), '+');
  }
  if (f_.space && num[0] == '+' && !f_.plus) num[0] = ' ';
  if (num[1] == 'I' || num[1] == 'N') {
    const bool old_zero = f_.zero;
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
    bool has_point = false;
    bool saw_nonzero = false;
    for (size_t i = 1; i < num.size(); ++i) {
      const char ch = num[i];
      if (ch == '.') {
        has_point = true;
      } else if (ch == 'e' || ch == 'E' || ch == 'p' || ch == 'P') {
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

void Printer::FmtFloat(double v, int size, char32_t verb, const Arg& arg) {
  switch (verb) {
    case 'v':
      FmtFloatWith(v, size, 'g', -1);
      return;
    case 'g':
    case 'G':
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
      BadVerb(&arg, verb);
      return;
  }
}

void Printer::PrintList(const Arg& arg, char32_t verb) {
  const std::vector<std::string>& list = arg.list();
  if (f_.sharp_v) {
    buf_ += "[]string{";
    for (size_t i = 0; i < list.size(); ++i) {
      if (i > 0) buf_ += ", ";
      FmtString(list[i], verb, Arg(list[i]));
    }
    buf_.push_back('}');
    return;
  }
  buf_.push_back('[');
  for (size_t i = 0; i < list.size(); ++i) {
    if (i > 0) buf_.push_back(' ');
    FmtString(list[i], verb, Arg(list[i]));
  }
  buf_.push_back(']');
}

void Printer::PrintArg(const Arg& arg, char32_t verb) {
  if (arg.kind() == Arg::Kind::kNil) {
    if (verb == 'T' || verb == 'v') {
      Pad("<nil>");
    } else {
      BadVerb(&arg, verb);
    }
    return;
  }
  if (verb == 'T') {
    Pad(Truncate(arg.type_name()));
    return;
  }
  if (verb == 'w') {
    if (wrapped_ == nullptr || arg.kind() != Arg::Kind::kError) {
      BadVerb(&arg, verb);
      return;
    }
    verb = 'v';
  }
  switch (arg.kind()) {
    case Arg::Kind::kBool:
      if (verb == 't' || verb == 'v') {
        Pad(arg.bool_value() ? "true" : "false");
      } else {
        BadVerb(&arg, verb);
      }
      return;
    case Arg::Kind::kInt:
      FmtInteger(static_cast<uint64_t>(arg.int_value()), true, verb, arg);
      return;
    case Arg::Kind::kUint:
      FmtInteger(arg.uint_value(), false, verb, arg);
      return;
    case Arg::Kind::kFloat:
      FmtFloat(arg.float_value(), arg.float_bits(), verb, arg);
      return;
    case Arg::Kind::kString:
      FmtString(arg.text(), verb, arg);
      return;
    case Arg::Kind::kStringList:
      PrintList(arg, verb);
      return;
    case Arg::Kind::kDuration:
      // A Duration is an int64 with a String method: text verbs use the text.
      if (verb == 'v' || verb == 's' || verb == 'x' || verb == 'X' || verb == 'q') {
        const std::string text = DurationString(std::chrono::nanoseconds(arg.int_value()));
        FmtString(text, verb, arg);
      } else {
        FmtInteger(static_cast<uint64_t>(arg.int_value()), true, verb, arg);
      }
      return;
    case Arg::Kind::kStringer:
    case Arg::Kind::kError:
      if (verb == 'v' || verb == 's' || verb == 'x' || verb == 'X' || verb == 'q') {
        FmtString(arg.text(), verb, arg);
      } else {
        BadVerb(&arg, verb);
      }
      return;
    case Arg::Kind::kNil:
      return;
  }
}

bool Printer::IntFromArg(size_t* arg_num, int* out) {
  bool ok = false;
  *out = 0;
  if (*arg_num < args_.size()) {
    const Arg& a = args_[*arg_num];
    if (a.kind() == Arg::Kind::kInt) {
      *out = static_cast<int>(a.int_value());
      ok = a.int_value() == *out;
    } else if (a.kind() == Arg::Kind::kUint) {
      *out = static_cast<int>(a.uint_value());
      ok = a.uint_value() <= static_cast<uint64_t>(INT32_MAX);
    }
    ++*arg_num;
    if (TooLarge(*out)) {
      *out = 0;
      ok = false;
    }
  }
  return ok;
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
        bool isnum = ParseNum(rest, 1, j, &n, &newi);
        if (!isnum || newi != j) {
          wid = j + 1;
          ok = false;
        } else {
          index = n - 1;
          wid = j + 1;
          ok = true;
        }
        break;
      }
    }
  }
  if (ok && index >= 0 && static_cast<size_t>(index) < args_.size()) {
    *arg_num = static_cast<size_t>(index);
    *i += wid;
    *found = true;
    return;
  }
  good_arg_num_ = false;
  *i += wid;
  *found = ok;
}

std::string Printer::Run(std::string_view format) {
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
        break;
      }
    }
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
    DecodedRune d = DecodeRune(format.substr(i));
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
      if (args_[k].kind() == Arg::Kind::kNil) {
        buf_ += "<nil>";
      } else {
        buf_.append(args_[k].type_name());
        buf_.push_back('=');
        PrintArg(args_[k], 'v');
      }
    }
    buf_.push_back(')');
  }
  return std::move(buf_);
}

}  // namespace

std::string Format(std::string_view format, std::span<const Arg> args,
                   std::vector<size_t>* wrapped) {
  Printer p(args, wrapped);
  return p.Run(format);
}

}  // namespace tq::lib::gofmt
