#include "lib/yaml/json_reader.h"

#include <utility>
#include <vector>

#include "lib/errors/errors.h"
#include "lib/yaml/utf8.h"

namespace tq::lib::yaml {
namespace {

constexpr size_t kMaxDepth = 10000;

class Reader {
 public:
  explicit Reader(std::string_view text) : s_(text) {}

  bool Document(Node* out) {
    SkipSpace();
    if (pos_ == s_.size()) {
      *out = Node::Null();
      return true;
    }
    if (!Value(out)) return false;
    SkipSpace();
    if (pos_ != s_.size()) return Fail("did not find expected <document start>");
    return true;
  }

  const std::string& error() const { return error_; }

 private:
  // An object or array being read; nesting is kept here rather than on the call stack.
  struct Open {
    Node node;
    std::string key;  // of the member whose value is being read
  };

  bool Value(Node* out) {
    std::vector<Open> open;
    while (true) {
      // Read one value: a scalar, an empty collection, or the start of a collection.
      Node value = Node::Null();
      bool complete = true;
      SkipSpace();
      if (Peek('{') || Peek('[')) {
        if (open.size() >= kMaxDepth) return Fail("exceeded max depth of 10000");
        bool object = Peek('{');
        ++pos_;
        SkipSpace();
        if (Peek(object ? '}' : ']')) {
          ++pos_;
          value = object ? Node::Mapping() : Node::Sequence();
        } else {
          open.push_back({object ? Node::Mapping() : Node::Sequence(), {}});
          complete = false;
          if (object && !Key(&open.back().key)) return false;
        }
      } else if (!Scalar(&value)) {
        return false;
      }
      // Store it, then close every collection that ends here.
      while (complete) {
        if (open.empty()) {
          *out = std::move(value);
          return true;
        }
        Open& top = open.back();
        bool object = top.node.kind() == NodeKind::kMapping;
        if (object) {
          top.node.Add(Node::String(std::move(top.key)), std::move(value));
        } else {
          top.node.Append(std::move(value));
        }
        SkipSpace();
        if (Peek(',')) {
          ++pos_;
          if (object && !Key(&top.key)) return false;
          complete = false;
        } else if (Peek(object ? '}' : ']')) {
          ++pos_;
          value = std::move(top.node);
          open.pop_back();
        } else {
          return Fail(object ? "did not find expected ',' or '}'"
                             : "did not find expected ',' or ']'");
        }
      }
    }
  }

  // A member name and the colon after it.
  bool Key(std::string* key) {
    key->clear();
    SkipSpace();
    if (!Peek('"')) return Fail("did not find expected key");
    if (!String(key)) return false;
    SkipSpace();
    if (!Peek(':')) return Fail("did not find expected ',' or '}'");
    ++pos_;
    return true;
  }

