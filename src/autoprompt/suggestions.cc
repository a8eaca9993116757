#include <condition_variable>
#include <mutex>
#include <thread>

#include "autoprompt/model.h"
#include "autoprompt/tree.h"
#include "lib/gofmt/quote.h"

namespace tq::autoprompt {
namespace {

std::string PathOf(cli::Command* cmd) { return cmd == nullptr ? "<nil>" : cmd->CommandPath(); }

// A child of the container's context that ends after `limit` or when released.
class Deadline {
 public:
  Deadline(const framework::Context& parent, std::chrono::seconds limit) {
    auto [ctx, cancel] = parent.WithCancel();
    ctx_ = ctx;
    cancel_ = cancel;
    timer_ = std::thread([this, limit] {
      std::unique_lock<std::mutex> lock(mu_);
      if (!cv_.wait_for(lock, limit, [this] { return released_; })) {
        expired_ = true;
        lock.unlock();
        cancel_();
      }
    });
  }
  ~Deadline() {
    {
      std::lock_guard<std::mutex> lock(mu_);
      released_ = true;
    }
    cv_.notify_all();
    timer_.join();
    cancel_();
  }
  const framework::Context& ctx() const { return ctx_; }
  bool Expired() {
    std::lock_guard<std::mutex> lock(mu_);
    return expired_;
  }

