#include <unistd.h>

#include <cstdlib>
#include <string>

#include "lib/gofmt/sprintf.h"
#include "reqbuild/diagnostics/diagnostics.h"

namespace tq::reqbuild::diagnostics {
namespace {

std::string Sgr(bool colour, std::string_view params, std::string_view piece,
                std::string_view reset) {
  if (!colour) return std::string(piece);
  std::string out = "\x1b[";
  out.append(params).append("m").append(piece).append("\x1b[").append(reset).append("m");
  return out;
}

}  // namespace

std::string Render(std::string_view data, std::string_view display_name, int line, int column,
                   int length, std::string_view message, int context, bool colour) {
  if (context < 1) context = 2;
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (true) {
    size_t nl = data.find('\n', start);
    if (nl == std::string_view::npos) {
      lines.push_back(data.substr(start));
      break;
    }
    lines.push_back(data.substr(start, nl - start));
    start = nl + 1;
  }
  const int total = static_cast<int>(lines.size());
  const int first = std::max(1, line - context);
  const int last = std::min(total, line + context);
  const int width = static_cast<int>(std::to_string(last).size());
  const std::string blanks(static_cast<size_t>(width), ' ');

  std::string out =
      Sgr(colour, "1", lib::gofmt::Sprintf(" --> %s:%d:%d\n", display_name, line, column), "22");
  out += Sgr(colour, "2", " " + blanks + " |\n", "22");
  for (int row = first; row <= last; ++row) {
    out += Sgr(colour, "2", lib::gofmt::Sprintf(" %s | ", lib::gofmt::Sprintf("%*d", width, row)),
               "22");
    out.append(lines[static_cast<size_t>(row - 1)]).push_back('\n');
    if (row == line) {
      out += Sgr(colour, "2", " " + blanks + " | ", "22");
      out.append(static_cast<size_t>(std::max(0, column - 1)), ' ');
      out +=
          Sgr(colour, "31;1", std::string(static_cast<size_t>(std::max(1, length)), '^'), "0;22");
      if (!message.empty()) out += " " + Sgr(colour, "31;1", message, "0;22");
      out.push_back('\n');
    }
  }
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

std::string RenderMultiple(std::string_view data, std::string_view display_name,
                           const std::vector<Diagnostic>& issues, int context, bool colour) {
  if (issues.empty()) return "";
  constexpr size_t kMaxShown = 10;
  std::string out;
  if (issues.size() > 1) {
    out = lib::gofmt::Sprintf("found %d issues in '%s':\n\n", static_cast<int>(issues.size()),
                              display_name);
  }
  const size_t shown = std::min(issues.size(), kMaxShown);
  for (size_t i = 0; i < shown; ++i) {
    if (i > 0) out += "\n\n";
    const Diagnostic& d = issues[i];
    out += Render(data, display_name, d.position.line, d.position.column, d.position.length,
                  d.message, context, colour);
  }
  if (issues.size() > shown) {
    out += lib::gofmt::Sprintf("\n\n... and %d more issue(s)",
                               static_cast<int>(issues.size() - shown));
  }
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

bool NoColor() {
  static const bool no_color = [] {
    const char* nc = std::getenv("NO_COLOR");
    if (nc != nullptr && *nc != '\0') return true;
    const char* term = std::getenv("TERM");
    if (term != nullptr && std::string_view(term) == "dumb") return true;
    return isatty(STDOUT_FILENO) == 0;
  }();
  return no_color;
}

}  // namespace tq::reqbuild::diagnostics
