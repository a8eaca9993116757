#include "sdk/middleware/grpc_debug.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "lib/errors/status.h"
#include "lib/errors/status_error.h"
#include "sdk/connection.h"
#include "sdk/middleware/redact.h"

namespace tq::sdk::middleware {

namespace errs = lib::errors;
namespace log = lib::log;
using Json = nlohmann::ordered_json;

namespace {

// Binary headers ("-bin") are not UTF-8; their bytes must not stop the log.
std::string Dump(const Json& json) {
  return json.dump(-1, ' ', false, nlohmann::detail::error_handler_t::replace);
}

// The headers that may be logged; null when none remain.
Json HeadersForLog(const Metadata& md) {
  Json headers = Json::object();
  for (const auto& [key, value] : md) {
    if (IsDeniedHeader(key)) continue;
    headers[key].push_back(value);
  }
  return headers.empty() ? Json() : headers;
}

std::string RequestIdOf(const Metadata& md) { return FirstValue(md, "x-request-id"); }

// Adds "status_code" and "error" for a failure.
void AddStatus(const errs::Error& err, Json* envelope) {
  if (!err) return;
  auto [status, ok] = errs::StatusFromError(err);
  (void)ok;
  (*envelope)["status_code"] = DebugStatusCodeName(static_cast<int>(status.code));
  (*envelope)["error"] =
      Json{{"code", static_cast<uint32_t>(status.code)}, {"message", status.message}};
}

class Logging {
 public:
  Logging(log::Logger logger, const Call& call)
      : logger_(std::move(logger)),
        method_(call.method),
        short_(ShortMethodName(call.method)),
        request_id_(RequestIdOf(call.metadata)) {}

  void Write(std::string_view what, std::string_view key, const Json& envelope) const {
    logger_.Debug(std::string(what) + " " + short_, {log::String("request_id", request_id_),
                                                     log::Json(std::string(key), Dump(envelope))});
  }

  Json Envelope() const { return Json{{"method", method_}}; }
  const log::Logger& logger() const { return logger_; }

 private:
  log::Logger logger_;
  std::string method_;
  std::string short_;
  std::string request_id_;
};

class LoggingStream final : public ClientStream {
 public:
  LoggingStream(std::unique_ptr<ClientStream> inner, Logging logging)
      : inner_(std::move(inner)), logging_(std::move(logging)) {}

  bool Write(const google::protobuf::MessageLite& message) override {
    Json request = logging_.Envelope();
    if (auto payload = CleanPayload(&message)) request["payload"] = std::move(*payload);
    logging_.Write("Stream send", "request", request);
    return inner_->Write(message);
  }
  bool WritesDone() override { return inner_->WritesDone(); }
  bool Read(google::protobuf::MessageLite* message) override {
    if (!inner_->Read(message)) return false;
    Json response = logging_.Envelope();
    if (auto payload = CleanPayload(message)) response["payload"] = std::move(*payload);
    logging_.Write("Stream recv", "response", response);
    return true;
  }
  // The stream's end is a receive that fails; a normal end reads as UNKNOWN
  // with the end-of-stream text, as the other clients of this log show it.
  errs::Error Finish() override {
    errs::Error err = inner_->Finish();
    Json response = logging_.Envelope();
    AddStatus(err ? err : errs::New("EOF"), &response);
    logging_.Write("Stream recv", "response", response);
    return err;
  }
  const Metadata& headers() const override { return inner_->headers(); }
  const Metadata& trailers() const override { return inner_->trailers(); }

 private:
  std::unique_ptr<ClientStream> inner_;
  Logging logging_;
};

class GrpcDebug final : public Middleware {
 public:
  explicit GrpcDebug(log::Logger logger) : logger_(std::move(logger)) {}

  errs::Error Unary(Call& call, const Next& next) override {
    if (!logger_.Enabled(log::Level::kDebug)) return next(call);
    Logging logging(logger_, call);
    Json request = logging.Envelope();
    Json headers = HeadersForLog(call.metadata);
    if (!headers.is_null()) request["header"] = std::move(headers);
    if (auto payload = CleanPayload(call.request)) request["payload"] = std::move(*payload);
    logging.Write("Request", "request", request);

    errs::Error err = next(call);

    Json response = logging.Envelope();
    Json trailer = HeadersForLog(call.trailers);
    if (!trailer.is_null()) response["trailer"] = std::move(trailer);
    if (!err) {
      if (auto payload = CleanPayload(call.response)) response["payload"] = std::move(*payload);
    }
    AddStatus(err, &response);
    logging.Write("Response", "response", response);
    return err;
  }

  errs::Error Stream(Call& call, const Next& next) override {
    if (!logger_.Enabled(log::Level::kDebug)) return next(call);
    Logging logging(logger_, call);
    Json request = logging.Envelope();
    Json headers = HeadersForLog(call.metadata);
    if (!headers.is_null()) request["header"] = std::move(headers);
    // Every stream of this call path is opened as a bidirectional one.
    logging.logger().Debug("Stream open " + ShortMethodName(call.method),
                           {log::String("request_id", RequestIdOf(call.metadata)),
                            log::Json("request", Dump(request)), log::Bool("client_streams", true),
                            log::Bool("server_streams", true)});
    errs::Error err = next(call);
    if (err) {
      Json response = logging.Envelope();
      AddStatus(err, &response);
      logging.Write("Stream open failed", "response", response);
      return err;
    }
    if (call.stream != nullptr && *call.stream) {
      *call.stream = std::make_unique<LoggingStream>(std::move(*call.stream), std::move(logging));
    }
    return {};
  }

 private:
  log::Logger logger_;
};

}  // namespace

std::shared_ptr<Middleware> GrpcDebugMiddleware(log::Logger logger) {
  return std::make_shared<GrpcDebug>(std::move(logger));
}

std::string ShortMethodName(std::string_view method) {
  if (method.starts_with('/')) method.remove_prefix(1);
  size_t slash = method.rfind('/');
  if (slash != std::string_view::npos) {
    size_t dot = method.substr(0, slash).rfind('.');
    if (dot != std::string_view::npos) return std::string(method.substr(dot + 1));
  }
  return std::string(method);
}

std::string DebugStatusCodeName(int code) {
  std::string name = errs::CodeName(static_cast<errs::StatusCode>(code));
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return std::toupper(c); });
  return name;
}

}  // namespace tq::sdk::middleware
