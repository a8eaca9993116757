// The "text" format: encoders registered per exact result type, table
// encoders built from column printers, and the basic types' own texts.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "output/ascii_table.h"
#include "output/encoder.h"

namespace tq::output {

// "there is no %s encoder for type %s".
class NotFoundError final : public lib::errors::Node {
 public:
  NotFoundError(std::string type, std::string format);
  const std::string& type() const { return type_; }  // empty for no value
  const std::string& format() const { return format_; }

 private:
  std::string type_;
  std::string format_;
};

// The error itself is a NotFoundError (a wrapper of one does not count).
bool IsNotFound(const lib::errors::Error& err);

// One column of a registered table over rows of one message type.
struct CellPrinter {
  std::string header;
  Align alignment = Align::kDefault;
  std::function<std::string(const google::protobuf::Message& row)> get;
};

using ExtraParams = std::function<void(AsciiTable*)>;
ExtraParams TableColWidth(int width);

class TextEncoderRegistry {
 public:
  // Fails with "text encoder is already registered for type %s" (a
  // user-facing error); the first registration stays.
  lib::errors::Error RegisterEncoder(const std::string& type_key, const std::string& type_name,
                                     std::shared_ptr<Encoder> encoder);
  // A table for lists of `row_type`. Fails with "no row printers passed".
  lib::errors::Error RegisterTableEncoder(const google::protobuf::Descriptor* row_type,
                                          std::vector<CellPrinter> printers,
                                          std::vector<ExtraParams> extra = {});
  // The encoder of the value's exact type, or a NotFoundError.
  lib::errors::Result<std::shared_ptr<Encoder>> Get(const Result& value) const;

 private:
  std::map<std::string, std::shared_ptr<Encoder>> encoders_;
};

// The process-wide registry (filled at start-up, read afterwards).
TextEncoderRegistry& GlobalTextEncoders();

// Registration on the process-wide registry at start-up; a failure is a
// programmer's error and stops the process with its text.
void MustRegisterTextEncoder(const std::string& type_key, const std::string& type_name,
                             std::shared_ptr<Encoder> encoder);
void MustRegisterTableEncoder(const google::protobuf::Descriptor* row_type,
                              std::vector<CellPrinter> printers,
                              std::vector<ExtraParams> extra = {});

// The text encoder of a value: the basic types' own, else the process-wide
// registry's; no value gives a NotFoundError.
lib::errors::Result<std::shared_ptr<Encoder>> GetTextEncoder(const Result& value);

}  // namespace tq::output
