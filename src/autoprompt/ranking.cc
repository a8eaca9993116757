#include "autoprompt/ranking.h"

#include <locale.h>
#include <wctype.h>

#include <algorithm>
#include <string_view>

#include "lib/gofmt/space.h"
#include "lib/gofmt/utf8.h"

namespace tq::autoprompt {
namespace {

// Lower case of every character, as the candidates' own language sees it (Cyrillic names and
// descriptions included); a byte that is not UTF-8 becomes U+FFFD.
std::string Lower(const std::string& s) {
  bool ascii = true;
  for (char c : s) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  std::string out;
  if (ascii) {
    out = s;
    for (char& c : out) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
  }
  static const locale_t kUtf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  std::string_view rest = s;
  while (!rest.empty()) {
    lib::gofmt::DecodedRune r = lib::gofmt::DecodeRune(rest);
    char32_t lower = r.rune;
    if (kUtf8 != static_cast<locale_t>(0)) {
      lower = static_cast<char32_t>(towlower_l(static_cast<wint_t>(r.rune), kUtf8));
    } else if (r.rune >= 'A' && r.rune <= 'Z') {
      lower = r.rune - 'A' + 'a';
    }
    lib::gofmt::AppendRune(&out, lower);
    rest.remove_prefix(r.width);
  }
  return out;
}

std::string TrimSpace(const std::string& s) { return std::string(lib::gofmt::TrimSpace(s)); }

}  // namespace

std::pair<int64_t, bool> MatchScore(const std::string& query, const std::string& candidate) {
  const std::string q = Lower(TrimSpace(query));
  if (q.empty()) return {1, true};
  const std::string c = Lower(candidate);
  const auto len = static_cast<int64_t>(candidate.size());
  if (c.rfind(q, 0) == 0) return {1'000'000 - len, true};
  if (size_t k = c.find(q); k != std::string::npos) {
    return {100'000 - len - 10 * static_cast<int64_t>(k), true};
  }
  size_t qi = 0;
  for (char ch : c) {
    if (qi < q.size() && ch == q[qi]) ++qi;
  }
  if (qi == q.size()) return {10 * static_cast<int64_t>(q.size()) - len, true};
  return {0, false};
}

std::pair<int64_t, bool> ScoreOf(const std::string& query, const std::string& name,
                                 const std::vector<std::string>& aliases) {
  auto best = MatchScore(query, name);
  for (const auto& alias : aliases) {
    auto s = MatchScore(query, alias);
    if (s.second && (!best.second || s.first > best.first)) best = s;
  }
  return best;
}

int SortTier(const Suggestion& s) {
  if (s.required) return 0;
  if (s.global) return 2;
  return 1;
}

void SortByScore(std::vector<Suggestion>& rows) {
  std::stable_sort(rows.begin(), rows.end(), [](const Suggestion& a, const Suggestion& b) {
    int ta = SortTier(a), tb = SortTier(b);
    if (ta != tb) return ta < tb;
    if (a.score != b.score) return a.score > b.score;
    return a.display < b.display;
  });
}

std::string ShortText(const std::string& text) {
  std::string t = TrimSpace(text);
  size_t nl = t.find('\n');
  return nl == std::string::npos ? t : t.substr(0, nl);
}

std::string FlagDescription(const FlagInfo& flag) {
  std::string out;
  if (!flag.type.empty()) out = "[" + flag.type + "]";
  std::string usage = ShortText(flag.usage);
  if (!usage.empty()) out += (out.empty() ? "" : " ") + usage;
  return out;
}

std::string ReplaceLastToken(const std::string& line, const std::string& token,
                             const std::string& insert) {
  std::string out = line;
  while (!out.empty() && (out.back() == ' ' || out.back() == '\t')) out.pop_back();
  if (!token.empty()) {
    if (out.size() >= token.size() &&
        out.compare(out.size() - token.size(), token.size(), token) == 0) {
      out.erase(out.size() - token.size());
    }
  } else if (!out.empty()) {
    out += ' ';
  }
  return out + insert;
}

}  // namespace tq::autoprompt