  bool Scalar(Node* out) {
    if (Peek('"')) {
      std::string text;
      if (!String(&text)) return false;
      *out = Node::String(std::move(text));
      return true;
    }
    if (Peek('-') || (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9')) return Number(out);
    for (std::string_view word : {"true", "false", "null"}) {
      if (s_.substr(pos_, word.size()) == word) {
        pos_ += word.size();
        *out = Node::Plain(std::string(word));
        return true;
      }
    }
    return Fail("did not find expected node content");
  }

  // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?, kept as written.
  bool Number(Node* out) {
    size_t start = pos_;
    auto digits = [&]() {
      size_t from = pos_;
      while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9') ++pos_;
      return pos_ - from;
    };
    if (Peek('-')) ++pos_;
    if (Peek('0')) {
      ++pos_;
    } else if (digits() == 0) {
      return Fail("did not find expected node content");
    }
    if (Peek('.')) {
      ++pos_;
      if (digits() == 0) return Fail("did not find expected node content");
    }
    if (Peek('e') || Peek('E')) {
      ++pos_;
      if (Peek('+') || Peek('-')) ++pos_;
      if (digits() == 0) return Fail("did not find expected node content");
    }
    *out = Node::Plain(std::string(s_.substr(start, pos_ - start)));
    return true;
  }

  bool String(std::string* out) {
    ++pos_;  // opening quote
    while (true) {
      if (pos_ >= s_.size()) return Fail("found unexpected end of stream");
      unsigned char c = static_cast<unsigned char>(s_[pos_]);
      if (c == '"') {
        ++pos_;
        return true;
      }
      // A raw tab is the one control character that a YAML reader takes inside quotes.
      if (c < 0x20 && c != '\t') return Fail("control characters are not allowed");
      if (c != '\\') {
        size_t w = utf8::Width(s_[pos_]);
        out->append(s_.substr(pos_, w));
        pos_ += w;
        continue;
      }
      ++pos_;
      if (pos_ >= s_.size()) return Fail("found unexpected end of stream");
      char e = s_[pos_++];
      switch (e) {
        case '"':
          out->push_back('"');
          break;
        case '\\':
          out->push_back('\\');
          break;
        case '/':
          out->push_back('/');
          break;
        case 'b':
          out->push_back('\b');
          break;
        case 'f':
          out->push_back('\f');
          break;
        case 'n':
          out->push_back('\n');
          break;
        case 'r':
          out->push_back('\r');
          break;
        case 't':
          out->push_back('\t');
          break;
        case 'u': {
          char32_t v = 0;
          if (!Hex4(&v)) return false;
          if (v >= 0xD800 && v <= 0xDBFF && s_.substr(pos_, 2) == "\\u") {
            size_t save = pos_;
            pos_ += 2;
            char32_t low = 0;
            if (!Hex4(&low)) return false;
            if (low >= 0xDC00 && low <= 0xDFFF) {
              v = 0x10000 + ((v - 0xD800) << 10) + (low - 0xDC00);
            } else {
              pos_ = save;
            }
          }
          if (v >= 0xD800 && v <= 0xDFFF) {
            return Fail("found invalid Unicode character escape code");
          }
          AppendUtf8(v, out);
          break;
        }
        default:
          --pos_;
          return Fail("found unknown escape character");
      }
    }
  }

  bool Hex4(char32_t* v) {
    if (pos_ + 4 > s_.size()) return Fail("did not find expected hexdecimal number");
    for (int k = 0; k < 4; ++k) {
      char c = s_[pos_ + k];
      int d = 0;
      if (c >= '0' && c <= '9') {
        d = c - '0';
      } else if (c >= 'a' && c <= 'f') {
        d = c - 'a' + 10;
      } else if (c >= 'A' && c <= 'F') {
        d = c - 'A' + 10;
      } else {
        return Fail("did not find expected hexdecimal number");
      }
      *v = (*v << 4) | static_cast<char32_t>(d);
    }
    pos_ += 4;
    return true;
  }

  static void AppendUtf8(char32_t v, std::string* out) {
    if (v < 0x80) {
      out->push_back(static_cast<char>(v));
    } else if (v < 0x800) {
      out->push_back(static_cast<char>(0xC0 | (v >> 6)));
      out->push_back(static_cast<char>(0x80 | (v & 0x3F)));
    } else if (v < 0x10000) {
      out->push_back(static_cast<char>(0xE0 | (v >> 12)));
      out->push_back(static_cast<char>(0x80 | ((v >> 6) & 0x3F)));
      out->push_back(static_cast<char>(0x80 | (v & 0x3F)));
    } else {
      out->push_back(static_cast<char>(0xF0 | (v >> 18)));
      out->push_back(static_cast<char>(0x80 | ((v >> 12) & 0x3F)));
      out->push_back(static_cast<char>(0x80 | ((v >> 6) & 0x3F)));
      out->push_back(static_cast<char>(0x80 | (v & 0x3F)));
    }
  }

  bool Peek(char c) const { return pos_ < s_.size() && s_[pos_] == c; }

  void SkipSpace() {
    while (pos_ < s_.size() &&
           (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r')) {
      ++pos_;
    }
  }

  // Line numbers count from 1; CR LF is one line break.
  int Line() const {
    int line = 1;
    for (size_t i = 0; i < pos_ && i < s_.size(); ++i) {
      if (s_[i] == '\n' || (s_[i] == '\r' && (i + 1 >= s_.size() || s_[i + 1] != '\n'))) ++line;
    }
    return line;
  }

  bool Fail(std::string_view problem) {
    error_ = "yaml: line " + std::to_string(Line()) + ": " + std::string(problem);
    return false;
  }

  std::string_view s_;
  size_t pos_ = 0;
  std::string error_;
};

}  // namespace

errors::Result<Node> ReadJSON(std::string_view json) {
  if (!utf8::Valid(json)) return errors::New("yaml: invalid UTF-8 octet sequence");
  Reader reader(json);
  Node root = Node::Null();
  if (!reader.Document(&root)) return errors::New(reader.error());
  return root;
}

}  // namespace tq::lib::yaml
