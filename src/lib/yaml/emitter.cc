#include "lib/yaml/emitter.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "lib/errors/errors.h"
#include "lib/errors/panic.h"
#include "lib/yaml/resolve.h"
#include "lib/yaml/utf8.h"

// The layout rules below follow the platform writer's emitter state by state (indentation
// stack, "whitespace" and "indention" flags, scalar analysis and style selection), because
// users and scripts see its exact bytes. Two departures, both where its output did not read
// back as written:
//  - the indentation indicator of a literal block ("|2-") is the distance from the enclosing
//    block's indentation to the block's text, not always the configured width;
//  - line breaks other than the line feed (CR, U+2028, U+2029) are written only escaped inside
//    double quotes: written raw in single quotes or literal blocks, readers turn them into a
//    line feed or a space, or (YAML 1.2 readers) keep the indentation after them as text.
// Long lines are never folded (the writer's line width is unlimited).

namespace tq::lib::yaml {
namespace {

using utf8::IsBlank;
using utf8::IsBlankZ;
using utf8::IsBom;
using utf8::IsBreak;
using utf8::IsPrintable;
using utf8::IsSpace;
using utf8::Width;

enum class Style { kPlain, kSingleQuoted, kDoubleQuoted, kLiteral };

// Characters that cannot begin a plain scalar.
constexpr std::string_view kLeadingIndicators = "#,[]{}&*!|>'\"%@`";

// The letter of a one-letter escape inside double quotes, or 0.
char ShortEscape(char32_t v) {
  struct Escape {
    char32_t code;
    char letter;
  };
  static constexpr Escape kEscapes[] = {
      {0x00, '0'},  {0x07, 'a'}, {0x08, 'b'}, {0x09, 't'},   {0x0A, 'n'},
      {0x0B, 'v'},  {0x0C, 'f'}, {0x0D, 'r'}, {0x1B, 'e'},   {0x22, '"'},
      {0x5C, '\\'}, {0x85, 'N'}, {0xA0, '_'}, {0x2028, 'L'}, {0x2029, 'P'},
  };
  for (const Escape& e : kEscapes) {
    if (e.code == v) return e.letter;
  }
  return 0;
}

// What the text of a scalar allows.
struct Analysis {
  bool multiline = false;
  bool block_plain_allowed = false;
  bool single_quoted_allowed = false;
  bool block_allowed = false;
};

Analysis Analyze(std::string_view value) {
  Analysis a;
  if (value.empty()) {
    a.block_plain_allowed = true;
    a.single_quoted_allowed = true;
    return a;
  }
  bool block_indicators = false;
  bool line_breaks = false;
  bool special_characters = false;
  bool tab_characters = false;
  bool leading_space = false;
  bool leading_break = false;
  bool trailing_space = false;
  bool trailing_break = false;
  bool break_space = false;
  bool space_break = false;
  bool previous_space = false;
  bool previous_break = false;

  if (value.size() >= 3 && (value.substr(0, 3) == "---" || value.substr(0, 3) == "...")) {
    block_indicators = true;
  }
  bool preceded_by_whitespace = true;
  for (size_t i = 0; i < value.size();) {
    size_t w = Width(value[i]);
    bool followed_by_whitespace = i + w >= value.size() || IsBlank(value, i + w);
    char c = value[i];
    if (i == 0) {
      if (kLeadingIndicators.find(c) != std::string_view::npos) block_indicators = true;
      if ((c == '?' || c == ':' || c == '-') && followed_by_whitespace) block_indicators = true;
    } else {
      if (c == ':' && followed_by_whitespace) block_indicators = true;
      if (c == '#' && preceded_by_whitespace) block_indicators = true;
    }

    if (c == '\t') {
      tab_characters = true;
    } else if (!IsPrintable(value, i) || (c != '\n' && IsBreak(value, i))) {
      special_characters = true;
    }
    if (IsSpace(value, i)) {
      if (i == 0) leading_space = true;
      if (i + w == value.size()) trailing_space = true;
      if (previous_break) break_space = true;
      previous_space = true;
      previous_break = false;
    } else if (IsBreak(value, i)) {
      line_breaks = true;
      if (i == 0) leading_break = true;
      if (i + w == value.size()) trailing_break = true;
      if (previous_space) space_break = true;
      previous_space = false;
      previous_break = true;
    } else {
      previous_space = false;
      previous_break = false;
    }
    preceded_by_whitespace = IsBlankZ(value, i);
    i += w;
  }

  a.multiline = line_breaks;
  a.block_plain_allowed = true;
  a.single_quoted_allowed = true;
  a.block_allowed = true;
  if (leading_space || leading_break || trailing_space || trailing_break) {
    a.block_plain_allowed = false;
  }
  if (trailing_space) a.block_allowed = false;
  if (break_space) {
    a.block_plain_allowed = false;
    a.single_quoted_allowed = false;
  }
  if (space_break || tab_characters || special_characters) {
    a.block_plain_allowed = false;
    a.single_quoted_allowed = false;
  }
  if (space_break || special_characters) a.block_allowed = false;
  if (line_breaks) a.block_plain_allowed = false;
  if (block_indicators) a.block_plain_allowed = false;
  return a;
}

// The style that the node asks for before the writer checks what its text allows.
Style RequestedStyle(const Node& node) {
  switch (node.style()) {
    case ScalarStyle::kSingleQuoted:
      return Style::kSingleQuoted;
    case ScalarStyle::kDoubleQuoted:
      return Style::kDoubleQuoted;
    case ScalarStyle::kLiteral:
      return Style::kLiteral;
    case ScalarStyle::kAuto:
      break;
  }
  const std::string& value = node.value();
  bool quote = false;
  switch (node.tag()) {
    case ScalarTag::kPlain:
      break;
    case ScalarTag::kString:
      quote = Resolve(value) != ResolvedType::kString;
      break;
    case ScalarTag::kCompatString:
      quote = Resolve(value) != ResolvedType::kString || IsBase60Float(value) || IsOldBool(value);
      break;
  }
  if (value.find('\n') != std::string::npos) return Style::kLiteral;
  return quote ? Style::kDoubleQuoted : Style::kPlain;
}

Style SelectStyle(Style style, const Analysis& a, bool empty, bool simple_key) {
  if (simple_key && a.multiline) style = Style::kDoubleQuoted;
  if (style == Style::kPlain) {
    if (!a.block_plain_allowed) style = Style::kSingleQuoted;
    if (empty && simple_key) style = Style::kSingleQuoted;
  }
  if (style == Style::kSingleQuoted && !a.single_quoted_allowed) style = Style::kDoubleQuoted;
  if (style == Style::kLiteral && (!a.block_allowed || simple_key)) style = Style::kDoubleQuoted;
  return style;
}

class Emitter {
 public:
  explicit Emitter(int best_indent) : best_indent_(best_indent) {}

