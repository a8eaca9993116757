#include <algorithm>

#include "autoprompt/model.h"
#include "autoprompt/styles.h"
#include "autoprompt/term/width.h"
#include "autoprompt/tree.h"
#include "lib/gofmt/sprintf.h"
#include "lib/gofmt/utf8.h"

namespace tq::autoprompt {
namespace {

std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}

std::string LeftText(const Suggestion& s) {
  return s.required ? kRequiredStyle.Render(kRequiredMarker) + s.display : s.display;
}

}  // namespace

int ComputeLeftWidth(const std::vector<Suggestion>& rows, int width) {
  if (width <= 0) return 32;
  int d = 0;
  int e = 0;
  for (const auto& r : rows) {
    d = std::max(d, term::StringWidth(r.display) + (r.required ? 6 : 0));
    e = std::max(e, term::StringWidth(r.description));
  }
  int h = std::max(std::min(width / 2, e), 16);
  int a = std::max(width - h - 2, 32);
  return d < 32 ? 32 : std::min(d, a);
}

std::string RenderRow(const Suggestion& s, bool selected, int width, int left_width) {
  const term::Style& style = s.hint ? kHintStyle : selected ? kSelectedStyle : kRowStyle;
  std::string left = LeftText(s);
  std::string line;
  if (width < 1) {
    line = left + "  " + s.description;
  } else if (!s.description.empty()) {
    line = term::PadRight(term::Truncate(left, left_width), left_width) + "  " +
           term::Truncate(s.description, std::max(width - left_width - 2, 8));
  } else {
    line = term::Truncate(left, std::max(width - 1, 8));
  }
  return style.Render(line);
}

std::string RenderDebug(const std::string& info, int width) {
  const int block = std::max(width, 40);
  std::vector<std::string> out;
  size_t start = 0;
  while (true) {
    size_t nl = info.find('\n', start);
    std::string piece = "debug: " + info.substr(start, nl == std::string::npos ? nl : nl - start);
    // Wrap into lines of `block` cells, the last one padded.
    std::string cur;
    int used = 0;
    size_t i = 0;
    while (i < piece.size()) {
      lib::gofmt::DecodedRune r = lib::gofmt::DecodeRune(std::string_view(piece).substr(i));
      size_t len = r.width == 0 ? 1 : r.width;
      int w = term::RuneWidth(r.rune);
      if (used + w > block) {
        out.push_back(kFaintStyle.Render(term::PadRight(cur, block)));
        cur.clear();
        used = 0;
      }
      cur += piece.substr(i, len);
      used += w;
      i += len;
    }
    out.push_back(kFaintStyle.Render(term::PadRight(cur, block)));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  std::string joined;
  for (size_t i = 0; i < out.size(); ++i) joined += (i ? "\n" : "") + out[i];
  return joined;
}

std::string RenderHelpPanel(const Model& m) {
  if (m.state == ViewState::kHistorySearch) return "";
  Cursor c = ParseAt(m.input.Value(), static_cast<int>(m.input.BytePosition()), m.root);
  if (c.cmd == nullptr) return "";
  std::string out = kTitleStyle.Render("help — " + c.cmd->CommandPath()) + "\n";
  std::string desc = Trim(c.cmd->spec().long_help);
  if (desc.empty()) desc = Trim(c.cmd->spec().short_help);
  if (!desc.empty()) out += desc + "\n";
  if (c.pos == PosState::kPosValue && !c.current_flag.empty()) {
    if (cli::Flag* f = FlagByName(c.cmd, c.current_flag)) {
      out += "\n" + kTitleStyle.Render("--" + f->name);
      std::string type = f->value ? f->value->Type() : "";
      if (!type.empty()) out += kFaintStyle.Render("  [" + type + "]");
      out += "\n";
      std::string usage = Trim(f->usage);
      if (!usage.empty()) out += usage + "\n";
    }
  }
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

std::string ViewContent(const Model& m) {
  if (m.state == ViewState::kContextPicker) return m.RenderContextPicker();
  std::string out = kTitleStyle.Render(kTitle) + "\n\n";
  out += m.input.View() + "\n\n";
  const auto& rows = m.suggestions;
  const int n = static_cast<int>(rows.size());
  if (n == 0) {
    out += kFaintStyle.Render(kNoSuggestions) + "\n";
  } else {
    int v = m.height > 0 ? std::min(n, std::max(m.height - 7, 3)) : std::min(n, 12);
    int o = 0;
    if (v < n) {
      o = m.selected < 0 ? 0 : m.selected - v / 2;
      if (o < 0) o = 0;
      if (o + v > n) o = n - v;
    }
    std::vector<Suggestion> visible(rows.begin() + o, rows.begin() + o + v);
    int left = ComputeLeftWidth(visible, m.width);
    for (int i = o; i < o + v; ++i) {
      out += RenderRow(rows[static_cast<size_t>(i)], i == m.selected, m.width, left) + "\n";
    }
    if (v < n)
      out += kFaintStyle.Render(lib::gofmt::Sprintf("  [%d/%d]", m.selected + 1, n)) + "\n";
  }
  out += "\n";
  out += kFooterStyle.Render(kFooter);
  if (m.submit_err) out += "\n" + kErrorStyle.Render("input: " + m.submit_err.Text());
  if (m.help_visible) {
    std::string help = RenderHelpPanel(m);
    if (!help.empty()) out += "\n\n" + help;
  }
  if (m.debug && !m.debug_info.empty()) out += "\n" + RenderDebug(m.debug_info, m.width);
  return out;
}

}  // namespace tq::autoprompt
