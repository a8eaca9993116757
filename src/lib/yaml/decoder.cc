#include "lib/yaml/decoder.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>

#include "lib/gofmt/sprintf.h"
#include "lib/gofmt/strconv.h"
#include "lib/yaml/resolve.h"

namespace tq::lib::yaml {
namespace {

std::string JoinMessages(const std::vector<std::string>& messages) {
  std::string text = "yaml: unmarshal errors:";
  for (const std::string& m : messages) text += "\n  " + m;
  return text;
}

std::string WithoutUnderscores(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c != '_') out += c;
  }
  return out;
}

// A mapping key as the repeated-key check compares it: same kind, same text.
struct KeyRef {
  DocNode::Kind kind;
  std::string_view value;
  bool operator==(const KeyRef&) const = default;
};
struct KeyRefHash {
  size_t operator()(const KeyRef& k) const {
    return std::hash<std::string_view>{}(k.value) * 31 + static_cast<size_t>(k.kind);
  }
};

bool IsMergeKey(const DocNode& key) {
  return key.kind == DocNode::Kind::kScalar && key.plain && key.value == "<<";
}

}  // namespace

YAMLTypeError::YAMLTypeError(std::vector<std::string> messages)
    : Node(JoinMessages(messages)), messages_(std::move(messages)) {}

lib::errors::Error NewYAMLTypeError(std::vector<std::string> messages) {
  return lib::errors::Make<YAMLTypeError>(std::move(messages));
}

void Decoder::Mismatch(const DocNode& node, std::string_view type) {
  std::string tag = node.ShortTag();
  std::string value;
  if (tag != "!!seq" && tag != "!!map") {
    value =
        node.value.size() > 10 ? " `" + node.value.substr(0, 7) + "...`" : " `" + node.value + "`";
  }
  messages_.push_back(
      lib::gofmt::Sprintf("line %d: cannot unmarshal %s%s into %s", node.line, tag, value, type));
}

void Decoder::String(const DocNode& node, std::string* out, std::string_view type) {
  if (node.IsNull()) return;
  if (node.kind != DocNode::Kind::kScalar) return Mismatch(node, type);
  *out = node.value;
}

void Decoder::Bool(const DocNode& node, bool* out) {
  if (node.IsNull()) return;
  if (node.kind == DocNode::Kind::kScalar) {
    const std::string tag = node.ShortTag();
    const std::string& v = node.value;
    if (tag == "!!bool") {
      *out = v == "true" || v == "True" || v == "TRUE";
      return;
    }
    if (tag == "!!str" && IsOldBool(v)) {
      *out = v[0] == 'y' || v[0] == 'Y' || v == "on" || v == "On" || v == "ON";
      return;
    }
  }
  Mismatch(node, "bool");
}

void Decoder::Int(const DocNode& node, int64_t* out) {
  if (node.IsNull()) return;
  if (node.kind == DocNode::Kind::kScalar) {
    const std::string tag = node.ShortTag();
    if (tag == "!!int") {
      std::string plain = WithoutUnderscores(node.value);
      // The reader also takes 0o17 and a leading-zero octal; ParseInt(…, 0, …) knows both.
      auto parsed = lib::gofmt::ParseInt(plain, 0, 64);
      if (parsed.ok()) {
        *out = parsed.value;
        return;
      }
    } else if (tag == "!!float") {
      auto parsed = lib::gofmt::ParseFloat(WithoutUnderscores(node.value), 64);
      if (parsed.ok() && std::isfinite(parsed.value) && parsed.value == std::trunc(parsed.value) &&
          std::fabs(parsed.value) < 9.2e18) {
        *out = static_cast<int64_t>(parsed.value);
        return;
      }
    }
  }
  Mismatch(node, "int");
}

