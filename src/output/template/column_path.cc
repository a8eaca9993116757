#include "output/template/column_path.h"

#include <vector>

namespace tq::output::tmpl {
namespace {

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// "disk-id" and "disk_id" give "DiskId"; inner capitals are not kept.
std::string ToUpperCamel(std::string_view part) {
  std::string out;
  bool word_start = true;
  for (char c : part) {
    if (c == '-' || c == '_') {
      word_start = true;
      continue;
    }
    out.push_back(word_start ? Upper(c) : Lower(c));
    word_start = false;
  }
  return out;
}

// Splits "disks[0][1]" into the name and its indexes; false when the
// brackets are not all indexes of one to nine digits.
bool SplitIndexes(std::string_view part, std::string_view* name,
                  std::vector<std::string>* indexes) {
  size_t open = part.find('[');
  if (open == std::string_view::npos) {
    *name = part;
    return true;
  }
  *name = part.substr(0, open);
  std::string_view rest = part.substr(open);
  while (!rest.empty()) {
    if (rest[0] != '[') return false;
    size_t close = rest.find(']');
    if (close == std::string_view::npos || close < 2 || close > 10) return false;
    std::string_view digits = rest.substr(1, close - 1);
    for (char c : digits) {
      if (c < '0' || c > '9') return false;
    }
    // "007" reads as the number 7, not as an octal literal.
    size_t first = digits.find_first_not_of('0');
    indexes->emplace_back(first == std::string_view::npos ? "0" : digits.substr(first));
    rest.remove_prefix(close + 1);
  }
  return true;
}

}  // namespace

std::string ColumnTemplateForPath(std::string_view path) {
  std::string out;
  std::string closing;
  std::string base;    // "" for dot, else the variable of the element selected last
  std::string fields;  // fields after the base
  int k = 0;
  size_t start = 0;
  for (;;) {
    size_t dot = path.find('.', start);
    std::string_view part =
        path.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    std::string_view name;
    std::vector<std::string> indexes;
    if (!SplitIndexes(part, &name, &indexes)) {
      name = part;  // left as written: the template will not parse
      indexes.clear();
    }
    if (!name.empty() || indexes.empty()) fields += "." + ToUpperCamel(name);
    for (const std::string& index : indexes) {
      std::string i = "$i" + std::to_string(k), e = "$e" + std::to_string(k);
      std::string source = base.empty() ? (fields.empty() ? "." : fields) : base + fields;
      out +=
          "{{ range " + i + ", " + e + " := " + source + " }}{{ if eq " + i + " " + index + " }}";
      closing = "{{ break }}{{ end }}{{ end }}" + closing;
      base = e;
      fields.clear();
      ++k;
    }
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  std::string expr = base.empty() ? (fields.empty() ? "." : fields) : base + fields;
  return out + "{{ " + expr + " }}" + closing;
}

}  // namespace tq::output::tmpl
