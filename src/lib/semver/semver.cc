#include "lib/semver/semver.h"

#include "lib/gofmt/quote.h"

namespace tq::lib::semver {
namespace {

using errors::Errorf;
using errors::New;
using errors::Result;

bool IsNum(char c) { return c >= '0' && c <= '9'; }
bool IsAlnum(char c) {
  return IsNum(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}
bool AllNum(std::string_view s) {
  for (char c : s) {
    if (!IsNum(c)) return false;
  }
  return true;
}
bool AllAlnum(std::string_view s) {
  for (char c : s) {
    if (!IsAlnum(c)) return false;
  }
  return true;
}
bool HasLeadingZeroes(std::string_view s) { return s.size() > 1 && s[0] == '0'; }

std::vector<std::string_view> Split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    size_t at = s.find(sep, start);
    if (at == std::string_view::npos) {
      parts.push_back(s.substr(start));
      return parts;
    }
    parts.push_back(s.substr(start, at - start));
    start = at + 1;
  }
}

// strconv.ParseUint(s, 10, 64) with its error texts.
Result<uint64_t> ParseUint(std::string_view s) {
  const auto fail = [&](std::string_view why) {
    return Errorf("strconv.ParseUint: parsing %s: %s", gofmt::Quote(s), why);
  };
  if (s.empty()) return fail("invalid syntax");
  uint64_t n = 0;
  bool overflow = false;
  for (char c : s) {
    if (!IsNum(c)) return fail("invalid syntax");
    const uint64_t d = static_cast<uint64_t>(c - '0');
    if (n > (UINT64_MAX - d) / 10) overflow = true;
    if (!overflow) n = n * 10 + d;
  }
  if (overflow) return fail("value out of range");
  return n;
}

Result<PrereleasePart> ParsePrerelease(std::string_view s) {
  if (s.empty()) return New("Prerelease is empty");
  PrereleasePart part;
  if (AllNum(s)) {
    if (HasLeadingZeroes(s)) {
      return Errorf("Numeric PreRelease version must not contain leading zeroes %q", s);
    }
    Result<uint64_t> n = ParseUint(s);
    if (!n.ok()) return n.error();
    part.numeric = true;
    part.number = *n;
  } else if (AllAlnum(s)) {
    part.text = std::string(s);
  } else {
    return Errorf("Invalid character(s) found in prerelease %q", s);
  }
  return part;
}

Result<uint64_t> ParseNumber(std::string_view s, std::string_view which, std::string_view title) {
  if (!AllNum(s)) return Errorf("Invalid character(s) found in %s number %q", which, s);
  if (HasLeadingZeroes(s)) return Errorf("%s number must not contain leading zeroes %q", title, s);
  return ParseUint(s);
}

// Digits from `*s`; false when there are none.
bool TakeDigits(std::string_view* s, std::string_view* digits) {
  size_t n = 0;
  while (n < s->size() && IsNum((*s)[n])) ++n;
  if (n == 0) return false;
  *digits = s->substr(0, n);
  s->remove_prefix(n);
  return true;
}

// Dot-separated non-empty identifiers of [0-9A-Za-z-].
bool ValidIdentifiers(std::string_view s) {
  for (std::string_view part : Split(s, '.')) {
    if (part.empty() || !AllAlnum(part)) return false;
  }
  return true;
}

}  // namespace

std::string Version::String() const {
  std::string s = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
  for (size_t i = 0; i < pre.size(); ++i) {
    s += i == 0 ? "-" : ".";
    s += pre[i].numeric ? std::to_string(pre[i].number) : pre[i].text;
  }
  for (size_t i = 0; i < build.size(); ++i) {
    s += i == 0 ? "+" : ".";
    s += build[i];
  }
  return s;
}

int Version::Compare(const Version& o) const {
  const auto cmp = [](uint64_t a, uint64_t b) { return a == b ? 0 : (a > b ? 1 : -1); };
  if (int c = cmp(major, o.major)) return c;
  if (int c = cmp(minor, o.minor)) return c;
  if (int c = cmp(patch, o.patch)) return c;
  if (pre.empty() && o.pre.empty()) return 0;
  if (pre.empty()) return 1;
  if (o.pre.empty()) return -1;
  for (size_t i = 0; i < pre.size() && i < o.pre.size(); ++i) {
    const PrereleasePart& a = pre[i];
    const PrereleasePart& b = o.pre[i];
    int c = 0;
    if (a.numeric && b.numeric) {
      c = cmp(a.number, b.number);
    } else if (!a.numeric && !b.numeric) {
      c = a.text.compare(b.text);
      c = c == 0 ? 0 : (c > 0 ? 1 : -1);
    } else {
      c = a.numeric ? -1 : 1;
    }
    if (c != 0) return c;
  }
  return cmp(pre.size(), o.pre.size());
}