bool Decoder::Record(const DocNode& node, std::string_view type, const FieldFn& field) {
  if (node.IsNull()) return true;
  if (node.kind != DocNode::Kind::kMapping) {
    Mismatch(node, type);
    return false;
  }
  std::vector<std::string> seen;
  auto known = [&](const std::string& name) {
    return std::find(seen.begin(), seen.end(), name) != seen.end();
  };
  std::vector<const DocNode*> merges;
  for (size_t i = 0; i < node.MapSize() && !aborted(); ++i) {
    const DocNode& key = node.Key(i);
    if (IsMergeKey(key)) {
      merges.push_back(&node.Value(i));
      continue;
    }
    if (key.kind != DocNode::Kind::kScalar && key.kind != DocNode::Kind::kNull) {
      Mismatch(key, "string");
      continue;
    }
    const std::string& name = key.value;
    if (known(name)) {
      messages_.push_back(
          lib::gofmt::Sprintf("line %d: field %s already set in type %s", key.line, name, type));
      continue;
    }
    if (!field(name, node.Value(i))) {
      messages_.push_back(
          lib::gofmt::Sprintf("line %d: field %s not found in type %s", key.line, name, type));
      continue;
    }
    seen.push_back(name);
  }
  // Merged mappings ("<<: *base") fill only what the mapping itself does not set; of several
  // merged mappings the first wins.
  for (const DocNode* merge : merges) {
    std::vector<const DocNode*> sources;
    if (merge->kind == DocNode::Kind::kMapping) {
      sources.push_back(merge);
    } else if (merge->kind == DocNode::Kind::kSequence) {
      for (const DocNode& item : merge->content) sources.push_back(&item);
    }
    if (sources.empty() || std::any_of(sources.begin(), sources.end(), [](const DocNode* s) {
          return s->kind != DocNode::Kind::kMapping;
        })) {
      messages_.push_back(lib::gofmt::Sprintf(
          "line %d: map merge requires map or sequence of maps as the value", merge->line));
      continue;
    }
    for (const DocNode* source : sources) {
      for (size_t i = 0; i < source->MapSize() && !aborted(); ++i) {
        const std::string& name = source->Key(i).value;
        if (IsMergeKey(source->Key(i)) || known(name)) continue;
        if (!field(name, source->Value(i))) {
          messages_.push_back(lib::gofmt::Sprintf("line %d: field %s not found in type %s",
                                                  source->Key(i).line, name, type));
          continue;
        }
        seen.push_back(name);
      }
    }
  }
  return true;
}

void Decoder::ReportRepeatedKeys(const DocNode& node) {
  // Every later occurrence of a key is chained to the previous one in one hash pass; the pairs
  // are then reported as a scan of all pairs would list them (by the earlier key, then the
  // later), up to the bound.
  constexpr size_t kNone = static_cast<size_t>(-1);
  const size_t size = node.MapSize();
  std::vector<size_t> next(size, kNone);
  std::unordered_map<KeyRef, size_t, KeyRefHash> last;
  last.reserve(size);
  bool repeated = false;
  for (size_t i = 0; i < size; ++i) {
    const DocNode& key = node.Key(i);
    auto [it, inserted] = last.try_emplace(KeyRef{key.kind, key.value}, i);
    if (inserted) continue;
    next[it->second] = i;
    it->second = i;
    repeated = true;
  }
  if (!repeated) return;
  for (size_t i = 0; i < size; ++i) {
    const DocNode& a = node.Key(i);
    for (size_t j = next[i]; j != kNone; j = next[j]) {
      if (repeated_key_messages_ == kMaxRepeatedKeyMessages) return;
      ++repeated_key_messages_;
      const DocNode& b = node.Key(j);
      messages_.push_back(lib::gofmt::Sprintf("line %d: mapping key %q already defined at line %d",
                                              b.line, b.value, a.line));
    }
  }
}

bool Decoder::Map(const DocNode& node, std::string_view type, const EntryFn& entry) {
  if (node.IsNull()) return true;
  if (node.kind != DocNode::Kind::kMapping) {
    Mismatch(node, type);
    return false;
  }
  ReportRepeatedKeys(node);
  for (size_t i = 0; i < node.MapSize() && !aborted(); ++i) {
    const DocNode& key = node.Key(i);
    if (key.kind == DocNode::Kind::kSequence || key.kind == DocNode::Kind::kMapping) {
      Mismatch(key, "string");
      continue;
    }
    entry(key.value, node.Value(i));
  }
  return true;
}

lib::errors::Error Decoder::Finish() const {
  if (abort_) return abort_;
  if (!messages_.empty()) return NewYAMLTypeError(messages_);
  return {};
}

}  // namespace tq::lib::yaml
