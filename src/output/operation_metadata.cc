#include "output/operation_metadata.h"

#include "output/json_encoder.h"
#include "output/go_json.h"

namespace tq::output {
namespace {

class OperationMetadataValue final : public CustomValue, public JsonMarshaler {
 public:
  explicit OperationMetadataValue(OperationMetadataRecord record) : record_(std::move(record)) {}

  std::string TypeName() const override { return "*operation.OperationMetadata"; }

  lib::errors::Result<std::string> MarshalJSON() const override {
    std::string out = "{\"id\":" + Quote(record_.id) + ",\"description\":" +
                      Quote(record_.description) + ",\"created_at\":" +
                      Quote(record_.created_at) + ",\"created_by\":" + Quote(record_.created_by) +
                      ",\"metadata\":";
    if (!record_.metadata || record_.metadata->empty()) {
      out += "null";
    } else {
      JSONEncoder encoder;
      auto inner = encoder.EncodeRaw(*record_.metadata);
      if (!inner.ok()) return inner.error();
      out += *inner;
    }
    return out + "}";
  }

 private:
  static std::string Quote(const std::string& s) {
    std::string out;
    AppendGoString(&out, s, true);
    return out;
  }

  OperationMetadataRecord record_;
};

}  // namespace

Result OperationMetadataResult(OperationMetadataRecord record) {
  return Result::Custom(std::make_shared<OperationMetadataValue>(std::move(record)));
}

}  // namespace tq::output
