// Semantic versions (semver 2.0.0): strict and lenient parsing, precedence
// and the canonical text; and the test whether a command-tree word is an API
// version.
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lib/errors/result.h"

namespace tq::lib::semver {

// One dot-separated part of a pre-release: a number or an identifier.
struct PrereleasePart {
  bool numeric = false;
  uint64_t number = 0;
  std::string text;  // when not numeric

  friend bool operator==(const PrereleasePart&, const PrereleasePart&) = default;
};

struct Version {
  uint64_t major = 0;
  uint64_t minor = 0;
  uint64_t patch = 0;
  std::vector<PrereleasePart> pre;
  std::vector<std::string> build;

  // The canonical text: "1.52.0", "1.53.0-rc1", "1.52.0+a.b".
  std::string String() const;

  // Precedence: major, minor, patch, then the pre-release (a release ranks
  // above its pre-releases; numbers below identifiers; numbers by value,
  // identifiers by bytes; more parts rank higher when all shared parts are
  // equal). The build part is ignored. Returns -1, 0 or 1.
  int Compare(const Version& other) const;

  friend bool operator==(const Version& a, const Version& b) { return a.Compare(b) == 0; }
  friend std::strong_ordering operator<=>(const Version& a, const Version& b) {
    return a.Compare(b) <=> 0;
  }
};

// Strict form: three numbers without leading zeros, optional "-" pre-release
// and "+" build parts, no "v" and no blanks. Failure texts:
// "Version string empty", "No Major.Minor.Patch elements found",
// "Invalid character(s) found in major number \"1a\"",
// "Major number must not contain leading zeroes \"01\"" (and minor, patch),
// "Prerelease is empty", "Numeric PreRelease version must not contain leading
// zeroes \"01\"", "Invalid character(s) found in prerelease \"a_b\"",
// "Build meta data is empty", "Invalid character(s) found in build meta data
// \"a_b\"", and the number-parsing texts ("strconv.ParseUint: parsing \"\":
// invalid syntax", "...: value out of range").
errors::Result<Version> Parse(std::string_view text);

// Lenient form: an optional "v", a major number, optional minor and patch
// numbers (leading zeros allowed), an optional pre-release after "-" and build
// part after "+". "v1", "1.2" and "v1-alpha" parse; missing numbers are 0.
errors::Result<Version> ParseLenient(std::string_view text);

// True when `word` names an API version in a command tree: a trailing
// "alpha" is read as "-alpha", then the word must parse leniently.
// "v0", "v1", "v1alpha" and "1.2" are versions; "v1beta1", "alpha" and
// "latest" are not.
bool IsVersion(std::string_view word);

}  // namespace tq::lib::semver
