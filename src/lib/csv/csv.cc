#include "lib/csv/csv.h"

#include "lib/gofmt/space.h"
#include "lib/gofmt/utf8.h"

namespace tq::lib::csv {
namespace {

// Hands out the lines of the text one by one, the line break kept, "\r\n" folded to "\n" and a
// final "\r" dropped.
class LineReader {
 public:
  explicit LineReader(std::string_view text) : rest_(text) {}

  // Returns false at the end of the text.
  bool Next(std::string& line) {
    if (rest_.empty()) return false;
    size_t nl = rest_.find('\n');
    if (nl == std::string_view::npos) {
      line.assign(rest_);
      rest_ = {};
      if (!line.empty() && line.back() == '\r') line.pop_back();
    } else {
      line.assign(rest_.substr(0, nl + 1));
      rest_.remove_prefix(nl + 1);
      if (line.size() >= 2 && line[line.size() - 2] == '\r') {
        line.erase(line.size() - 2, 1);
      }
    }
    ++line_number_;
    return true;
  }
  int line_number() const { return line_number_; }

 private:
  std::string_view rest_;
  int line_number_ = 0;
};

size_t LengthNL(std::string_view b) { return !b.empty() && b.back() == '\n' ? 1 : 0; }

std::string ParseError(int start_line, int line, int column, std::string_view what) {
  std::string out;
  if (start_line != line) {
    out = "record on line " + std::to_string(start_line) + "; parse error on line " +
          std::to_string(line) + ", column " + std::to_string(column) + ": ";
  } else {
    out =
        "parse error on line " + std::to_string(line) + ", column " + std::to_string(column) + ": ";
  }
  out += what;
  return out;
}

constexpr char kBareQuote[] = "bare \" in non-quoted-field";
constexpr char kQuote[] = "extraneous or missing \" in quoted-field";

}  // namespace

Record ReadRecord(std::string_view text, bool lazy_quotes) {
  Record rec;
  LineReader reader(text);
  std::string storage;
  // Skip empty lines.
  bool have = false;
  while (reader.Next(storage)) {
    if (storage.size() == LengthNL(storage)) continue;
    have = true;
    break;
  }
  if (!have) {
    rec.error = "EOF";
    return rec;
  }
  const int rec_line = reader.line_number();
  std::string_view line = storage;
  std::string field;
  int pos_line = rec_line;
  int pos_col = 1;
  for (;;) {
    if (line.empty() || line[0] != '"') {
      // Unquoted field.
      size_t i = line.find(',');
      std::string_view f = i == std::string_view::npos
                               ? line.substr(0, line.size() - LengthNL(line))
                               : line.substr(0, i);
      if (!lazy_quotes) {
        size_t j = f.find('"');
        if (j != std::string_view::npos) {
          rec.error =
              ParseError(rec_line, reader.line_number(), pos_col + static_cast<int>(j), kBareQuote);
          return rec;
        }
      }
      rec.fields.emplace_back(f);
      if (i != std::string_view::npos) {
        line.remove_prefix(i + 1);
        pos_col += static_cast<int>(i) + 1;
        continue;
      }
      break;
    }
    // Quoted field.
    field.clear();
    line.remove_prefix(1);
    pos_col += 1;
    for (;;) {
      size_t i = line.find('"');
      if (i != std::string_view::npos) {
        field.append(line.substr(0, i));
        line.remove_prefix(i + 1);
        pos_col += static_cast<int>(i) + 1;
        if (!line.empty() && line[0] == '"') {
          field += '"';
          line.remove_prefix(1);
          pos_col += 1;
        } else if (!line.empty() && line[0] == ',') {
          line.remove_prefix(1);
          pos_col += 1;
          rec.fields.push_back(field);
          goto next_field;
        } else if (LengthNL(line) == line.size()) {
          rec.fields.push_back(field);
          return rec;
        } else if (lazy_quotes) {
          field += '"';
        } else {
          rec.error = ParseError(rec_line, reader.line_number(), pos_col - 1, kQuote);
          return rec;
        }
      } else if (!line.empty()) {
        // The field goes on past the end of this line.
        field.append(line);
        pos_col += static_cast<int>(line.size());
        if (reader.Next(storage)) {
          line = storage;
          if (!line.empty()) {
            ++pos_line;
            pos_col = 1;
          }
        } else {
          line = {};
        }
      } else {
        // End of the text inside a quoted field.
        if (!lazy_quotes) {
          rec.error = ParseError(rec_line, pos_line, pos_col, kQuote);
          return rec;
        }
        rec.fields.push_back(field);
        return rec;
      }
    }
  next_field:;
  }
  return rec;
}

std::string WriteRecord(const std::vector<std::string>& fields) {
  auto needs_quotes = [](const std::string& f) {
    if (f.empty()) return false;
    if (f == "\\.") return true;
    for (char c : f) {
      if (c == '\n' || c == '\r' || c == '"' || c == ',') return true;
    }
    return gofmt::IsSpace(gofmt::DecodeRune(f).rune);
  };
  std::string out;
  for (size_t n = 0; n < fields.size(); ++n) {
    if (n > 0) out += ',';
    const std::string& f = fields[n];
    if (!needs_quotes(f)) {
      out += f;
      continue;
    }
    out += '"';
    for (char c : f) {
      if (c == '"') {
        out += "\"\"";
      } else {
        out += c;
      }
    }
    out += '"';
  }
  return out;
}

}  // namespace tq::lib::csv
