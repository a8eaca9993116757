// Rows of the composer's lists, their match score and their order, and the replacement of
// the word at the end of the line by an accepted row.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "autoprompt/tree.h"

namespace tq::autoprompt {

struct Suggestion {
  std::string insert;
  std::string display;
  std::string description;
  bool required = false;
  bool global = false;
  bool hint = false;  // explains an empty list; never accepted
  int64_t score = 0;

  friend bool operator==(const Suggestion&, const Suggestion&) = default;
};

// The query trimmed and lower-cased against the candidate lower-cased: 1 for an empty query;
// 1,000,000 - len for a prefix; 100,000 - len - 10*index for a substring; 10*|query| - len for
// the query's bytes in order; otherwise no match. Lengths in bytes of the candidate as given.
std::pair<int64_t, bool> MatchScore(const std::string& query, const std::string& candidate);
// The name's score, replaced by an alias that matches when the name does not or that scores
// strictly higher.
std::pair<int64_t, bool> ScoreOf(const std::string& query, const std::string& name,
                                 const std::vector<std::string>& aliases);
// 0 required, 2 global, else 1.
int SortTier(const Suggestion& s);
// By tier, score descending, display in byte order; stable.
void SortByScore(std::vector<Suggestion>& rows);

// "[type] first line of usage", either part alone, or "".
std::string FlagDescription(const FlagInfo& flag);
// Trimmed, cut before the first line feed.
std::string ShortText(const std::string& text);

// Trailing blanks removed; the token cut off the end when the line ends with it (a blank
// added instead when the token is empty and the line is not); then the insert appended.
std::string ReplaceLastToken(const std::string& line, const std::string& token,
                             const std::string& insert);

}  // namespace tq::autoprompt
