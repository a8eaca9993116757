#include "cli/suggest.h"

#include <algorithm>
#include <string>
#include <vector>

namespace tq::cli {
namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  }
  return out;
}

}  // namespace

int EditDistance(std::string_view s_in, std::string_view t_in, bool ignore_case) {
  std::string s = ignore_case ? Lower(s_in) : std::string(s_in);
  std::string t = ignore_case ? Lower(t_in) : std::string(t_in);
  std::vector<int> prev(t.size() + 1), cur(t.size() + 1);
  for (size_t j = 0; j <= t.size(); ++j) prev[j] = static_cast<int>(j);
  for (size_t i = 1; i <= s.size(); ++i) {
    cur[0] = static_cast<int>(i);
    for (size_t j = 1; j <= t.size(); ++j) {
      if (s[i - 1] == t[j - 1]) {
        cur[j] = prev[j - 1];
      } else {
        cur[j] = std::min({prev[j], cur[j - 1], prev[j - 1]}) + 1;
      }
    }
    std::swap(prev, cur);
  }
  return prev[t.size()];
}

}  // namespace tq::cli
