#include <algorithm>

#include "autoprompt/config_file.h"
#include "autoprompt/model.h"
#include "autoprompt/styles.h"
#include "autoprompt/suggesters/resourceid.h"
#include "lib/gofmt/space.h"
#include "lib/gofmt/sprintf.h"

namespace tq::autoprompt {
namespace {

using lib::errors::Error;
using lib::errors::Errorf;

constexpr char kRozuzKind[] = "picker.resourcemanager.rozuz";
constexpr char kFolderKind[] = "picker.resourcemanager.folder";
constexpr char kSep[] = " · ";

std::string Trim(const std::string& s) { return std::string(lib::gofmt::TrimSpace(s)); }

term::TextInput NewPickerInput() {
  term::TextInput in;
  in.SetPrompt("filter: ");
  in.SetWidth(60);
  in.Focus();
  return in;
}

lib::errors::Result<std::vector<Suggestion>> LoadProfileItems(Container* deps) {
  if (deps == nullptr || deps->Fs() == nullptr) return lib::errors::New("deps is nil");
  auto loaded = LoadConfig(*deps->Fs(), deps->ConfigPath());
  if (!loaded.ok()) return loaded.error();
  const std::string current = loaded->Current();
  std::vector<Suggestion> rows;
  for (const auto& name : loaded->Profiles()) {
    Scope scope = loaded->ScopeOf(name);
    std::vector<std::string> parts;
    if (name == current) parts.push_back("(current)");
    if (!scope.rozuz_id.empty()) parts.push_back("rozuz=" + scope.rozuz_id);
    if (!scope.folder_id.empty()) parts.push_back("folder=" + scope.folder_id);
    std::string desc;
    for (size_t i = 0; i < parts.size(); ++i) desc += (i ? kSep : "") + parts[i];
    Suggestion s;
    s.insert = s.display = name;
    s.description = desc;
    rows.push_back(std::move(s));
  }
  return rows;
}

std::string ActiveProfileName(const Model& m) {
  if (m.gp != nullptr && !m.gp->profile.empty()) return m.gp->profile;
  if (m.deps != nullptr && !m.deps->ActiveProfileName().empty()) return m.deps->ActiveProfileName();
  return "default";
}

std::string ActiveOrganizationID(const Model& m) {
  if (m.gp != nullptr && !m.gp->organization_id.empty()) return m.gp->organization_id;
  if (m.deps != nullptr) {
    if (auto s = m.deps->ActiveScope()) return s->organization_id;
  }
  return "";
}

// Rows of a live picker kind.
lib::errors::Result<std::vector<Suggestion>> FetchPickerKind(const Model& m,
                                                             const std::string& kind,
                                                             suggesters::Deps d) {
  auto fn = suggesters::SharedRegistry().Raw(kind);
  if (!fn) return Errorf("kind %q is not registered", kind);
  if (m.deps != nullptr) d.token_store_path = m.deps->TokenStorePath();
  framework::Context ctx = m.deps != nullptr ? m.deps->Context() : framework::Context::Background();
  suggesters::SuggestResult items = std::vector<suggesters::Item>{};
  if (suggesters::TokenLikelyFresh(d)) {
    items = (*fn)(ctx, d);
  } else {
    items = suggesters::RunUnderSuspend(d, [&] { return (*fn)(ctx, d); });
  }
  if (!items.ok()) return items.error();
  std::vector<Suggestion> rows;
  for (const auto& it : *items) {
    Suggestion s;
    s.insert = it.insert;
    s.display = it.display;
    s.description = it.description;
    s.hint = it.kind == suggesters::ItemKind::kHint;
    rows.push_back(std::move(s));
  }
  return rows;
}

}  // namespace

void Model::EnterContextPicker() {
  state = ViewState::kContextPicker;
  picker_step = PickerStep::kProfile;
  picker_all_items.clear();
  picker_items.clear();
  picker_selected = 0;
  picker_err = Error();
  picker_profile_name = ActiveProfileName(*this);
  picker_rozuz_id.clear();
  picker_rozuz_name.clear();
  picker_input = NewPickerInput();
  auto rows = LoadProfileItems(deps);
  if (!rows.ok()) {
    picker_err = Errorf("load profiles: %w", rows.error());
    return;
  }
  picker_all_items = std::move(rows).value();
  ApplyPickerFilter();
}

term::Cmd Model::HandlePickerKey(const term::Key& key) {
  const std::string k = key.text.empty() || key.text == " " ? key.name : key.text;
  const int n = static_cast<int>(picker_items.size());
  if (k == "esc" || k == "f2" || k == "ctrl+t") {
    CancelContextPicker();
  } else if (k == "up") {
    if (picker_selected > 0) --picker_selected;
  } else if (k == "down") {
    if (picker_selected < n - 1) ++picker_selected;
  } else if (k == "tab") {
    SkipPickerStep();
  } else if (k == "enter") {
    if (picker_step == PickerStep::kProfile) ApplyPickerProfile();
  } else if (k == "ctrl+c" || k == "ctrl+d") {
    aborted = true;
    return term::Cmd::Quit();
  } else {
    const std::string before = picker_input.Value();
    picker_input.HandleKey(key);
    if (picker_input.Value() != before) ApplyPickerFilter();
  }
  return {};
}

void Model::ApplyPickerFilter() {
  const std::string query = Trim(picker_input.Value());
  picker_selected = 0;
  if (query.empty()) {
    picker_items = picker_all_items;
    return;
  }
  picker_items.clear();
  for (const auto& row : picker_all_items) {
    if (row.hint) {
      picker_items.push_back(row);
      continue;
    }
    auto d = MatchScore(query, row.display);
    auto e = MatchScore(query, row.description);
    if (e.second && (!d.second || e.first > d.first)) d = e;
    if (!d.second) continue;
    Suggestion kept = row;
    kept.score = d.first;
    picker_items.push_back(std::move(kept));
  }
  SortByScore(picker_items);
}

void Model::ApplyPickerProfile() {
  if (picker_selected < 0 || picker_selected >= static_cast<int>(picker_items.size())) return;
  const Suggestion& row = picker_items[static_cast<size_t>(picker_selected)];
  if (row.hint) return;
  const std::string name = row.insert;
  Error err;
  Scope scope;
  if (deps == nullptr || deps->Fs() == nullptr) {
    err = lib::errors::New("deps is nil");
  } else if (name.empty()) {
    err = lib::errors::New("profile name is empty");
  } else if (Error e = SaveCurrentProfile(*deps->Fs(), deps->ConfigPath(), name)) {
    err = e;
  } else {
    auto loaded = LoadConfig(*deps->Fs(), deps->ConfigPath());
    if (loaded.ok()) scope = loaded->ScopeOf(name);
  }
  if (err) {
    picker_err = err;
    return;
  }
  deps->SwitchProfile(name, scope);
  if (gp != nullptr) {
    gp->profile = name;
    gp->rozuz_id = scope.rozuz_id;
    gp->folder_id = scope.folder_id;
  }
  profile_switched = true;
  sdk = SdkWithTimeout(
      deps, [c = deps] { return c->RebuildSDK(); }, &late_fetches_);
  cache = std::make_shared<suggesters::ItemCache>(std::make_shared<lib::clock::RealClock>());
  picker_profile_name = name;
  EnterRozuzStep();
}

void Model::SkipPickerStep() {
  switch (picker_step) {
    case PickerStep::kProfile:
      EnterRozuzStep();
      break;
    case PickerStep::kRozuz: {
      std::string id;
      if (deps != nullptr) {
        if (auto s = deps->ActiveScope()) id = s->rozuz_id;
      }
      picker_rozuz_id = picker_rozuz_name = id;
      EnterFolderStep(id);
      break;
    }
    case PickerStep::kFolder:
      CancelContextPicker();
      break;
  }
}

void Model::EnterRozuzStep() {
  picker_step = PickerStep::kRozuz;
  picker_all_items.clear();
  picker_items.clear();
  picker_selected = 0;
  picker_input = NewPickerInput();
  picker_err = Error();
  if (!suggesters::SharedRegistry().Suggester(kRozuzKind)) {
    picker_err = lib::errors::New(
        "context picker not available (no picker.resourcemanager.rozuz — tqp-only feature)");
    return;
  }
  suggesters::Deps d;
  d.env = shared_env;
  if (gp != nullptr) d.global_params = std::make_shared<const config::GlobalParams>(*gp);
  d.sdk = sdk;
  d.cache = cache;
  d.organization_id = ActiveOrganizationID(*this);
  d.suspend_ui = suspend_ui;
  auto rows = FetchPickerKind(*this, kRozuzKind, d);
  if (!rows.ok()) {
    picker_err = Errorf("fetch clouds: %w", rows.error());
    return;
  }
  picker_all_items = std::move(rows).value();
  ApplyPickerFilter();
}

void Model::EnterFolderStep(const std::string& rozuz_id) {
  picker_step = PickerStep::kFolder;
  picker_all_items.clear();
  picker_items.clear();
  picker_selected = 0;
  picker_input = NewPickerInput();
  picker_err = Error();
  suggesters::Deps d;
  d.env = shared_env;
  if (gp != nullptr) d.global_params = std::make_shared<const config::GlobalParams>(*gp);
  d.sdk = sdk;
  d.cache = cache;
  d.rozuz_id = rozuz_id;
  d.suspend_ui = suspend_ui;
  auto rows = FetchPickerKind(*this, kFolderKind, d);
  if (!rows.ok()) {
    picker_err = Errorf("fetch folders: %w", rows.error());
    return;
  }
  picker_all_items = std::move(rows).value();
  ApplyPickerFilter();
}

void Model::CancelContextPicker() {
  state = ViewState::kCompose;
  picker_step = PickerStep::kProfile;
  picker_all_items.clear();
  picker_items.clear();
  picker_selected = 0;
  picker_profile_name.clear();
  picker_rozuz_id.clear();
  picker_rozuz_name.clear();
  picker_input = NewPickerInput();
  picker_err = Error();
  Recompute();
  selected = 0;
}

std::string Model::RenderContextPicker() const {
  std::string step;
  std::string keys;
  switch (picker_step) {
    case PickerStep::kProfile:
      step = "step 1/3: Profile";
      keys = "Enter switch";
      break;
    case PickerStep::kRozuz:
      step = "step 2/3: Rozuz (profile " + picker_profile_name + ")";
      keys = "Enter set";
      break;
    case PickerStep::kFolder:
      step = "step 3/3: Folder in " + picker_rozuz_name;
      keys = "Enter save";
      break;
  }
  std::string out = kTitleStyle.Render("Context picker — " + step) + "\n";
  if (deps != nullptr) {
    if (auto s = deps->ActiveScope()) {
      auto unset = [](const std::string& v) { return v.empty() ? std::string("<unset>") : v; };
      out += kFaintStyle.Render("current: profile=" + unset(deps->ActiveProfileName()) + kSep +
                                "cloud=" + unset(s->rozuz_id) + kSep + "folder=" +
                                unset(s->folder_id) + kSep + "org=" + unset(s->organization_id)) +
             "\n";
    }
  }
  out += "\n" + picker_input.View() + "\n";
  out += "\n";
  const int n = static_cast<int>(picker_items.size());
  const int all = static_cast<int>(picker_all_items.size());
  if (n > 0) {
    int v = height <= 0 ? 12 : std::max(height - 7, 3);
    v = std::min(v, n);
    int o = 0;
    if (v < n) o = std::clamp(picker_selected - v / 2, 0, n - v);
    std::vector<Suggestion> visible(picker_items.begin() + o, picker_items.begin() + o + v);
    int left = ComputeLeftWidth(visible, width);
    for (int i = o; i < o + v; ++i) {
      out +=
          RenderRow(picker_items[static_cast<size_t>(i)], i == picker_selected, width, left) + "\n";
    }
    if (n < all) {
      out += kFaintStyle.Render(lib::gofmt::Sprintf("  [%d/%d · matched %d of %d]",
                                                    picker_selected + 1, n, n, all)) +
             "\n";
    } else if (v < n) {
      out += kFaintStyle.Render(lib::gofmt::Sprintf("  [%d/%d]", picker_selected + 1, n)) + "\n";
    }
  } else if (all > 0) {
    out += kFaintStyle.Render(lib::gofmt::Sprintf("(no matches — %d items total)", all)) + "\n";
  } else {
    out += kFaintStyle.Render("(empty list — check scope)") + "\n";
  }
  out += "\n" + kFooterStyle.Render("type to filter · ↑↓ navigate · " + keys +
                                    " · Tab keep current · Esc cancel · Ctrl+T close");
  if (picker_err) out += "\n" + kErrorStyle.Render("error: " + picker_err.Text());
  return out;
}

}  // namespace tq::autoprompt
