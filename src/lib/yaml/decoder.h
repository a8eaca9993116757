// Strict decoding of a DocNode tree into records, with the YAML reader's message forms: every
// problem of a document is collected and reported together as one TypeError.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/errors/errors.h"
#include "lib/yaml/document.h"

namespace tq::lib::yaml {

// "yaml: unmarshal errors:" followed by one line per message, each indented by two blanks.
class YAMLTypeError final : public lib::errors::Node {
 public:
  explicit YAMLTypeError(std::vector<std::string> messages);
  const std::vector<std::string>& messages() const { return messages_; }

 private:
  std::vector<std::string> messages_;
};

lib::errors::Error NewYAMLTypeError(std::vector<std::string> messages);

// One decoding pass. Type names are those of the records as the reader spells them
// ("configfile.PublicConfig"); a caller may turn them into user words afterwards.
class Decoder {
 public:
  static constexpr size_t kMaxRepeatedKeyMessages = 100;

  // Null leaves the target as it is, as it does in every method below.
  void String(const DocNode& node, std::string* out, std::string_view type = "string");
  void Bool(const DocNode& node, bool* out);
  void Int(const DocNode& node, int64_t* out);

  // A mapping read into a record named `type`. `field` is called for each key with its value
  // and answers whether the record has that key; an unknown key, or a key given twice, adds a
  // message. Returns false (with a message) when the node is not a mapping or null.
  using FieldFn = std::function<bool(const std::string& key, const DocNode& value)>;
  bool Record(const DocNode& node, std::string_view type, const FieldFn& field);

  // A mapping read into a map type named `type`: every key, after a check for repeated keys
  // ("line N: mapping key "k" already defined at line M" per pair, at most
  // kMaxRepeatedKeyMessages of them in one decoding pass).
  using EntryFn = std::function<void(const std::string& key, const DocNode& value)>;
  bool Map(const DocNode& node, std::string_view type, const EntryFn& entry);

  // Adds "line N: cannot unmarshal <tag> `value` into <type>".
  void Mismatch(const DocNode& node, std::string_view type);

  // Ends the decoding at once with an error that is not a type problem (a nested reader's).
  void Abort(lib::errors::Error err) {
    if (!abort_) abort_ = std::move(err);
  }
  bool aborted() const { return static_cast<bool>(abort_); }

  // The aborting error, else a YAMLTypeError of the collected messages, else none.
  lib::errors::Error Finish() const;

 private:
  void ReportRepeatedKeys(const DocNode& node);

  std::vector<std::string> messages_;
  size_t repeated_key_messages_ = 0;
  lib::errors::Error abort_;
};

}  // namespace tq::lib::yaml
