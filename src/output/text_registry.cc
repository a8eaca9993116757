#include "output/text_registry.h"

#include "lib/errors/client_error.h"
#include "lib/errors/panic.h"
#include "lib/errors/structured.h"
#include "lib/gofmt/number.h"

namespace tq::output {

using lib::errors::Error;

NotFoundError::NotFoundError(std::string type, std::string format)
    : Node("there is no " + format + " encoder for type " + (type.empty() ? "<nil>" : type)),
      type_(std::move(type)),
      format_(std::move(format)) {}

bool IsNotFound(const Error& err) {
  return err && dynamic_cast<const NotFoundError*>(err.node()) != nullptr;
}

ExtraParams TableColWidth(int width) {
  return [width](AsciiTable* t) { t->SetColWidth(width); };
}

namespace {

class TableEncoder : public Encoder {
 public:
  TableEncoder(const google::protobuf::Descriptor* row_type, std::vector<CellPrinter> printers,
               std::vector<ExtraParams> extra)
      : row_type_(row_type), printers_(std::move(printers)), extra_(std::move(extra)) {}

  lib::errors::Result<std::string> Encode(const Result& value) override {
    if (value.kind() != Result::Kind::kMessageList || value.type() != row_type_) {
      return lib::errors::NewStructured(
          "unexpected type",
          {lib::errors::Field::String("expect", Result::MessageList(row_type_, {}).TypeName()),
           lib::errors::Field::String("actual", value.TypeName())});
    }
    AsciiTable table;
    std::vector<std::string> header;
    std::vector<Align> align;
    for (const CellPrinter& p : printers_) {
      header.push_back(p.header);
      int a = static_cast<int>(p.alignment);
      align.push_back(a >= 1 && a <= 3 ? p.alignment : Align::kDefault);
    }
    table.SetHeader(header);
    table.SetColumnAlignment(align);
    for (const ExtraParams& e : extra_) e(&table);
    for (const MessagePtr& m : value.messages()) {
      std::vector<std::string> row;
      for (const CellPrinter& p : printers_) row.push_back(m ? p.get(*m) : std::string("<nil>"));
      table.Append(row);
    }
    return table.Render();
  }

 private:
  const google::protobuf::Descriptor* row_type_;
  std::vector<CellPrinter> printers_;
  std::vector<ExtraParams> extra_;
};

lib::errors::Result<std::string> BasicText(const Result& value) {
  switch (value.kind()) {
    case Result::Kind::kText:
    case Result::Kind::kBytes:
      return value.text();
    case Result::Kind::kTextList: {
      std::string out;
      for (size_t i = 0; i < value.texts().size(); ++i) {
        if (i > 0) out += "\n";
        out += "- " + value.texts()[i];
      }
      return out;
    }
    case Result::Kind::kInt:
      return std::to_string(value.int_value());
    case Result::Kind::kUint:
      return std::to_string(value.uint_value());
    case Result::Kind::kFloat:
      return lib::gofmt::FormatFloat(value.float_value(), 'g', -1);
    case Result::Kind::kBool:
      return std::string(value.bool_value() ? "true" : "false");
    default:
      return std::string();
  }
}

}  // namespace

Error TextEncoderRegistry::RegisterEncoder(const std::string& type_key,
                                           const std::string& type_name,
                                           std::shared_ptr<Encoder> encoder) {
  if (encoders_.count(type_key) != 0) {
    return lib::errors::NewClientError(
        {"text encoder is already registered for type " + type_name});
  }
  encoders_.emplace(type_key, std::move(encoder));
  return nullptr;
}

Error TextEncoderRegistry::RegisterTableEncoder(const google::protobuf::Descriptor* row_type,
                                                std::vector<CellPrinter> printers,
                                                std::vector<ExtraParams> extra) {
  if (printers.empty()) return lib::errors::New("no row printers passed");
  Result list = Result::MessageList(row_type, {});
  return RegisterEncoder(
      list.TypeKey(), list.TypeName(),
      std::make_shared<TableEncoder>(row_type, std::move(printers), std::move(extra)));
}

lib::errors::Result<std::shared_ptr<Encoder>> TextEncoderRegistry::Get(const Result& value) const {
  auto it = encoders_.find(value.TypeKey());
  if (it != encoders_.end()) return it->second;
  return lib::errors::Make<NotFoundError>(value.TypeName(), "text");
}

TextEncoderRegistry& GlobalTextEncoders() {
  static TextEncoderRegistry* const kRegistry = new TextEncoderRegistry();
  return *kRegistry;
}

void MustRegisterTextEncoder(const std::string& type_key, const std::string& type_name,
                             std::shared_ptr<Encoder> encoder) {
  if (Error err = GlobalTextEncoders().RegisterEncoder(type_key, type_name, std::move(encoder))) {
    lib::errors::Panic(err);
  }
}

void MustRegisterTableEncoder(const google::protobuf::Descriptor* row_type,
                              std::vector<CellPrinter> printers, std::vector<ExtraParams> extra) {
  if (Error err = GlobalTextEncoders().RegisterTableEncoder(row_type, std::move(printers),
                                                            std::move(extra))) {
    lib::errors::Panic(err);
  }
}

lib::errors::Result<std::shared_ptr<Encoder>> GetTextEncoder(const Result& value) {
  switch (value.kind()) {
    case Result::Kind::kNone:
      return lib::errors::Make<NotFoundError>("", "text");
    case Result::Kind::kText:
    case Result::Kind::kTextList:
    case Result::Kind::kBytes:
    case Result::Kind::kInt:
    case Result::Kind::kUint:
    case Result::Kind::kFloat:
    case Result::Kind::kBool:
      return std::shared_ptr<Encoder>(std::make_shared<EncoderFunc>(BasicText));
    default:
      return GlobalTextEncoders().Get(value);
  }
}

}  // namespace tq::output
