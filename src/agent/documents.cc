#include "agent/documents.h"

#include <charconv>

#include "output/proto_json.h"

namespace tq::agent {
namespace {

// Members joined into one object; each entry is "key":value already.
class ObjectWriter {
 public:
  void Add(std::string_view key, std::string_view json) {
    out_ += out_.empty() ? "{" : ",";
    out_ += QuoteJson(key);
    out_ += ":";
    out_ += json;
  }
  std::string Finish() { return out_.empty() ? "{}" : out_ + "}"; }

 private:
  std::string out_;
};

std::optional<int64_t> ReadInt(const JsonValue* v) {
  if (v == nullptr || v->kind != JsonValue::Kind::kNumber) return std::nullopt;
  int64_t n = 0;
  auto [end, ec] = std::from_chars(v->raw.data(), v->raw.data() + v->raw.size(), n);
  if (ec != std::errc() || end != v->raw.data() + v->raw.size()) return std::nullopt;
  return n;
}

std::string ReadText(const JsonValue* v) {
  return v != nullptr && v->is_string() ? v->text : std::string();
}

bool ReadBool(const JsonValue* v) {
  return v != nullptr && v->kind == JsonValue::Kind::kBool && v->boolean;
}

}  // namespace

lib::errors::Error NewProtocolError(std::string code, std::string path, std::string message) {
  ProtocolErrorData data;
  data.code = std::move(code);
  data.path = std::move(path);
  data.message = std::move(message);
  return NewProtocolError(std::move(data));
}

lib::errors::Error NewProtocolError(ProtocolErrorData data) {
  return lib::errors::Make<ProtocolError>(std::move(data));
}

std::string StreamJson(const StreamOutput& stream) {
  ObjectWriter w;
  w.Add("encoding", QuoteJson(stream.encoding));
  w.Add("content", QuoteJson(stream.content));
  if (stream.truncated) w.Add("truncated", "true");
  return w.Finish();
}

std::string MetadataJson(const Metadata& meta) {
  ObjectWriter w;
  if (!meta.next_page_token.empty()) w.Add("next_page_token", QuoteJson(meta.next_page_token));
  if (meta.operation) w.Add("operation", CompactJson(*meta.operation));
  if (meta.stdout_stream) w.Add("stdout", StreamJson(*meta.stdout_stream));
  if (meta.stderr_stream) w.Add("stderr", StreamJson(*meta.stderr_stream));
  if (meta.streams_incomplete) w.Add("streams_incomplete", "true");
  return w.Finish();
}

std::string ErrorJson(const ProtocolErrorData& e) {
  ObjectWriter w;
  w.Add("code", QuoteJson(e.code));
  w.Add("message", QuoteJson(e.message));
  if (!e.path.empty()) w.Add("path", QuoteJson(e.path));
  if (!e.request_id.empty()) w.Add("request_id", QuoteJson(e.request_id));
  w.Add("next_action", QuoteJson(e.next_action));
  w.Add("retryable", e.retryable ? "true" : "false");
  if (e.retry_after_ms) w.Add("retry_after_ms", std::to_string(*e.retry_after_ms));
  if (!e.violations.empty()) {
    std::string list = "[";
    for (size_t i = 0; i < e.violations.size(); ++i) {
      if (i > 0) list += ",";
      ObjectWriter v;
      v.Add("field", QuoteJson(e.violations[i].field));
      v.Add("description", QuoteJson(e.violations[i].description));
      list += v.Finish();
    }
    w.Add("violations", list + "]");
  }
  if (e.exit_code) w.Add("exit_code", std::to_string(*e.exit_code));
  if (e.stderr_stream) w.Add("stderr", StreamJson(*e.stderr_stream));
  return w.Finish();
}

std::string ReplyJson(const Reply& reply) {
  ObjectWriter w;
  w.Add("version", std::to_string(reply.version));
  w.Add("ok", reply.ok ? "true" : "false");
  if (reply.data) w.Add("data", CompactJson(*reply.data));
  if (reply.meta) w.Add("meta", MetadataJson(*reply.meta));
  if (reply.error) w.Add("error", ErrorJson(*reply.error));
  return EscapeHtmlInJson(w.Finish());
}

bool WriteReply(std::ostream& out, const Reply& reply) {
  out << ReplyJson(reply) << "\n";
  out.flush();
  return static_cast<bool>(out);
}

Reply SuccessReply(std::optional<std::string> data, const std::optional<Metadata>& meta) {
  Reply r;
  r.data = data ? std::move(data) : std::optional<std::string>("null");
  if (meta && !meta->Empty()) r.meta = meta;
  return r;
}

Reply FailureReply(ProtocolErrorData error) {
  Reply r;
  r.ok = false;
  r.error = std::move(error);
  return r;
}

StreamOutput ReadStream(const JsonValue& value) {
  StreamOutput s;
  s.encoding = ReadText(value.FindFold("encoding"));
  s.content = ReadText(value.FindFold("content"));
  s.truncated = ReadBool(value.FindFold("truncated"));
  return s;
}

Metadata ReadMetadata(const JsonValue& value) {
  Metadata m;
  m.next_page_token = ReadText(value.FindFold("next_page_token"));
  if (const JsonValue* op = value.FindFold("operation"); op != nullptr && !op->is_null()) {
    m.operation = op->raw;
  }
  if (const JsonValue* s = value.FindFold("stdout"); s != nullptr && s->is_object()) {
    m.stdout_stream = ReadStream(*s);
  }
  if (const JsonValue* s = value.FindFold("stderr"); s != nullptr && s->is_object()) {
    m.stderr_stream = ReadStream(*s);
  }
  m.streams_incomplete = ReadBool(value.FindFold("streams_incomplete"));
  return m;
}

ProtocolErrorData ReadError(const JsonValue& value) {
  ProtocolErrorData e;
  e.code = ReadText(value.FindFold("code"));
  e.message = ReadText(value.FindFold("message"));
  e.path = ReadText(value.FindFold("path"));
  e.request_id = ReadText(value.FindFold("request_id"));
  e.next_action = ReadText(value.FindFold("next_action"));
  e.retryable = ReadBool(value.FindFold("retryable"));
  e.retry_after_ms = ReadInt(value.FindFold("retry_after_ms"));
  if (const JsonValue* list = value.FindFold("violations"); list != nullptr && list->is_array()) {
    for (const JsonValue& v : list->elements) {
      e.violations.push_back({ReadText(v.FindFold("field")), ReadText(v.FindFold("description"))});
    }
  }
  e.exit_code = ReadInt(value.FindFold("exit_code"));
  if (const JsonValue* s = value.FindFold("stderr"); s != nullptr && s->is_object()) {
    e.stderr_stream = ReadStream(*s);
  }
  return e;
}

StreamOutput MakeStream(const std::string& bytes, bool truncated) {
  StreamOutput s;
  if (ValidUtf8(bytes)) {
    s.encoding = "utf-8";
    s.content = bytes;
  } else {
    s.encoding = "base64";
    s.content = output::Base64(bytes);
  }
  s.truncated = truncated;
  return s;
}

}  // namespace tq::agent
