#include "output/ascii_table.h"

#include <algorithm>
#include <climits>

#include "lib/gofmt/space.h"
#include "lib/gofmt/utf8.h"

namespace tq::output {
namespace {

bool IsWide(char32_t r) {
  static constexpr std::pair<char32_t, char32_t> kWide[] = {
      {0x1100, 0x115F},   {0x2E80, 0x303E},   {0x3041, 0x33FF},   {0x3400, 0x4DBF},
      {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},
      {0xFE30, 0xFE4F},   {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x1F300, 0x1F64F},
      {0x1F900, 0x1F9FF}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
  };
  for (const auto& [lo, hi] : kWide) {
    if (r >= lo && r <= hi) return true;
  }
  return false;
}

// Length of a colour sequence at the start of `s` (ESC "[" numbers of one to
// three digits separated by ";" and one of "m", "K", "|"), or 0.
size_t ColourSequence(std::string_view s) {
  if (s.size() < 3 || s[0] != '\x1b' || s[1] != '[') return 0;
  size_t i = 2;
  while (i < s.size()) {
    size_t digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9' && digits < 3) {
      ++i;
      ++digits;
    }
    if (i < s.size() && s[i] == ';' && digits > 0) {
      ++i;
      continue;
    }
    break;
  }
  if (i < s.size() && (s[i] == 'm' || s[i] == 'K' || s[i] == '|')) return i + 1;
  return 0;
}

std::vector<std::string> SplitString(std::string_view s, char sep) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t p = s.find(sep, start);
    out.emplace_back(
        s.substr(start, p == std::string_view::npos ? std::string_view::npos : p - start));
    if (p == std::string_view::npos) break;
    start = p + 1;
  }
  return out;
}

std::string Title(std::string_view name) {
  std::string s(name);
  for (char& c : s) {
    if (c == '_' || c == '.') c = ' ';
  }
  std::string trimmed(lib::gofmt::TrimSpace(s));
  if (trimmed.empty() && !name.empty()) trimmed = " ";
  for (char& c : trimmed) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return trimmed;
}

bool IsNumber(std::string_view s) {
  s = lib::gofmt::TrimSpace(s);
  size_t i = 0;
  while (i < s.size() && s[i] == '-') ++i;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
  if (i < s.size() && s[i] == '.') ++i;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
  return i == s.size();
}

std::string PadCenter(const std::string& s, int width) {
  int gap = width - DisplayWidth(s);
  if (gap <= 0) return s;
  int left = gap / 2;
  return std::string(left, ' ') + s + std::string(gap - left, ' ');
}

std::string PadRight(const std::string& s, int width) {
  int gap = width - DisplayWidth(s);
  return gap > 0 ? s + std::string(gap, ' ') : s;
}

std::string PadLeft(const std::string& s, int width) {
  int gap = width - DisplayWidth(s);
  return gap > 0 ? std::string(gap, ' ') + s : s;
}

}  // namespace

int DisplayWidth(std::string_view text) {
  int width = 0;
  size_t i = 0;
  while (i < text.size()) {
    if (size_t n = ColourSequence(text.substr(i))) {
      i += n;
      continue;
    }
    lib::gofmt::DecodedRune r = lib::gofmt::DecodeRune(text.substr(i));
    width += IsWide(r.rune) ? 2 : 1;
    i += r.width == 0 ? 1 : r.width;
  }
  return width;
}

