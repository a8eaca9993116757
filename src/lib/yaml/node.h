// The YAML document model that the emitter writes: mappings with ordered keys, sequences and
// scalars that know whether they are text or a value such as a number.
#pragma once

#include <string>
#include <vector>

namespace tq::lib::yaml {

enum class NodeKind { kScalar, kSequence, kMapping };

// What a scalar stands for, which decides when it must be quoted.
enum class ScalarTag {
  // Written as its text, which reads back as whatever YAML makes of it: numbers kept in their
  // source spelling, true/false, null.
  kPlain,
  // A text. Written plain where plain reads back as the same text, double-quoted where it would
  // read back as a number, boolean, null, timestamp or merge key.
  kString,
  // A text that must also survive YAML 1.1 readers: besides kString's cases, the old booleans
  // (yes, on, y, ...) and sexagesimal numbers (1:30) are double-quoted. This is how record
  // fields are written, as opposed to texts re-encoded from JSON.
  kCompatString,
};

// A requested presentation. The emitter still falls back to another style where the requested
// one cannot carry the text (for example single quotes cannot hold a tab).
enum class ScalarStyle { kAuto, kSingleQuoted, kDoubleQuoted, kLiteral };

class Node {
 public:
  static Node Plain(std::string text);
  static Node Null() { return Plain("null"); }
  static Node Bool(bool value) { return Plain(value ? "true" : "false"); }
  static Node String(std::string text);
  static Node CompatString(std::string text);
  static Node Sequence();
  static Node Mapping();

  NodeKind kind() const { return kind_; }
  bool IsScalar() const { return kind_ == NodeKind::kScalar; }

  // Scalars.
  const std::string& value() const { return value_; }
  ScalarTag tag() const { return tag_; }
  ScalarStyle style() const { return style_; }
  Node& SetStyle(ScalarStyle style) {
    style_ = style;
    return *this;
  }

  // Sequences: the items. Mappings: keys and values alternating, in order; keys are scalars.
  const std::vector<Node>& content() const { return content_; }
  size_t size() const {
    return kind_ == NodeKind::kMapping ? content_.size() / 2 : content_.size();
  }
  bool empty() const { return content_.empty(); }

  // Appends an item to a sequence; returns the stored item.
  Node& Append(Node item);
  // Appends a key and its value to a mapping (duplicates are kept as given); returns the stored
  // value.
  Node& Add(Node key, Node value);
  Node& Add(std::string key, Node value) { return Add(String(std::move(key)), std::move(value)); }

  // Sequence item or mapping value at position i.
  const Node& Item(size_t i) const { return content_[kind_ == NodeKind::kMapping ? 2 * i + 1 : i]; }
  const Node& Key(size_t i) const { return content_[2 * i]; }

 private:
  Node(NodeKind kind, ScalarTag tag, std::string value)
      : kind_(kind), tag_(tag), value_(std::move(value)) {}

  NodeKind kind_;
  ScalarTag tag_ = ScalarTag::kPlain;
  ScalarStyle style_ = ScalarStyle::kAuto;
  std::string value_;
  std::vector<Node> content_;
};

}  // namespace tq::lib::yaml