 private:
  framework::Context ctx_ = framework::Context::Background();
  std::function<void()> cancel_;
  std::mutex mu_;
  std::condition_variable cv_;
  bool released_ = false;
  bool expired_ = false;
  std::thread timer_;
};

}  // namespace

bool ShouldComputeAsync(const Cursor& c) {
  if (c.pos != PosState::kPosValue) return false;
  cli::Flag* f = FlagByName(c.cmd, c.current_flag);
  if (f == nullptr) return false;
  if (c.token.rfind("file://", 0) == 0 || c.token.rfind("fileb://", 0) == 0) return false;
  if (!FirstAnnotation(f, kAnnotationEnum).empty()) return false;
  if (f->value && f->value->Type() == "shorthand/json") return false;
  if (c.current_flag == "region" || c.current_flag == "profile") return false;
  return !FirstAnnotation(f, kAnnotationSuggest).empty();
}

std::vector<Suggestion> LoadingPlaceholder(const Cursor& c) {
  std::string name = c.current_flag.empty() ? "value" : c.current_flag;
  Suggestion s;
  s.display = "loading " + name + "…";
  s.description = "fetching live results from the SDK";
  s.hint = true;
  s.score = 1;
  return {s};
}

std::vector<Suggestion> SubcommandSuggestions(const Cursor& c) {
  std::vector<Suggestion> rows;
  for (const Subcommand& sub : Subcommands(c.cmd)) {
    auto [score, ok] = ScoreOf(c.token, sub.name, sub.aliases);
    if (!ok) continue;
    Suggestion s;
    s.insert = s.display = sub.name;
    s.description = ShortText(sub.short_help);
    s.score = score;
    rows.push_back(std::move(s));
  }
  SortByScore(rows);
  return rows;
}

std::vector<Suggestion> FlagSuggestions(const Cursor& c) {
  std::string query = c.token;
  if (query.size() >= 2 && query.rfind("--", 0) == 0) query = query.substr(2);
  std::vector<Suggestion> rows;
  for (const FlagInfo& f : Flags(c.cmd)) {
    if (c.used_flags.count(f.name) != 0) continue;
    auto [score, ok] = MatchScore(query, f.name);
    if (!ok) continue;
    Suggestion s;
    s.insert = f.name;
    s.display = "--" + f.name;
    s.description = FlagDescription(f);
    s.required = f.required;
    s.global = f.global;
    s.score = score;
    rows.push_back(std::move(s));
  }
  SortByScore(rows);
  return rows;
}

std::pair<std::vector<Suggestion>, std::string> ValueSuggestionsWithDebug(const ValueInputs& in,
                                                                          const Cursor& c) {
  if (!in.registry || c.current_flag.empty()) return {{}, "pos=value (no flag)"};
  cli::Flag* flag = FlagByName(c.cmd, c.current_flag);
  const std::string kind = FirstAnnotation(flag, kAnnotationSuggest);

  suggesters::Deps d;
  d.env = in.env;
  if (in.has_gp) d.global_params = std::make_shared<const config::GlobalParams>(in.gp);
  d.cache = in.cache;
  d.current_flag = flag;
  d.suspend_ui = in.suspend_ui;
  if (in.has_deps) {
    d.sdk = in.sdk;
    d.config_map = in.config_map;
    d.token_store_path = in.token_store_path;
    if (in.scope) {
      d.folder_id = in.scope->folder_id;
      d.rozuz_id = in.scope->rozuz_id;
      d.organization_id = in.scope->organization_id;
    }
  }
  if (in.has_gp) {
    if (!in.gp.folder_id.empty()) d.folder_id = in.gp.folder_id;
    if (!in.gp.rozuz_id.empty()) d.rozuz_id = in.gp.rozuz_id;
    if (!in.gp.organization_id.empty()) d.organization_id = in.gp.organization_id;
  }
  std::string info = "pos=value flag=" + c.current_flag +
                     " found=" + (flag != nullptr ? "true" : "false") + " kind=" + kind +
                     " sdk=" + (d.sdk ? "true" : "false") + " folder=" + d.folder_id;

  // Read before the suggester runs: a background load may outlive the composer and its tree.
  const bool shorthand = flag != nullptr && flag->value && flag->value->Type() == "shorthand/json";
  const framework::Context& parent = in.ctx;
  suggesters::SuggestResult items = std::vector<suggesters::Item>{};
  {
    Deadline deadline(parent, kValueSuggestTimeout);
    items =
        in.registry->Suggest(deadline.ctx(), d, suggesters::Cursor{c.current_flag, kind, c.token});
    if (!items.ok() && deadline.Expired()) {
      items = lib::errors::New("context deadline exceeded");
    }
  }
  if (!items.ok()) return {{}, info + "\nerr: " + items.error().Text()};
  if (items->empty()) return {{}, info + " items=0"};

  // A file reference is typed with its scheme, which the rows show without: what a row
  // inserts is the text that must match it.
  const bool file_ref = suggesters::FileSuggester::Recognises(c.token).has_value();
  const auto count = static_cast<int64_t>(items->size());
  std::vector<Suggestion> rows;
  for (int64_t i = 0; i < count; ++i) {
    const suggesters::Item& item = (*items)[static_cast<size_t>(i)];
    Suggestion s;
    s.insert = item.insert;
    s.display = item.display;
    s.description = item.description;
    s.required = item.required;
    s.hint = item.kind == suggesters::ItemKind::kHint;
    int64_t match = 0;
    if (!shorthand && !s.hint) {
      auto [score, ok] = MatchScore(c.token, file_ref ? item.insert : item.display);
      if (!ok) continue;
      match = score;
    }
    if (item.score != 0) {
      s.score = item.score;
    } else if (shorthand || s.hint) {
      s.score = count - i;
    } else {
      s.score = match;
    }
    rows.push_back(std::move(s));
  }
  if (!shorthand) SortByScore(rows);
  info += " items=" + std::to_string(count) + " shown=" + std::to_string(rows.size());
  return {rows, info};
}

std::pair<std::vector<Suggestion>, std::string> ComputeSuggestions(const Model& m) {
  if (m.state == ViewState::kHistorySearch) {
    return {HistorySuggestions(m), "history entries=" + std::to_string(m.history_entries.size())};
  }
  Cursor c = ParseAt(m.input.Value(), static_cast<int>(m.input.BytePosition()), m.root);
  switch (c.pos) {
    case PosState::kPosSubcommand:
      return {SubcommandSuggestions(c),
              "pos=subcommand cmd=" + PathOf(c.cmd) + " token=" + lib::gofmt::Quote(c.token)};
    case PosState::kPosFlag:
      return {FlagSuggestions(c),
              "pos=flag cmd=" + PathOf(c.cmd) + " token=" + lib::gofmt::Quote(c.token)};
    case PosState::kPosValue:
      return ValueSuggestionsWithDebug(m.Inputs(), c);
  }
  return {{}, ""};
}

}  // namespace tq::autoprompt
