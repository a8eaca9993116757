#include "endpointtree/naming.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <tuple>
#include <utility>
#include <vector>

namespace tq::endpointtree {
namespace {

struct FixedWord {
  std::string_view segment;
  std::array<std::string_view, 2> words;  // the second one empty for a single word
};

// Words the generic rule would spell wrongly: acronyms, product names and one-word segments
// that read as two words.
constexpr FixedWord kFixedWords[] = {
    {"ai", {"AI"}},
    {"alb", {"ALB"}},
    {"iam", {"IAM"}},
    {"kms", {"KMS"}},
    {"mdb", {"MDB"}},
    {"morvel", {"MORVEL"}},
    {"stt", {"STT"}},
    {"vpc", {"VPC"}},
    {"iot", {"IoT"}},
    {"mongodb", {"MongoDB"}},
    {"mysql", {"MySQL"}},
    {"postgresql", {"PostgreSQL"}},
    {"apigateway", {"API", "Gateway"}},
    {"awscompatibility", {"AWS", "Compatibility"}},
    {"cloudshell", {"Rozuz", "Shell"}},
    {"containerregistry", {"Container", "Registry"}},
    {"fakecloud", {"Fake", "Rozuz"}},
    {"healthcheck", {"Health", "Check"}},
    {"instancegroup", {"Instance", "Group"}},
    {"loadbalancer", {"Load", "Balancer"}},
    {"organizationmanager", {"Organization", "Manager"}},
    {"quotamanager", {"Quota", "Manager"}},
    {"resourcemanager", {"Resource", "Manager"}},
    {"servicecontrol", {"Service", "Control"}},
};

bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

int CompareFold(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    int x = std::tolower(static_cast<unsigned char>(a[i]));
    int y = std::tolower(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

// A version segment's sort key: major, stage (alpha, beta, release), pre-release number with a
// bare pre-release first.
std::tuple<long, int, long> VersionKey(std::string_view s) {
  size_t i = 1;
  long major = 0;
  while (i < s.size() && IsDigit(s[i])) major = major * 10 + (s[i++] - '0');
  if (i == s.size()) return {major, 2, 0};
  int stage = s.substr(i, 5) == "alpha" ? 0 : 1;
  i += stage == 0 ? 5 : 4;
  long number = -1;
  if (i < s.size()) {
    number = 0;
    while (i < s.size()) number = number * 10 + (s[i++] - '0');
  }
  return {major, stage, number};
}

}  // namespace

FieldName SegmentField(std::string_view segment) {
  if (segment == "endpoint") return {"RozuzEndpoint", "rozuz-endpoint"};
  FieldName out;
  size_t start = 0;
  while (start <= segment.size()) {
    size_t end = segment.find('_', start);
    if (end == std::string_view::npos) end = segment.size();
    std::string_view word = segment.substr(start, end - start);
    std::vector<std::string_view> words;
    auto fixed = std::find_if(std::begin(kFixedWords), std::end(kFixedWords),
                              [&](const FixedWord& f) { return f.segment == word; });
    if (fixed != std::end(kFixedWords)) {
      for (std::string_view w : fixed->words) {
        if (!w.empty()) words.push_back(w);
      }
    } else if (!word.empty()) {
      words.push_back(word);
    }
    for (std::string_view w : words) {
      std::string spelled(w);
      spelled[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(spelled[0])));
      out.field += spelled;
      if (!out.key.empty()) out.key += '-';
      out.key += Lower(w);
    }
    start = end + 1;
  }
  return out;
}

std::string KebabKey(std::string_view f) {
  std::vector<bool> dash(f.size(), false);
  for (size_t i = 1; i < f.size(); ++i) {
    if (!IsUpper(f[i])) continue;
    char prev = f[i - 1];
    if (IsLower(prev) || IsDigit(prev)) dash[i] = true;
    if (IsUpper(prev) && i + 1 < f.size() && IsLower(f[i + 1])) dash[i] = true;
  }
  // "UK8S" before a capitalised word keeps its digit and its S together.
  for (size_t at = f.find("UK8S"); at != std::string_view::npos; at = f.find("UK8S", at + 1)) {
    size_t next = at + 4;
    if (next + 1 < f.size() && IsUpper(f[next]) && IsLower(f[next + 1])) dash[at + 3] = false;
  }
  std::string out;
  for (size_t i = 0; i < f.size(); ++i) {
    if (dash[i]) out += '-';
    out += static_cast<char>(std::tolower(static_cast<unsigned char>(f[i])));
  }
  return out;
}

FieldName SlotField(std::string_view service) {
  constexpr std::string_view kSuffix = "Service";
  std::string_view field = service;
  if (field.size() > kSuffix.size() && field.substr(field.size() - kSuffix.size()) == kSuffix) {
    field.remove_suffix(kSuffix.size());
  }
  return {std::string(field), KebabKey(field)};
}

bool IsVersionSegment(std::string_view s) {
  if (s.size() < 2 || s[0] != 'v' || !IsDigit(s[1])) return false;
  size_t i = 1;
  while (i < s.size() && IsDigit(s[i])) ++i;
  if (i == s.size()) return true;
  std::string_view rest = s.substr(i);
  for (std::string_view stage : {std::string_view("alpha"), std::string_view("beta")}) {
    if (rest.substr(0, stage.size()) != stage) continue;
    rest.remove_prefix(stage.size());
    return std::all_of(rest.begin(), rest.end(), IsDigit);
  }
  return false;
}

bool SubNodeLess(std::string_view segment_a, std::string_view field_a, std::string_view segment_b,
                 std::string_view field_b) {
  bool va = IsVersionSegment(segment_a);
  bool vb = IsVersionSegment(segment_b);
  if (va != vb) return va;
  if (va) {
    auto ka = VersionKey(segment_a);
    auto kb = VersionKey(segment_b);
    if (ka != kb) return ka < kb;
  }
  return CompareFold(field_a, field_b) < 0;
}

bool ServiceLess(std::string_view a, std::string_view b) { return CompareFold(a, b) < 0; }

}  // namespace tq::endpointtree
