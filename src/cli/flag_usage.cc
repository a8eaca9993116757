#include "cli/flag_usage.h"

#include <vector>

#include "cli/flag_set.h"
#include "lib/gofmt/quote.h"

namespace tq::cli {
namespace {

std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to) {
  std::string out;
  size_t start = 0;
  for (;;) {
    size_t i = s.find(from, start);
    if (i == std::string_view::npos) {
      out.append(s.substr(start));
      return out;
    }
    out.append(s.substr(start, i - start));
    out.append(to);
    start = i + from.size();
  }
}

// Splits `s` at white space into a first part of up to `i` bytes and the rest; goes `slop` over
// `i` when that takes the whole text, to avoid a short orphan word on the last line.
std::pair<std::string, std::string> WrapN(size_t i, size_t slop, const std::string& s) {
  if (i + slop > s.size()) return {s, ""};
  std::string_view head = std::string_view(s).substr(0, i);
  size_t w = head.find_last_of(" \t\n");
  if (w == std::string_view::npos || w == 0) return {s, ""};
  size_t nl = head.rfind('\n');
  if (nl != std::string_view::npos && nl > 0 && nl < w) {
    return {s.substr(0, nl), s.substr(nl + 1)};
  }
  return {s.substr(0, w), s.substr(w + 1)};
}

// Wraps `s` to width `w` with the later lines indented by `i`; the first line's indent is the
// caller's. w == 0: no wrapping.
std::string Wrap(int i, int w, std::string s) {
  if (w == 0) return ReplaceAll(s, "\n", "\n" + std::string(static_cast<size_t>(i), ' '));
  int room = w - i;
  std::string r;
  if (room < 24) {
    // Too narrow beside the flag: the usage starts on its own line.
    i = 16;
    room = w - i;
    r += "\n" + std::string(static_cast<size_t>(i), ' ');
  }
  if (room < 24) return ReplaceAll(s, "\n", r);
  const int slop = 5;
  room -= slop;
  const std::string indent = "\n" + std::string(static_cast<size_t>(i), ' ');
  auto [line, rest] = WrapN(static_cast<size_t>(room), slop, s);
  r += ReplaceAll(line, "\n", indent);
  while (!rest.empty()) {
    auto [t, more] = WrapN(static_cast<size_t>(room), slop, rest);
    r += indent + ReplaceAll(t, "\n", indent);
    rest = std::move(more);
  }
  return r;
}

}  // namespace

std::pair<std::string, std::string> UnquoteUsage(const Flag& flag) {
  const std::string& usage = flag.usage;
  size_t open = usage.find('`');
  if (open != std::string::npos) {
    size_t close = usage.find('`', open + 1);
    if (close != std::string::npos) {
      std::string name = usage.substr(open + 1, close - open - 1);
      return {name, usage.substr(0, open) + name + usage.substr(close + 1)};
    }
  }
  std::string name = flag.value->Type();
  if (name == "bool") {
    name = "";
  } else if (name == "float64") {
    name = "float";
  } else if (name == "int64") {
    name = "int";
  } else if (name == "uint64") {
    name = "uint";
  } else if (name == "stringSlice") {
    name = "strings";
  } else if (name == "intSlice") {
    name = "ints";
  } else if (name == "uintSlice") {
    name = "uints";
  } else if (name == "boolSlice") {
    name = "bools";
  }
  return {name, usage};
}

bool DefaultIsZeroValue(const Flag& flag) {
  if (std::optional<bool> zero = flag.value->DefaultIsZero(flag.def_value)) return *zero;
  const std::string current = flag.value->String();
  return current == "false" || current == "<nil>" || current.empty() || current == "0";
}

std::pair<std::string, std::string> FlagNameColumn(const Flag& flag) {
  std::string line;
  if (!flag.shorthand.empty() && flag.shorthand_deprecated.empty()) {
    line = "  -" + flag.shorthand + ", --" + flag.name;
  } else {
    line = "      --" + flag.name;
  }
  auto [varname, usage] = UnquoteUsage(flag);
  if (!varname.empty()) line += " " + varname;
  if (!flag.no_opt_def_val.empty()) {
    const std::string type = flag.value->Type();
    if (type == "string") {
      line += "[=\"" + flag.no_opt_def_val + "\"]";
    } else if (type == "bool") {
      if (flag.no_opt_def_val != "true") line += "[=" + flag.no_opt_def_val + "]";
    } else if (type == "count") {
      if (flag.no_opt_def_val != "+1") line += "[=" + flag.no_opt_def_val + "]";
    } else {
      line += "[=" + flag.no_opt_def_val + "]";
    }
  }
  return {line, usage};
}

std::string FlagUsagesWrapped(const FlagSet& flags, int cols) {
  std::vector<std::string> lines;
  size_t max_len = 0;
  flags.VisitAll([&](Flag& flag) {
    if (flag.hidden) return;
    auto [line, usage] = FlagNameColumn(flag);
    // The NUL marks where the usage column starts once the widest flag part is known.
    line += '\0';
    max_len = std::max(max_len, line.size());
    line += usage;
    if (!DefaultIsZeroValue(flag)) {
      if (flag.value->Type() == "string") {
        line += " (default " + lib::gofmt::Quote(flag.def_value) + ")";
      } else {
        line += " (default " + flag.def_value + ")";
      }
    }
    if (!flag.deprecated.empty()) line += " (DEPRECATED: " + flag.deprecated + ")";
    lines.push_back(std::move(line));
  });
  std::string out;
  for (const std::string& line : lines) {
    size_t sidx = line.find('\0');
    out += line.substr(0, sidx);
    out += ' ';
    out += std::string(max_len - sidx, ' ');
    out += ' ';
    out += Wrap(static_cast<int>(max_len) + 2, cols, line.substr(sidx + 1));
    out += '\n';
  }
  return out;
}

}  // namespace tq::cli