Result<Version> Parse(std::string_view s) {
  if (s.empty()) return New("Version string empty");
  // Major.minor.(patch, pre-release and build).
  size_t first = s.find('.');
  size_t second = first == std::string_view::npos ? first : s.find('.', first + 1);
  if (second == std::string_view::npos) return New("No Major.Minor.Patch elements found");
  Version v;
  Result<uint64_t> major = ParseNumber(s.substr(0, first), "major", "Major");
  if (!major.ok()) return major.error();
  Result<uint64_t> minor = ParseNumber(s.substr(first + 1, second - first - 1), "minor", "Minor");
  if (!minor.ok()) return minor.error();
  v.major = *major;
  v.minor = *minor;
  std::string_view patch = s.substr(second + 1);
  std::vector<std::string_view> build;
  std::vector<std::string_view> pre;
  if (size_t plus = patch.find('+'); plus != std::string_view::npos) {
    build = Split(patch.substr(plus + 1), '.');
    patch = patch.substr(0, plus);
  }
  if (size_t dash = patch.find('-'); dash != std::string_view::npos) {
    pre = Split(patch.substr(dash + 1), '.');
    patch = patch.substr(0, dash);
  }
  Result<uint64_t> patch_number = ParseNumber(patch, "patch", "Patch");
  if (!patch_number.ok()) return patch_number.error();
  v.patch = *patch_number;
  for (std::string_view p : pre) {
    Result<PrereleasePart> part = ParsePrerelease(p);
    if (!part.ok()) return part.error();
    v.pre.push_back(*part);
  }
  for (std::string_view b : build) {
    if (b.empty()) return New("Build meta data is empty");
    if (!AllAlnum(b)) return Errorf("Invalid character(s) found in build meta data %q", b);
    v.build.emplace_back(b);
  }
  return v;
}

Result<Version> ParseLenient(std::string_view s) {
  const auto invalid = [] { return New("Invalid Semantic Version"); };
  if (!s.empty() && s[0] == 'v') s.remove_prefix(1);
  std::string_view numbers[3];
  int count = 0;
  if (!TakeDigits(&s, &numbers[count++])) return invalid();
  while (count < 3 && s.size() >= 2 && s[0] == '.' && IsNum(s[1])) {
    s.remove_prefix(1);
    TakeDigits(&s, &numbers[count++]);
  }
  std::string_view pre, build;
  if (!s.empty() && s[0] == '-') {
    size_t end = s.find('+');
    pre = s.substr(1, end == std::string_view::npos ? end : end - 1);
    if (!ValidIdentifiers(pre)) return invalid();
    s.remove_prefix(1 + pre.size());
  }
  if (!s.empty() && s[0] == '+') {
    build = s.substr(1);
    if (!ValidIdentifiers(build)) return invalid();
    s = {};
  }
  if (!s.empty()) return invalid();
  Version v;
  uint64_t* fields[3] = {&v.major, &v.minor, &v.patch};
  for (int i = 0; i < count; ++i) {
    Result<uint64_t> n = ParseUint(numbers[i]);
    if (!n.ok()) return Errorf("Error parsing version segment: %s", n.error());
    *fields[i] = *n;
  }
  if (!pre.empty()) {
    for (std::string_view p : Split(pre, '.')) {
      PrereleasePart part;
      Result<uint64_t> n = AllNum(p) ? ParseUint(p) : Result<uint64_t>(New("text"));
      if (n.ok()) {
        if (HasLeadingZeroes(p)) return New("Version segment starts with 0");
        part.numeric = true;
        part.number = *n;
      } else {
        part.text = std::string(p);
      }
      v.pre.push_back(std::move(part));
    }
  }
  if (!build.empty()) {
    for (std::string_view b : Split(build, '.')) v.build.emplace_back(b);
  }
  return v;
}

bool IsVersion(std::string_view word) {
  std::string w(word);
  constexpr std::string_view kAlpha = "alpha";
  if (w.size() >= kAlpha.size() &&
      w.compare(w.size() - kAlpha.size(), kAlpha.size(), kAlpha) == 0) {
    w.insert(w.size() - kAlpha.size(), "-");
  }
  return ParseLenient(w).ok();
}

}  // namespace tq::lib::semver
