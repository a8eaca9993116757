#include "autoprompt/model.h"

#include <condition_variable>
#include <mutex>
#include <thread>

#include "autoprompt/shell_words.h"
#include "autoprompt/tree.h"
#include "interactive/shell_quote.h"
#include "lib/clock/clock.h"

namespace tq::autoprompt {

std::vector<std::string> FilterArgs(const std::vector<std::string>& args) {
  std::vector<std::string> out;
  for (const auto& a : args) {
    if (a == "--cli-auto-prompt" || a == "--no-cli-auto-prompt" ||
        a.rfind("--cli-auto-prompt=", 0) == 0 || a.rfind("--no-cli-auto-prompt=", 0) == 0) {
      continue;
    }
    out.push_back(a);
  }
  return out;
}

std::shared_ptr<sdk::Sdk> SdkWithTimeout(
    Container* deps, std::function<lib::errors::Result<std::shared_ptr<sdk::Sdk>>()> fetch,
    std::vector<std::thread>* late) {
  if (deps == nullptr || !fetch) return nullptr;
  struct Slot {
    std::mutex mu;
    std::condition_variable cv;
    bool done = false;
    std::shared_ptr<sdk::Sdk> sdk;
  };
  auto slot = std::make_shared<Slot>();
  std::thread fetcher([slot, fetch = std::move(fetch)] {
    auto r = fetch();
    std::lock_guard<std::mutex> lock(slot->mu);
    if (r.ok()) slot->sdk = *r;
    slot->done = true;
    slot->cv.notify_all();
  });
  std::unique_lock<std::mutex> lock(slot->mu);
  const bool done = slot->cv.wait_for(lock, kSdkFetchTimeout, [&] { return slot->done; });
  lock.unlock();
  if (!done) {
    // The fetch uses the container; it must end before the container can go.
    late->push_back(std::move(fetcher));
    return nullptr;
  }
  fetcher.join();
  return slot->sdk;
}

Model::~Model() {
  for (auto& t : late_fetches_) t.join();
}

Model::Model(cli::Command* root_cmd, const Environment* e, config::GlobalParams* params,
             Container* container, const std::vector<std::string>& args)
    : root(root_cmd), env(e), gp(params), deps(container) {
  if (env != nullptr) shared_env = std::make_shared<const Environment>(*env);
  input.SetPrompt(Prompt());
  // Each argument is quoted so that the submitted line splits back into the same words.
  std::string text;
  for (const auto& a : FilterArgs(args)) {
    if (!text.empty()) text += ' ';
    text += interactive::PosixQuote(a);
  }
  input.SetValue(text);
  input.Focus();
  input.SetWidth(80);
  if (env != nullptr && env->getenv) {
    debug = env->Getenv("TQ_AUTO_PROMPT_DEBUG") == "1" || env->Getenv("TQ_DEBUG") == "1";
  }
  registry = std::make_shared<suggesters::Registry>();
  cache = std::make_shared<suggesters::ItemCache>(std::make_shared<lib::clock::RealClock>());
  if (deps != nullptr)
    sdk = SdkWithTimeout(
        deps, [c = deps] { return c->SDK(); }, &late_fetches_);
  suspend_ui = SuspendUI;
  std::tie(suggestions, debug_info) = ComputeSuggestions(*this);
}

std::string Model::Prompt() const { return (env ? env->BinName() : std::string("tq")) + " "; }

ValueInputs Model::Inputs() const {
  ValueInputs in;
  in.root = root;
  in.env = shared_env;
  if (gp != nullptr) {
    in.gp = *gp;
    in.has_gp = true;
  }
  if (deps != nullptr) {
    in.has_deps = true;
    in.config_map = deps->ConfigMap();
    in.token_store_path = deps->TokenStorePath();
    in.scope = deps->ActiveScope();
    in.ctx = deps->Context();
  }
  in.registry = registry;
  in.cache = cache;
  in.sdk = sdk;
  in.suspend_ui = suspend_ui;
  return in;
}

term::Cmd Model::Update(const term::Msg& msg) {
  if (const auto* key = std::any_cast<term::Key>(&msg)) return HandleKey(*key);
  if (const auto* d = std::any_cast<DebounceMsg>(&msg)) {
    if (d->seq != input_seq) return {};
    Cursor c = ParseAt(input.Value(), static_cast<int>(input.BytePosition()), root);
    if (ShouldComputeAsync(c)) {
      ValueInputs in = Inputs();
      uint64_t seq = d->seq;
      return term::Cmd{[in, c, seq]() -> term::Msg {
                         auto [rows, info] = ValueSuggestionsWithDebug(in, c);
                         return SuggestionsReadyMsg{seq, std::move(rows), std::move(info)};
                       },
                       false,
                       {}};
    }
    Recompute();
    return {};
  }
  if (const auto* ws = std::any_cast<term::WindowSize>(&msg)) {
    width = ws->width;
    height = ws->height;
    int w = width - static_cast<int>(input.Prompt().size()) - 2;
    input.SetWidth(w < 20 ? 20 : w);
    return {};
  }
  if (const auto* ready = std::any_cast<SuggestionsReadyMsg>(&msg)) {
    if (ready->seq == input_seq) {
      suggestions = ready->items;
      debug_info = ready->debug_info;
    }
    return {};
  }
  return TextChange(msg);
}

term::Cmd Model::TextChange(const term::Msg& msg) {
  const std::string before = input.Value();
  if (const auto* key = std::any_cast<term::Key>(&msg)) input.HandleKey(*key);
  if (input.Value() == before) return {};
  term::Cmd cmd = UpdateSuggestions();
  selected = 0;
  submit_err = lib::errors::Error();
  return cmd;
}

void Model::Recompute() {
  // Every recomputation takes a new number, so a late background result never replaces a
  // list computed after it.
  ++input_seq;
  std::tie(suggestions, debug_info) = ComputeSuggestions(*this);
}

term::Cmd Model::UpdateSuggestions() {
  if (state == ViewState::kHistorySearch) {
    Recompute();
    return {};
  }
  ++input_seq;
  Cursor c = ParseAt(input.Value(), static_cast<int>(input.BytePosition()), root);
  if (ShouldComputeAsync(c)) {
    suggestions = LoadingPlaceholder(c);
    debug_info = "async pending seq=" + std::to_string(input_seq);
    return term::Cmd::Tick(kDebounceDelay, DebounceMsg{input_seq});
  }
  Recompute();
  return {};
}

void Model::ApplySelection() {
  const Suggestion& row = suggestions[static_cast<size_t>(selected)];
  const std::string text = input.Value();
  Cursor c = ParseAt(text, static_cast<int>(input.BytePosition()), root);
  std::string out;
  switch (c.pos) {
    case PosState::kPosSubcommand:
      out = ReplaceLastToken(text, c.token, row.insert) + " ";
      break;
    case PosState::kPosFlag:
      out = ReplaceLastToken(text, c.token, "--" + row.insert) + " ";
      break;
    case PosState::kPosValue: {
      out = ReplaceLastToken(text, c.token, row.insert);
      cli::Flag* f = FlagByName(c.cmd, c.current_flag);
      bool shorthand = f != nullptr && f->value && f->value->Type() == "shorthand/json";
      char last = row.insert.empty() ? '\0' : row.insert.back();
      bool open = !row.insert.empty() && (last == '=' || last == '[' || last == '{');
      if (!shorthand && !open) out += " ";
      break;
    }
  }
  input.SetValue(out);
}

void Model::Submit() {
  auto words = SplitCommandLine(input.Value());
  if (words.ok()) {
    final_args = *words;
    submit_err = lib::errors::Error();
  } else {
    submit_err = words.error();
  }
}

term::Cmd Model::HandleKey(const term::Key& key) {
  if (state == ViewState::kContextPicker) return HandlePickerKey(key);
  const std::string& k = key.name;
  const bool searching = state == ViewState::kHistorySearch;
  const int n = static_cast<int>(suggestions.size());
  if (!key.text.empty()) return TextChange(key);
  if (k == "up") {
    if (selected > 0) --selected;
    return {};
  }
  if (k == "down") {
    if (selected < n - 1) ++selected;
    return {};
  }
  if (k == "tab") {
    if (n == 0 || selected < 0 || selected >= n ||
        suggestions[static_cast<size_t>(selected)].hint) {
      return {};
    }
    ApplySelection();
    selected = 0;
    return UpdateSuggestions();
  }
  if (k == "enter") {
    if (searching) {
      ApplyHistorySelection();
      return {};
    }
    Submit();
    return submit_err ? term::Cmd{} : term::Cmd::Quit();
  }
  if (k == "esc") {
    if (searching) {
      ExitHistorySearch();
      return {};
    }
    aborted = true;
    return term::Cmd::Quit();
  }
  if (k == "ctrl+c" || k == "ctrl+d") {
    aborted = true;
    return term::Cmd::Quit();
  }
  if (k == "ctrl+r") {
    if (searching) {
      ExitHistorySearch();
    } else {
      EnterHistorySearch();
    }
    return {};
  }
  if (k == "ctrl+t" || k == "f2") {
    EnterContextPicker();
    return {};
  }
  if (k == "f3") {
    help_visible = !help_visible;
    return {};
  }
  if (k == "f4") {
    debug = !debug;
    return {};
  }
  return TextChange(key);
}

std::string Model::View() { return ViewContent(*this); }

}  // namespace tq::autoprompt