  // Walks the tree with an explicit stack of open collections: documents nest as deep as
  // the readers allow, far deeper than a thread's stack holds one frame per level.
  bool Document(const Node& root) {
    if (!BeginNode(root, /*in_sequence_item=*/false)) return false;
    while (!open_.empty()) {
      Open& top = open_.back();
      const std::vector<Node>& content = top.node->content();
      if (top.node->kind() == NodeKind::kSequence) {
        if (top.next == content.size()) {
          Close();
          continue;
        }
        const Node& item = content[top.next++];
        WriteIndent();
        WriteIndicator("-", true, false, true);
        if (!BeginNode(item, /*in_sequence_item=*/true)) return false;
      } else {
        if (top.next + 1 >= content.size()) {
          Close();
          continue;
        }
        const Node& key = content[top.next];
        const Node& value = content[top.next + 1];
        top.next += 2;
        if (!EmitKey(key)) return false;
        if (!BeginNode(value, /*in_sequence_item=*/false)) return false;
      }
    }
    WriteIndent();
    return true;
  }

  std::string& out() { return out_; }
  const std::string& error() const { return error_; }

 private:
  // A block collection being written and the position of its next entry.
  struct Open {
    const Node* node;
    size_t next;
  };

  // Writes a scalar or an empty collection whole; opens a non-empty collection, whose
  // entries Document() then writes.
  bool BeginNode(const Node& node, bool in_sequence_item) {
    if (node.kind() == NodeKind::kScalar) {
      return EmitScalar(node, in_sequence_item, /*simple_key=*/false);
    }
    bool sequence = node.kind() == NodeKind::kSequence;
    if (node.empty()) {
      WriteIndicator(sequence ? "[" : "{", true, true, false);
      WriteIndicator(sequence ? "]" : "}", false, false, false);
      return true;
    }
    IncreaseIndent(/*flow=*/false, in_sequence_item);
    open_.push_back(Open{&node, 0});
    return true;
  }

