#include "lib/gofmt/number.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>
#include <vector>

namespace tq::lib::gofmt {
namespace {

// A decimal form d[0..nd) x 10^(dp-nd): digits without trailing zeros; zero has
// no digits.
struct Decimal {
  std::string digits;
  int dp = 0;
};

// Reads the digits and exponent of std::to_chars' scientific output
// ("1.2345e+06", "5e-324").
Decimal FromScientific(std::string_view text) {
  Decimal d;
  size_t e = text.find('e');
  for (size_t i = 0; i < e; ++i) {
    if (text[i] >= '0' && text[i] <= '9') d.digits.push_back(text[i]);
  }
  int exp = 0;
  std::string_view exp_text = text.substr(e + 1);
  if (!exp_text.empty() && exp_text[0] == '+') exp_text.remove_prefix(1);
  std::from_chars(exp_text.data(), exp_text.data() + exp_text.size(), exp);
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  if (d.digits.empty()) {
    d.dp = 0;
  } else {
    d.dp = exp + 1;
  }
  return d;
}

// Reads std::to_chars' fixed output ("123.4500", "0.0012").
Decimal FromFixed(std::string_view text) {
  Decimal d;
  size_t point = text.find('.');
  std::string_view int_part = text.substr(0, point);
  std::string_view frac_part = point == std::string_view::npos ? "" : text.substr(point + 1);
  std::string all = std::string(int_part) + std::string(frac_part);
  size_t first = all.find_first_not_of('0');
  if (first == std::string::npos) return d;  // zero
  d.dp = static_cast<int>(int_part.size()) - static_cast<int>(first);
  d.digits = all.substr(first);
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  return d;
}

template <typename F>
std::string ToChars(F v, std::chars_format format, int precision) {
  std::vector<char> buf(400 + static_cast<size_t>(std::max(precision, 0)));
  std::to_chars_result r =
      precision < 0 ? std::to_chars(buf.data(), buf.data() + buf.size(), v, format)
                    : std::to_chars(buf.data(), buf.data() + buf.size(), v, format, precision);
  return std::string(buf.data(), r.ptr);
}

void AppendE(std::string* out, bool neg, const Decimal& d, int prec, char fmt) {
  if (neg) out->push_back('-');
  const int nd = static_cast<int>(d.digits.size());
  out->push_back(nd != 0 ? d.digits[0] : '0');
  if (prec > 0) {
    out->push_back('.');
    int i = 1;
    int m = std::min(nd, prec + 1);
    if (i < m) {
      out->append(d.digits, static_cast<size_t>(i), static_cast<size_t>(m - i));
      i = m;
    }
    for (; i <= prec; ++i) out->push_back('0');
  }
  out->push_back(fmt);
  int exp = nd == 0 ? 0 : d.dp - 1;
  if (exp < 0) {
    out->push_back('-');
    exp = -exp;
  } else {
    out->push_back('+');
  }
  if (exp < 10) {
    out->push_back('0');
    out->push_back(static_cast<char>('0' + exp));
  } else if (exp < 100) {
    out->push_back(static_cast<char>('0' + exp / 10));
    out->push_back(static_cast<char>('0' + exp % 10));
  } else {
    out->push_back(static_cast<char>('0' + exp / 100));
    out->push_back(static_cast<char>('0' + exp / 10 % 10));
    out->push_back(static_cast<char>('0' + exp % 10));
  }
}

void AppendF(std::string* out, bool neg, const Decimal& d, int prec) {
  if (neg) out->push_back('-');
  const int nd = static_cast<int>(d.digits.size());
  if (d.dp > 0) {
    int m = std::min(nd, d.dp);
    out->append(d.digits, 0, static_cast<size_t>(m));
    for (; m < d.dp; ++m) out->push_back('0');
  } else {
    out->push_back('0');
  }
  if (prec > 0) {
    out->push_back('.');
    for (int i = 1; i <= prec; ++i) {
      int j = d.dp + i - 1;
      out->push_back(j >= 0 && j < nd ? d.digits[static_cast<size_t>(j)] : '0');
    }
  }
}

template <typename F>
std::string Format(F v, char fmt, int prec) {
  std::string out;
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "+Inf" : "-Inf";
  const bool neg = std::signbit(v);
  const F abs = std::fabs(v);
  const bool shortest = prec < 0;
  Decimal d;
  const char lower = static_cast<char>(fmt | 0x20);
  if (lower != 'e' && lower != 'f' && lower != 'g') {
    out.push_back('%');
    out.push_back(fmt);
    return out;
  }
  if (shortest) {
    d = FromScientific(ToChars(abs, std::chars_format::scientific, -1));
    const int nd = static_cast<int>(d.digits.size());
    switch (lower) {
      case 'e':
        prec = std::max(nd - 1, 0);
        break;
      case 'f':
        prec = std::max(nd - d.dp, 0);
        break;
      default:
        prec = nd;
        break;
    }
  } else if (lower == 'f') {
    d = FromFixed(ToChars(abs, std::chars_format::fixed, prec));
  } else {
    int digits = prec;
    if (lower == 'e') {
      digits++;
    } else {
      if (prec == 0) prec = 1;
      digits = prec;
    }
    d = FromScientific(ToChars(abs, std::chars_format::scientific, digits - 1));
  }
  const int nd = static_cast<int>(d.digits.size());
  if (lower == 'e') {
    AppendE(&out, neg, d, prec, fmt);
  } else if (lower == 'f') {
    AppendF(&out, neg, d, prec);
  } else {
    int eprec = prec;
    if (eprec > nd && nd >= d.dp) eprec = nd;
    // The shortest form switches to an exponent as if the precision were 6.
    if (shortest) eprec = 6;
    const int exp = d.dp - 1;
    if (exp < -4 || exp >= eprec) {
      if (prec > nd) prec = nd;
      AppendE(&out, neg, d, prec - 1, static_cast<char>(fmt + 'e' - 'g'));
    } else {
      if (prec > d.dp) prec = nd;
      AppendF(&out, neg, d, std::max(prec - d.dp, 0));
    }
  }
  return out;
}

}  // namespace

std::string FormatFloat(double v, char fmt, int prec, int bit_size) {
  if (bit_size == 32) return Format(static_cast<float>(v), fmt, prec);
  return Format(v, fmt, prec);
}

std::string FormatUint(uint64_t v, int base) {
  char buf[65];
  std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, v, base);
  return std::string(buf, r.ptr);
}

std::string FormatInt(int64_t v, int base) {
  char buf[66];
  std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, v, base);
  return std::string(buf, r.ptr);
}

}  // namespace tq::lib::gofmt
