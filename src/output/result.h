// The value a command hands to the encoders, and the interfaces through which
// a result takes over or adjusts its own encoding.
//
// Results of generated commands are backed by the view layer (View::kView):
// their well-known fields print in the value types' own forms (timestamps as
// RFC 3339 text, durations as Go spans, wrappers as bare values). Results of
// hand-written commands are raw messages (View::kRaw) and print every message
// by its schema fields.
#pragma once

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "lib/errors/result.h"

namespace tq::output {

enum class View { kRaw, kView };

// The per-message overlay of the view layer, as far as the encoders need it:
// the output order of a message's entries (fields and oneof pseudo-fields),
// JSON keys, which fields are written even when empty, and the printed name
// of the record type. The default answers from the descriptor: declaration
// order with each oneof at its first member, schema names, everything omitted
// when empty, the Go type name. The view layer supplies the real one
// (view/output_overlay.h) and attaches it to the results of generated commands.
class MessageOverlay {
 public:
  struct Entry {
    const google::protobuf::FieldDescriptor* field = nullptr;  // a plain field
    const google::protobuf::OneofDescriptor* oneof = nullptr;  // or a real oneof
  };
  virtual ~MessageOverlay() = default;
  virtual std::vector<Entry> Entries(const google::protobuf::Descriptor* type) const;
  // An empty key keeps the field out of the record's JSON.
  virtual std::string JsonKey(const google::protobuf::FieldDescriptor* field) const;
  virtual std::string OneofKey(const google::protobuf::OneofDescriptor* oneof) const;
  virtual bool AlwaysWritten(const google::protobuf::FieldDescriptor* field) const;
  // The name of the record type that the message is shown as ("Operation",
  // "Compute_V1_Instance"); default columns of view-backed results are found
  // by it.
  virtual std::string RecordTypeName(const google::protobuf::Descriptor* type) const;
};

const MessageOverlay& DefaultOverlay();

// A result of another kind (older-style wrappers, the program's own records).
// Its capabilities are the interfaces below, found by dynamic_cast.
class CustomValue {
 public:
  virtual ~CustomValue() = default;
  // The printed name of the type ("compute.legacyOutput").
  virtual std::string TypeName() const = 0;
};

class Result;
struct Column;

// The value's own JSON form (compact or not; it is re-formatted).
class JsonMarshaler {
 public:
  virtual ~JsonMarshaler() = default;
  virtual lib::errors::Result<std::string> MarshalJSON() const = 0;
};

class OutputMarshaler {
 public:
  virtual ~OutputMarshaler() = default;
  virtual lib::errors::Result<std::string> MarshalOutput(const std::string& format) const = 0;
};

class OutputMarshalerWithSummaryColumns {
 public:
  virtual ~OutputMarshalerWithSummaryColumns() = default;
  virtual lib::errors::Result<std::string> MarshalOutputWithSummaryColumns(
      const std::string& format,
      const std::vector<std::shared_ptr<const Column>>& columns) const = 0;
};

class PreEncodeHook {
 public:
  virtual ~PreEncodeHook() = default;
  virtual std::pair<std::string, Result> PreEncode(const std::string& format) const = 0;
};

class NewlineChecker {
 public:
  virtual ~NewlineChecker() = default;
  virtual bool NeedNewline() const = 0;
};

using MessagePtr = std::shared_ptr<const google::protobuf::Message>;

class Result {
 public:
  enum class Kind {
    kNone,         // no value: nothing is printed
    kMessage,      // one message; may be a null pointer to a message type
    kMessageList,  // a list of messages of one type; elements may be null
    kText,
    kTextList,
    kBytes,
    kInt,
    kUint,
    kFloat,
    kBool,
    kGeneric,  // a value without schema (maps sorted by key)
    kCustom,
  };

  Result() = default;
  // `message` should not be null; use NullMessage for a null pointer of a type.
  static Result Message(MessagePtr message, View view = View::kRaw);
  static Result NullMessage(const google::protobuf::Descriptor* type, View view = View::kRaw);
  static Result MessageList(const google::protobuf::Descriptor* type, std::vector<MessagePtr> items,
                            View view = View::kRaw);
  static Result Text(std::string text);
  static Result TextList(std::vector<std::string> items);
  static Result Bytes(std::string bytes);
  static Result Int(int64_t v);
  static Result Uint(uint64_t v);
  static Result Float(double v);
  static Result Bool(bool v);
  static Result Generic(nlohmann::json v);
  static Result Custom(std::shared_ptr<const CustomValue> v);

  Kind kind() const { return kind_; }
  bool empty() const { return kind_ == Kind::kNone; }
  View view() const { return view_; }
  // The overlay of view-backed results (the default one unless set).
  const MessageOverlay& overlay() const { return overlay_ ? *overlay_ : DefaultOverlay(); }
  Result& set_overlay(std::shared_ptr<const MessageOverlay> overlay) {
    overlay_ = std::move(overlay);
    return *this;
  }

  const google::protobuf::Descriptor* type() const { return type_; }
  const MessagePtr& message() const { return messages_.front(); }
  const std::vector<MessagePtr>& messages() const { return messages_; }
  const std::string& text() const { return text_; }
  const std::vector<std::string>& texts() const { return texts_; }
  int64_t int_value() const { return int_; }
  uint64_t uint_value() const { return uint_; }
  double float_value() const { return float_; }
  bool bool_value() const { return bool_; }
  const nlohmann::json& generic() const { return generic_; }
  const std::shared_ptr<const CustomValue>& custom() const { return custom_; }

  // The capability `I` of a custom value, or null.
  template <typename I>
  const I* As() const {
    return dynamic_cast<const I*>(custom_.get());
  }

  // Identity of the value's type for the text-encoder registries.
  std::string TypeKey() const;
  // The printed name of the type ("*v1.Zoo", "[]*v1.Zoo", "string").
  std::string TypeName() const;

 private:
  Kind kind_ = Kind::kNone;
  View view_ = View::kRaw;
  std::shared_ptr<const MessageOverlay> overlay_;
  const google::protobuf::Descriptor* type_ = nullptr;
  std::vector<MessagePtr> messages_;
  std::string text_;
  std::vector<std::string> texts_;
  int64_t int_ = 0;
  uint64_t uint_ = 0;
  double float_ = 0;
  bool bool_ = false;
  nlohmann::json generic_;
  std::shared_ptr<const CustomValue> custom_;
};

// The type name Go gives a message type: nested types joined by "_".
std::string GoTypeName(const google::protobuf::Descriptor* type);
// The last segment of the message's package ("tarvon.rozuz.iam" gives "iam").
std::string PackageTail(const google::protobuf::Descriptor* type);

}  // namespace tq::output