  void Close() {
    PopIndent();
    open_.pop_back();
  }

  bool EmitKey(const Node& key) {
    if (!key.IsScalar()) return Fail("mapping keys must be scalars");
    WriteIndent();
    Analysis a = Analyze(key.value());
    // A key goes inline ("key: value") unless it spans lines or is long; such a key is
    // written after "? " and its value after ": " on the next line.
    if (!a.multiline && key.value().size() <= 128) {
      if (!EmitScalar(key, false, /*simple_key=*/true)) return false;
      WriteIndicator(":", false, false, false);
    } else {
      WriteIndicator("?", true, false, true);
      if (!EmitScalar(key, false, /*simple_key=*/false)) return false;
      WriteIndent();
      WriteIndicator(":", true, false, true);
    }
    return true;
  }

  bool EmitScalar(const Node& node, bool in_sequence_item, bool simple_key) {
    std::string_view value = node.value();
    if (!utf8::Valid(value)) return Fail("cannot marshal invalid UTF-8 data as !!str");
    Analysis a = Analyze(value);
    Style style = SelectStyle(RequestedStyle(node), a, value.empty(), simple_key);
    IncreaseIndent(/*flow=*/true, in_sequence_item);
    switch (style) {
      case Style::kPlain:
        WritePlain(value);
        break;
      case Style::kSingleQuoted:
        WriteSingleQuoted(value);
        break;
      case Style::kDoubleQuoted:
        WriteDoubleQuoted(value);
        break;
      case Style::kLiteral:
        WriteLiteral(value);
        break;
    }
    PopIndent();
    return true;
  }

  // A block collection indents by the configured width from its parent (rounded up to a
  // multiple of it); directly inside a "- " item it indents by two, past the dash.
  void IncreaseIndent(bool flow, bool in_sequence_item) {
    indents_.push_back(indent_);
    if (indent_ < 0) {
      indent_ = flow ? best_indent_ : 0;
    } else if (in_sequence_item) {
      indent_ += 2;
    } else {
      indent_ = best_indent_ * ((indent_ + best_indent_) / best_indent_);
    }
  }

  void PopIndent() {
    indent_ = indents_.back();
    indents_.pop_back();
  }

  void Put(char c) {
    out_.push_back(c);
    ++column_;
  }

  void PutBreak() {
    out_.push_back('\n');
    column_ = 0;
    indention_ = true;
  }

  // Copies one UTF-8 character.
  void Write(std::string_view s, size_t* i) {
    size_t w = Width(s[*i]);
    out_.append(s.substr(*i, w));
    *i += w;
    ++column_;
  }

  void WriteBreak(std::string_view s, size_t* i) {
    if (s[*i] == '\n') {
      PutBreak();
      ++*i;
    } else {
      Write(s, i);
      column_ = 0;
      indention_ = true;
    }
  }

  void WriteIndent() {
    int indent = std::max(indent_, 0);
    if (!indention_ || column_ > indent || (column_ == indent && !whitespace_)) PutBreak();
    while (column_ < indent) Put(' ');
    whitespace_ = true;
  }

  void WriteIndicator(std::string_view indicator, bool need_whitespace, bool is_whitespace,
                      bool is_indention) {
    if (need_whitespace && !whitespace_) Put(' ');
    for (size_t i = 0; i < indicator.size();) Write(indicator, &i);
    whitespace_ = is_whitespace;
    indention_ = indention_ && is_indention;
  }

