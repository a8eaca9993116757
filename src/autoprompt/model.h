// The composer's state and its handling of messages and keys: one line being edited, the
// ranked list under it, history search, the context picker, and the debounced background
// load of live values.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "autoprompt/container.h"
#include "autoprompt/environment.h"
#include "autoprompt/parser.h"
#include "autoprompt/ranking.h"
#include "autoprompt/suggesters/item.h"
#include "autoprompt/suggesters/registry.h"
#include "autoprompt/term/program.h"
#include "autoprompt/term/text_input.h"
#include "cli/command.h"
#include "config/global_params.h"
#include "interactive/history_entry.h"

namespace tq::autoprompt {

enum class ViewState { kCompose = 0, kHistorySearch = 1, kContextPicker = 2 };
enum class PickerStep { kProfile = 0, kRozuz = 1, kFolder = 2 };

inline constexpr std::chrono::milliseconds kDebounceDelay{150};
inline constexpr std::chrono::seconds kSdkFetchTimeout{3};
inline constexpr std::chrono::seconds kValueSuggestTimeout{8};
inline constexpr int kHistorySearchLimit = 500;

struct DebounceMsg {
  uint64_t seq = 0;
};
struct SuggestionsReadyMsg {
  uint64_t seq = 0;
  std::vector<Suggestion> items;
  std::string debug_info;
};

using SuspendFn = std::function<lib::errors::Error(const std::function<lib::errors::Error()>&)>;

// What the value suggestions read of the model; a copy travels to the background load.
// Everything is a copy or shared, so a background load never reaches into the model or the
// container, which may be gone when it finishes.
struct ValueInputs {
  cli::Command* root = nullptr;
  std::shared_ptr<const Environment> env;
  config::GlobalParams gp;
  bool has_gp = false;
  // What the container gives, read when the load is made.
  bool has_deps = false;
  std::optional<ConfigMapView> config_map;
  std::string token_store_path;
  std::optional<Scope> scope;
  framework::Context ctx = framework::Context::Background();
  std::shared_ptr<suggesters::Registry> registry;
  std::shared_ptr<suggesters::ItemCache> cache;
  std::shared_ptr<sdk::Sdk> sdk;
  SuspendFn suspend_ui;
};

class Model final : public term::App {
 public:
  // `env`, `gp` and `deps` (each may be null) must outlive the model. `fetch_sdk` gives the
  // SDK (waited for at most 3 seconds); null means none.
  Model(cli::Command* root, const Environment* env, config::GlobalParams* gp, Container* deps,
        const std::vector<std::string>& args);
  // Waits for SDK fetches that outlived their 3 seconds.
  ~Model() override;
  Model(const Model&) = delete;
  Model& operator=(const Model&) = delete;

  term::Cmd Init() override { return {}; }
  term::Cmd Update(const term::Msg& msg) override;
  std::string View() override;

  // Keys and steps (public for tests).
  term::Cmd HandleKey(const term::Key& key);
  term::Cmd TextChange(const term::Msg& msg);
  term::Cmd UpdateSuggestions();
  // The list computed now, under a new sequence number.
  void Recompute();
  void ApplySelection();
  void Submit();
  ValueInputs Inputs() const;
  std::string Prompt() const;

  // History search.
  void EnterHistorySearch();
  void ExitHistorySearch();
  void ApplyHistorySelection();

  // Context picker.
  void EnterContextPicker();
  term::Cmd HandlePickerKey(const term::Key& key);
  void ApplyPickerFilter();
  void ApplyPickerProfile();
  void SkipPickerStep();
  void EnterRozuzStep();
  void EnterFolderStep(const std::string& rozuz_id);
  void CancelContextPicker();
  std::string RenderContextPicker() const;

  term::TextInput input;
  cli::Command* root = nullptr;
  const Environment* env = nullptr;
  config::GlobalParams* gp = nullptr;
  Container* deps = nullptr;
  std::shared_ptr<suggesters::Registry> registry;
  std::shared_ptr<suggesters::ItemCache> cache;
  std::shared_ptr<sdk::Sdk> sdk;
  ViewState state = ViewState::kCompose;
  bool help_visible = false;
  std::vector<interactive::Entry> history_entries;
  std::string pre_history_input;
  std::vector<Suggestion> suggestions;
  int selected = 0;
  int width = 0;
  int height = 0;
  bool debug = false;
  std::string debug_info;
  bool aborted = false;
  std::vector<std::string> final_args;
  lib::errors::Error submit_err;
  uint64_t input_seq = 0;
  SuspendFn suspend_ui;
  // Set when the picker switched the profile.
  bool profile_switched = false;
  // A copy of `env` shared with background loads.
  std::shared_ptr<const Environment> shared_env;

  PickerStep picker_step = PickerStep::kProfile;
  std::vector<Suggestion> picker_all_items;
  std::vector<Suggestion> picker_items;
  int picker_selected = 0;
  std::string picker_profile_name;
  std::string picker_rozuz_id;
  std::string picker_rozuz_name;
  term::TextInput picker_input;
  lib::errors::Error picker_err;

 private:
  std::vector<std::thread> late_fetches_;
};

// The arguments without --cli-auto-prompt and --no-cli-auto-prompt (with or without values).
std::vector<std::string> FilterArgs(const std::vector<std::string>& args);

// The rows at the cursor and the diagnostic text.
std::pair<std::vector<Suggestion>, std::string> ComputeSuggestions(const Model& m);
std::vector<Suggestion> SubcommandSuggestions(const Cursor& c);
std::vector<Suggestion> FlagSuggestions(const Cursor& c);
std::pair<std::vector<Suggestion>, std::string> ValueSuggestionsWithDebug(const ValueInputs& in,
                                                                          const Cursor& c);
std::vector<Suggestion> HistorySuggestions(const Model& m);
// The value at the cursor is served by a live lister (loaded in the background).
bool ShouldComputeAsync(const Cursor& c);
std::vector<Suggestion> LoadingPlaceholder(const Cursor& c);

// The frame and its parts.
std::string ViewContent(const Model& m);
std::string RenderRow(const Suggestion& s, bool selected, int width, int left_width);
int ComputeLeftWidth(const std::vector<Suggestion>& rows, int width);
std::string RenderHelpPanel(const Model& m);
std::string RenderDebug(const std::string& info, int width);
// "Mar 07 14:05" in the local time zone.
std::string HistoryTime(lib::clock::WallTime t);

}  // namespace tq::autoprompt

namespace tq::autoprompt {

// The SDK from `fetch` when it arrives within 3 seconds without error; none otherwise: a late
// fetch goes on on its own thread, which is handed to `late` to be joined. None at once
// without `deps`.
std::shared_ptr<sdk::Sdk> SdkWithTimeout(
    Container* deps, std::function<lib::errors::Result<std::shared_ptr<sdk::Sdk>>()> fetch,
    std::vector<std::thread>* late);

// Runs `fn` with the running program's terminal released; directly when none runs.
lib::errors::Error SuspendUI(const std::function<lib::errors::Error()>& fn);

}  // namespace tq::autoprompt
