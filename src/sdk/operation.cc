#include "sdk/operation.h"

#include "lib/errors/status_error.h"
#include "lib/gofmt/strconv.h"
#include "schema/options.h"
#include "sdk/any.h"
#include "sdk/operation_client.h"

namespace tq::sdk::operation {

namespace errs = lib::errors;
namespace pb = google::protobuf;

namespace {

constexpr char kPollIntervalHeader[] = "x-operation-poll-interval";
constexpr int kNotFoundTolerance = 3;

std::string NameOf(const pb::Descriptor* type) { return type ? type->full_name() : ""; }

}  // namespace

PollIntervalFunc DefaultInterval() {
  return [](int) { return std::chrono::seconds(1); };
}

PollFunc ServicePoll(std::shared_ptr<const Connector> connector) {
  auto client = std::make_shared<OperationClient>(std::move(connector));
  return [client](const Context& ctx, const std::string& id,
                  const CallOptions& options) -> errs::Result<OperationProto> {
    tarvon::rozuz::operation::GetOperationRequest request;
    request.set_operation_id(id);
    return client->Get(ctx, request, options);
  };
}

errs::Error OperationError(const OperationProto& proto) {
  if (!proto.has_error() || proto.error().code() == 0) return {};
  // A copy: the error does not share the operation's message.
  return errs::NewStatusError(errs::StatusInfo{static_cast<errs::StatusCode>(proto.error().code()),
                                               proto.error().message(),
                                               proto.error().SerializeAsString()});
}

errs::Result<std::shared_ptr<pb::Message>> OperationResponse(const OperationProto& proto) {
  if (!proto.has_response()) return std::shared_ptr<pb::Message>();
  return UnpackAny(proto.response());
}

errs::Result<OperationProto> PollUntilDone(const Context& ctx, const std::string& id,
                                           const PollFunc& poll, const PollIntervalFunc& interval,
                                           const CallOptions& options) {
  Metadata headers;
  CallOptions with_headers = options;
  with_headers.headers = &headers;
  int not_found = 0;
  for (int attempt = 0;; ++attempt) {
    headers.clear();
    auto polled = poll(ctx, id, with_headers);
    if (options.headers) *options.headers = headers;
    if (!polled.ok()) {
      auto status = errs::FindStatus(polled.error());
      if (!status || status->code != errs::StatusCode::kNotFound ||
          not_found >= kNotFoundTolerance) {
        return errs::Errorf("operation (id=%s) poll fail: %w", id, polled.error());
      }
      ++not_found;
    } else if (polled->done()) {
      return std::move(*polled);
    }

    std::chrono::nanoseconds pause = interval(attempt);
    auto header = headers.find(kPollIntervalHeader);
    if (header != headers.end()) {
      auto seconds = lib::gofmt::Atoi(header->second);
      if (seconds.ok()) pause = std::chrono::seconds(seconds.value);
    }
    if (pause > std::chrono::nanoseconds::zero()) {
      if (auto err = ctx.Sleep(pause)) {
        return errs::Errorf("operation (id=%s) wait context done: %w", id, err);
      }
    }
  }
}

errs::Result<Operation> Operation::New(OperationProto proto,
                                       std::shared_ptr<const Concretization> concretization) {
  Operation op;
  if (proto.has_metadata()) {
    auto metadata = UnpackAny(proto.metadata());
    if (!metadata.ok()) return metadata.error();
    std::string expected = NameOf(concretization->metadata_type);
    std::string got = (*metadata)->GetDescriptor()->full_name();
    if (got != expected) {
      return errs::Errorf("expected operation metadata to be '%s', but got '%s'", expected, got);
    }
    op.metadata_ = *metadata;
  }
  if (proto.done()) {
    auto response = OperationResponse(proto);
    if (!response.ok()) return response.error();
    const pb::Descriptor* want = concretization->response_type;
    if (want && want->full_name() == "google.protobuf.Empty") {
      op.response_.reset(schema::NewMessage(want->full_name()).release());
    } else if (!OperationError(proto) &&
               (!*response || (*response)->GetDescriptor()->full_name() != NameOf(want))) {
      op.response_error_ =
          errs::Errorf("expected operation response to be '%s', but got '%s'", NameOf(want),
                       *response ? (*response)->GetDescriptor()->full_name() : std::string());
    } else {
      op.response_ = *response;
    }
  }
  op.proto_ = std::move(proto);
  op.concretization_ = std::move(concretization);
  return op;
}

std::chrono::system_clock::time_point Operation::CreatedAt() const {
  const auto& ts = proto_.created_at();
  return std::chrono::system_clock::time_point(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(
          std::chrono::seconds(ts.seconds()) + std::chrono::nanoseconds(ts.nanos())));
}

std::string Operation::ResourceID() const {
  if (!concretization_->resource_id) {
    errs::Panic("this operation's metadata does not have a resource id");
  }
  return metadata_ ? concretization_->resource_id(*metadata_) : std::string();
}

errs::Error Operation::PollOnce(const Context& ctx, const CallOptions& options) {
  auto polled = concretization_->poll(ctx, ID(), options);
  if (!polled.ok()) return polled.error();
  auto op = New(std::move(*polled), concretization_);
  if (!op.ok()) return op.error();
  *this = std::move(*op);
  return {};
}

errs::Result<std::shared_ptr<pb::Message>> Operation::Wait(const Context& ctx,
                                                           const CallOptions& options) {
  return WaitInterval(ctx, DefaultInterval(), options);
}

errs::Result<std::shared_ptr<pb::Message>> Operation::WaitInterval(const Context& ctx,
                                                                   const PollIntervalFunc& interval,
                                                                   const CallOptions& options) {
  if (!Done()) {
    auto finished = PollUntilDone(ctx, ID(), concretization_->poll, interval, options);
    if (!finished.ok()) return finished.error();
    if (auto err = OperationError(*finished)) {
      return errs::Errorf("operation (id=%s) failed: %w", ID(), err);
    }
    auto op = New(std::move(*finished), concretization_);
    if (!op.ok()) return op.error();
    *this = std::move(*op);
  } else if (!response_error_) {
    if (auto err = OperationError(proto_)) {
      return errs::Errorf("operation (id=%s) failed: %w", ID(), err);
    }
  }
  if (response_error_) return response_error_;
  return response_;
}

errs::Error Operation::Err() const {
  if (response_error_) return response_error_;
  return OperationError(proto_);
}

std::shared_ptr<pb::Message> Operation::Response() const {
  if (!Done()) errs::Panic("getting response from a not completed operation");
  if (response_error_) errs::Panic(response_error_);
  return response_;
}

errs::Result<std::shared_ptr<pb::Message>> Operation::RawResponse() const {
  if (!Done()) errs::Panic("parsing response from a not completed operation");
  return OperationResponse(proto_);
}

std::shared_ptr<const Concretization> ConcretizationOf(std::string_view method, PollFunc poll) {
  auto dot = method.rfind('.');
  if (dot == std::string_view::npos) return nullptr;
  const pb::ServiceDescriptor* service =
      schema::Pool()->FindServiceByName(std::string(method.substr(0, dot)));
  if (!service) return nullptr;
  const pb::MethodDescriptor* m = service->FindMethodByName(std::string(method.substr(dot + 1)));
  schema::OperationTypes types;
  if (!m || !schema::GetOperationTypes(m, &types)) return nullptr;
  auto c = std::make_shared<Concretization>();
  c->poll = std::move(poll);
  c->metadata_type = types.metadata;
  c->response_type = types.response;
  return c;
}

}  // namespace tq::sdk::operation