  void WritePlain(std::string_view value) {
    if (!value.empty() && !whitespace_) Put(' ');
    for (size_t i = 0; i < value.size();) Write(value, &i);
    whitespace_ = false;
    indention_ = false;
  }

  void WriteSingleQuoted(std::string_view value) {
    WriteIndicator("'", true, false, false);
    bool breaks = false;
    for (size_t i = 0; i < value.size();) {
      if (IsSpace(value, i)) {
        Write(value, &i);
      } else if (IsBreak(value, i)) {
        if (!breaks && value[i] == '\n') PutBreak();
        WriteBreak(value, &i);
        breaks = true;
      } else {
        if (breaks) WriteIndent();
        if (value[i] == '\'') Put('\'');
        Write(value, &i);
        indention_ = false;
        breaks = false;
      }
    }
    WriteIndicator("'", false, false, false);
    whitespace_ = false;
    indention_ = false;
  }

  void WriteDoubleQuoted(std::string_view value) {
    WriteIndicator("\"", true, false, false);
    for (size_t i = 0; i < value.size();) {
      if (!IsPrintable(value, i) || IsBom(value, i) || IsBreak(value, i) || value[i] == '"' ||
          value[i] == '\\') {
        size_t w = Width(value[i]);
        char32_t v = utf8::Decode(value, i);
        i += w;
        Put('\\');
        char short_form = ShortEscape(v);
        if (short_form != 0) {
          Put(short_form);
        } else {
          // \xXX, \uXXXX or \UXXXXXXXX, upper-case hex.
          int digits = v <= 0xFF ? 2 : v <= 0xFFFF ? 4 : 8;
          Put(digits == 2 ? 'x' : digits == 4 ? 'u' : 'U');
          for (int k = (digits - 1) * 4; k >= 0; k -= 4) Put("0123456789ABCDEF"[(v >> k) & 0x0F]);
        }
      } else {
        Write(value, &i);
      }
    }
    WriteIndicator("\"", false, false, false);
    whitespace_ = false;
    indention_ = false;
  }

  void WriteLiteral(std::string_view value) {
    WriteIndicator("|", true, false, false);
    if (IsSpace(value, 0) || IsBreak(value, 0)) {
      int parent = std::max(indents_.back(), 0);
      char hint[2] = {static_cast<char>('0' + (indent_ - parent)), 0};
      WriteIndicator(hint, false, false, false);
    }
    // Chomping: "-" strips a text without a final line break, none keeps exactly one, "+"
    // keeps two or more.
    const char* chomp = nullptr;
    size_t last = value.size() - 1;
    while ((value[last] & 0xC0) == 0x80) --last;
    if (!IsBreak(value, last)) {
      chomp = "-";
    } else if (last == 0) {
      chomp = "+";
    } else {
      size_t before = last - 1;
      while ((value[before] & 0xC0) == 0x80) --before;
      if (IsBreak(value, before)) chomp = "+";
    }
    if (chomp != nullptr) WriteIndicator(chomp, false, false, false);
    PutBreak();
    whitespace_ = true;
    bool breaks = true;
    for (size_t i = 0; i < value.size();) {
      if (IsBreak(value, i)) {
        WriteBreak(value, &i);
        breaks = true;
      } else {
        if (breaks) WriteIndent();
        Write(value, &i);
        indention_ = false;
        breaks = false;
      }
    }
  }

  bool Fail(std::string message) {
    error_ = "yaml: " + std::move(message);
    return false;
  }

  std::string out_;
  std::vector<Open> open_;
  const int best_indent_;
  int indent_ = -1;
  std::vector<int> indents_;
  int column_ = 0;
  bool whitespace_ = true;
  bool indention_ = true;
  std::string error_;
};

}  // namespace

int EffectiveIndent(int indent) {
  if (indent < 0) errors::Panic("yaml: cannot indent to a negative number of spaces");
  if (indent == 0) return 4;
  if (indent < 2 || indent > 9) return 2;
  return indent;
}

errors::Result<std::string> Emit(const Node& node, int indent) {
  Emitter emitter(EffectiveIndent(indent));
  if (!emitter.Document(node)) return errors::New(emitter.error());
  return std::move(emitter.out());
}

}  // namespace tq::lib::yaml
