// The ASCII table writer of registered tables and the summary format, in its
// one look: borders of "+" and "-", centred upper-case headers, cells wrapped
// at 30 columns by least raggedness, numbers right-aligned.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tq::output {

enum class Align { kDefault = 0, kCenter = 1, kRight = 2, kLeft = 3 };

class AsciiTable {
 public:
  // Formats ("_" and "." to blanks, trimmed, upper case) and wraps the
  // headers at the width limit in force now (30 unless changed before).
  void SetHeader(const std::vector<std::string>& header);
  void SetColumnAlignment(const std::vector<Align>& alignment);
  // The width at which cells wrap from now on.
  void SetColWidth(int width) { max_width_ = width; }
  void Append(const std::vector<std::string>& row);
  std::string Render() const;

 private:
  std::vector<std::string> Parse(const std::string& text, size_t column, size_t row);

  int max_width_ = 30;
  std::vector<std::vector<std::string>> header_;
  std::vector<std::vector<std::vector<std::string>>> rows_;
  std::vector<int> widths_;
  std::vector<size_t> heights_;  // index 0: the header
  std::vector<Align> align_;
};

// Columns a text takes on a terminal: wide East Asian characters count two,
// colour sequences nothing.
int DisplayWidth(std::string_view text);

// Words of `text` (line feeds as blanks) broken into lines of at most `limit`
// columns by least raggedness; the limit is raised to the widest word.
std::vector<std::string> WrapString(std::string_view text, int* limit);

}  // namespace tq::output