std::vector<std::string> WrapString(std::string_view text, int* limit) {
  std::string flat(text);
  std::replace(flat.begin(), flat.end(), '\n', ' ');
  std::vector<std::string> words = SplitString(flat, ' ');
  int lim = *limit;
  for (const auto& w : words) lim = std::max(lim, DisplayWidth(w));
  size_t n = words.size();
  std::vector<std::vector<int>> length(n, std::vector<int>(n));
  for (size_t i = 0; i < n; ++i) {
    length[i][i] = DisplayWidth(words[i]);
    for (size_t j = i + 1; j < n; ++j) length[i][j] = length[i][j - 1] + 1 + DisplayWidth(words[j]);
  }
  constexpr long kPenalty = 100000;
  std::vector<size_t> next(n);
  std::vector<long> cost(n, INT_MAX);
  for (size_t k = n; k-- > 0;) {
    if (length[k][n - 1] <= lim) {
      cost[k] = 0;
      next[k] = n;
      continue;
    }
    for (size_t j = k + 1; j < n; ++j) {
      long d = lim - length[k][j - 1];
      long c = d * d + cost[j];
      if (length[k][j - 1] > lim) c += kPenalty;
      if (c < cost[k]) {
        cost[k] = c;
        next[k] = j;
      }
    }
  }
  std::vector<std::string> lines;
  for (size_t i = 0; i < n; i = next[i]) {
    std::string line;
    for (size_t j = i; j < next[i]; ++j) {
      if (j > i) line += ' ';
      line += words[j];
    }
    lines.push_back(std::move(line));
  }
  *limit = lim;
  return lines;
}

std::vector<std::string> AsciiTable::Parse(const std::string& text, size_t column, size_t row) {
  std::vector<std::string> raw = SplitString(text, '\n');
  int max_width = 0;
  for (const auto& line : raw) max_width = std::max(max_width, DisplayWidth(line));
  max_width = std::min(max_width, max_width_);
  int new_max = max_width;
  std::string para;
  for (size_t i = 0; i < raw.size(); ++i) {
    if (i > 0) para += ' ';
    para += raw[i];
  }
  int lim = max_width;
  std::vector<std::string> lines = WrapString(para, &lim);
  for (const auto& line : lines) new_max = std::max(new_max, DisplayWidth(line));
  if (widths_.size() <= column) widths_.resize(column + 1, 0);
  widths_[column] = std::max(widths_[column], new_max);
  if (heights_.size() <= row) heights_.resize(row + 1, 0);
  heights_[row] = std::max(heights_[row], lines.size());
  return lines;
}

void AsciiTable::SetHeader(const std::vector<std::string>& header) {
  header_.clear();
  for (size_t i = 0; i < header.size(); ++i) header_.push_back(Parse(Title(header[i]), i, 0));
}

void AsciiTable::SetColumnAlignment(const std::vector<Align>& alignment) { align_ = alignment; }

void AsciiTable::Append(const std::vector<std::string>& row) {
  size_t row_index = rows_.size() + 1;
  std::vector<std::vector<std::string>> cells;
  for (size_t i = 0; i < row.size(); ++i) cells.push_back(Parse(row[i], i, row_index));
  rows_.push_back(std::move(cells));
}

std::string AsciiTable::Render() const {
  std::string border = "+";
  for (int w : widths_) border += std::string(w + 2, '-') + "+";
  border += "\n";
  std::string out = border;
  size_t columns = widths_.size();
  auto cell_line = [](const std::vector<std::vector<std::string>>& cells, size_t c, size_t l) {
    if (c >= cells.size() || l >= cells[c].size()) return std::string();
    return cells[c][l];
  };
  size_t header_height = heights_.empty() ? 0 : heights_[0];
  for (size_t l = 0; l < header_height; ++l) {
    out += "|";
    for (size_t c = 0; c < columns; ++c) {
      out += " " + PadCenter(cell_line(header_, c, l), widths_[c]) + " |";
    }
    out += "\n";
  }
  out += border;
  for (size_t r = 0; r < rows_.size(); ++r) {
    size_t height = heights_[r + 1];
    for (size_t l = 0; l < height; ++l) {
      out += "|";
      for (size_t c = 0; c < columns; ++c) {
        std::string s = cell_line(rows_[r], c, l);
        Align a = c < align_.size() ? align_[c] : Align::kDefault;
        std::string padded;
        switch (a) {
          case Align::kCenter:
            padded = PadCenter(s, widths_[c]);
            break;
          case Align::kRight:
            padded = PadLeft(s, widths_[c]);
            break;
          case Align::kLeft:
            padded = PadRight(s, widths_[c]);
            break;
          default:
            padded = IsNumber(s) ? PadLeft(s, widths_[c]) : PadRight(s, widths_[c]);
        }
        out += " " + padded + " |";
      }
      out += "\n";
    }
  }
  out += border;
  return out;
}

}  // namespace tq::output
