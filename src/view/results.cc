#include "view/results.h"

#include "view/json_doc.h"
#include "view/json_writer.h"

namespace tq::view {

namespace pb = google::protobuf;
namespace errors = lib::errors;
namespace gofmt = lib::gofmt;

std::string NextPageTokenLine(std::string_view token) {
  if (token.empty()) return "";
  return "\nNext page token: " + std::string(token);
}

OperationMetadata NewOperationMetadata(const pb::Message& operation,
                                       std::unique_ptr<pb::Message> metadata) {
  const pb::Descriptor* d = operation.GetDescriptor();
  const pb::Reflection* r = operation.GetReflection();
  OperationMetadata m;
  m.id = r->GetString(operation, d->FindFieldByName("id"));
  m.description = r->GetString(operation, d->FindFieldByName("description"));
  m.created_by = r->GetString(operation, d->FindFieldByName("created_by"));
  const pb::FieldDescriptor* created = d->FindFieldByName("created_at");
  if (r->HasField(operation, created)) {
    const pb::Message& ts = r->GetMessage(operation, created);
    const pb::Reflection* tr = ts.GetReflection();
    const pb::Descriptor* td = ts.GetDescriptor();
    m.created_at =
        gofmt::WallTime(std::chrono::seconds(tr->GetInt64(ts, td->FindFieldByName("seconds"))) +
                        std::chrono::nanoseconds(tr->GetInt32(ts, td->FindFieldByName("nanos"))));
  }
  m.metadata = std::move(metadata);
  return m;
}

errors::Result<std::string> OperationMetadataJson(const OperationMetadata& m, const Views& views) {
  std::string out = "{\"id\":";
  auto text = [&](const std::string& s) -> errors::Error {
    if (!AppendJsonString(&out, s)) return errors::Errorf("json: invalid UTF-8 in string: %q", s);
    return nullptr;
  };
  if (auto err = text(m.id)) return err;
  out += ",\"description\":";
  if (auto err = text(m.description)) return err;
  out += ",\"created_at\":";
  if (auto err = text(gofmt::FormatTime(gofmt::InUtc(m.created_at), gofmt::kRfc3339Nano))) {
    return err;
  }
  out += ",\"created_by\":";
  if (auto err = text(m.created_by)) return err;
  out += ",\"metadata\":";
  if (m.metadata == nullptr) {
    out += "null";
  } else {
    auto json =
        WriteJson(*m.metadata, views.Of(m.metadata->GetDescriptor(), m.metadata_variant), views);
    if (!json.ok()) return json.error();
    out += *json;
  }
  out += "}";
  return out;
}

}  // namespace tq::view
