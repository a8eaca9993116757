#include "sdk/call_ids.h"

#include "lib/errors/request_ids.h"
#include "lib/uuid/uuid.h"

namespace tq::sdk {

namespace errs = lib::errors;

namespace {

class Idempotency final : public Middleware {
 public:
  errs::Error Unary(Call& call, const Next& next) override {
    if (call.metadata.find(kIdempotencyKey) == call.metadata.end()) {
      auto key = lib::uuid::NewV4();
      if (!key.ok()) return errs::Errorf("make idempotency key: %w", key.error());
      call.metadata.emplace(kIdempotencyKey, *key);
    }
    return next(call);
  }
};

class RequestId final : public Middleware {
 public:
  errs::Error Unary(Call& call, const Next& next) override {
    auto client_trace_id = Chosen(call.metadata, kClientTraceId);
    if (!client_trace_id.ok()) return client_trace_id.error();
    auto request_id = Chosen(call.metadata, kRequestId);
    if (!request_id.ok()) return request_id.error();
    SetValue(&call.metadata, kRequestId, *request_id);
    SetValue(&call.metadata, kClientTraceId, *client_trace_id);

    errs::Error err = next(call);
    if (!err) return {};
    std::string server_request_id = FromReply(call, kRequestId);
    if (server_request_id.empty()) server_request_id = *request_id;
    return errs::WithRequestIDs(err, server_request_id, FromReply(call, kServerTraceId),
                                *client_trace_id);
  }

 private:
  static errs::Result<std::string> Chosen(const Metadata& md, const char* key) {
    std::string given = FirstValue(md, key);
    if (md.find(key) != md.end()) return given;
    auto id = lib::uuid::NewV4();
    if (!id.ok()) return errs::Errorf("make %s: %w", key, id.error());
    return *id;
  }

  static std::string FromReply(const Call& call, const char* key) {
    std::string value = FirstValue(call.headers, key);
    return value.empty() ? FirstValue(call.trailers, key) : value;
  }
};

}  // namespace

std::shared_ptr<Middleware> IdempotencyMiddleware() { return std::make_shared<Idempotency>(); }
std::shared_ptr<Middleware> RequestIdMiddleware() { return std::make_shared<RequestId>(); }

}  // namespace tq::sdk
