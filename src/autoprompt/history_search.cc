#include <ctime>
#include <set>

#include "autoprompt/model.h"
#include "interactive/history_store.h"
#include "interactive/shell_quote.h"
#include "lib/gofmt/space.h"

namespace tq::autoprompt {
namespace {

constexpr char kHistoryPrompt[] = "history-search: ";

std::string Trim(const std::string& s) { return std::string(lib::gofmt::TrimSpace(s)); }

// Each word quoted, so that a recalled line splits back into the words that ran.
std::string Join(const std::vector<std::string>& words) {
  std::string out;
  for (size_t i = 0; i < words.size(); ++i)
    out += (i ? " " : "") + interactive::PosixQuote(words[i]);
  return out;
}

}  // namespace

std::string HistoryTime(lib::clock::WallTime t) {
  static const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::time_t secs = std::chrono::system_clock::to_time_t(
      std::chrono::time_point_cast<std::chrono::system_clock::duration>(t));
  std::tm tm{};
  localtime_r(&secs, &tm);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%s %02d %02d:%02d", kMonths[tm.tm_mon], tm.tm_mday, tm.tm_hour,
                tm.tm_min);
  return buf;
}

void Model::EnterHistorySearch() {
  if (env != nullptr && env->has_build) {
    auto store = interactive::Store::New(env->fs, env->clock, env->home_dir, env->home_config_path);
    if (store) {
      auto entries = store->Read(kHistorySearchLimit);
      history_entries = entries.ok() ? *entries : std::vector<interactive::Entry>{};
    }
  }
  pre_history_input = input.Value();
  state = ViewState::kHistorySearch;
  input.SetValue("");
  input.SetPrompt(kHistoryPrompt);
  Recompute();
  selected = 0;
}

void Model::ExitHistorySearch() {
  state = ViewState::kCompose;
  input.SetPrompt(Prompt());
  input.SetValue(pre_history_input);
  history_entries.clear();
  pre_history_input.clear();
  Recompute();
  selected = 0;
}

void Model::ApplyHistorySelection() {
  if (suggestions.empty() || selected < 0 || selected >= static_cast<int>(suggestions.size())) {
    return;
  }
  std::string line = suggestions[static_cast<size_t>(selected)].insert;
  ExitHistorySearch();
  input.SetValue(line);
  Recompute();
  selected = 0;
}

std::vector<Suggestion> HistorySuggestions(const Model& m) {
  std::vector<Suggestion> rows;
  if (m.history_entries.empty()) return rows;
  const std::string query = Trim(m.input.Value());
  const auto n = static_cast<int64_t>(m.history_entries.size());
  std::set<std::string> seen;
  for (int64_t j = 0; j < n; ++j) {
    const interactive::Entry& e = m.history_entries[static_cast<size_t>(j)];
    std::string line = Join(e.argv);
    if (!seen.insert(line).second) continue;
    auto [score, ok] = MatchScore(query, line);
    if (!ok) continue;
    if (query.empty()) score = n - j;
    Suggestion s;
    s.insert = s.display = line;
    s.description = HistoryTime(e.timestamp);
    if (e.exit != 0) s.description += " exit=" + std::to_string(e.exit);
    s.score = score;
    rows.push_back(std::move(s));
  }
  SortByScore(rows);
  return rows;
}

}  // namespace tq::autoprompt
