#include "lib/log/grpc_log.h"

#include <google/protobuf/stubs/logging.h>
#include <grpc/support/log.h>

#include <mutex>
#include <shared_mutex>

namespace tq::lib::log {
namespace {

struct LibraryLoggers {
  Logger checker;   // answers the verbosity query
  Logger grpc;      // gRPC's entries
  Logger protobuf;  // protobuf's entries
};

struct Adapter {
  std::shared_mutex mu;
  LibraryLoggers wrapped;
  const void* owner = nullptr;
  Logger global;
};

Adapter& TheAdapter() {
  static auto* adapter = new Adapter();  // never destroyed, see the header
  return *adapter;
}

Level GprLevel(gpr_log_severity severity) {
  switch (severity) {
    case GPR_LOG_SEVERITY_DEBUG:
    case GPR_LOG_SEVERITY_INFO:
      return Level::kDebug;
    case GPR_LOG_SEVERITY_ERROR:
      return Level::kError;
  }
  return Level::kError;
}

void OnGprLog(gpr_log_func_args* args) {
  Adapter& a = TheAdapter();
  std::shared_lock lock(a.mu);
  a.wrapped.grpc.LogAt(GprLevel(args->severity), args->message != nullptr ? args->message : "", {},
                       args->file, args->line);
}

Level ProtobufLevel(google::protobuf::LogLevel level) {
  switch (level) {
    case google::protobuf::LOGLEVEL_INFO:
      return Level::kDebug;
    case google::protobuf::LOGLEVEL_WARNING:
      return Level::kWarn;
    case google::protobuf::LOGLEVEL_ERROR:
      return Level::kError;
    case google::protobuf::LOGLEVEL_FATAL:
      return Level::kFatal;
  }
  return Level::kError;
}

void OnProtobufLog(google::protobuf::LogLevel level, const char* filename, int line,
                   const std::string& message) {
  Adapter& a = TheAdapter();
  std::shared_lock lock(a.mu);
  a.wrapped.protobuf.LogAt(ProtobufLevel(level), message, {}, filename, line);
}

void Install() {
  static std::once_flag once;
  std::call_once(once, [] {
    gpr_set_log_verbosity(GPR_LOG_SEVERITY_ERROR);
    gpr_set_log_function(OnGprLog);
    google::protobuf::SetLogHandler(OnProtobufLog);
  });
}

}  // namespace

void RedirectGRPCLog(const Logger& logger, const void* owner) {
  Install();
  const Logger grpc = logger.WithStackLevel(Level::kFatal).Named("grpc");
  LibraryLoggers next{grpc, grpc, logger.Named("protobuf")};
  const bool verbose = grpc.Enabled(Level::kDebug);
  Adapter& a = TheAdapter();
  {
    std::unique_lock lock(a.mu);
    std::swap(a.wrapped, next);
    a.owner = owner;
    // gRPC drops messages below this severity before calling us; let through
    // exactly what the logger may write.
    gpr_set_log_verbosity(verbose ? GPR_LOG_SEVERITY_DEBUG : GPR_LOG_SEVERITY_ERROR);
  }
  // `next` (the previous loggers) is released here, outside the lock.
}

void DiscardGRPCLog() { RedirectGRPCLog(Logger()); }

void ReleaseGRPCLog(const void* owner) {
  if (owner == nullptr) return;
  LibraryLoggers released;
  Adapter& a = TheAdapter();
  std::unique_lock lock(a.mu);
  if (a.owner != owner) return;
  std::swap(a.wrapped, released);
  a.owner = nullptr;
  gpr_set_log_verbosity(GPR_LOG_SEVERITY_ERROR);
}

bool GRPCLogVerbose(int /*level*/) {
  Adapter& a = TheAdapter();
  std::shared_lock lock(a.mu);
  return a.wrapped.checker.Enabled(Level::kDebug);
}

void ReplaceGlobals(const Logger& logger) {
  {
    Adapter& a = TheAdapter();
    std::unique_lock lock(a.mu);
    a.global = logger;
  }
  RedirectGRPCLog(logger);
}

Logger Global() {
  Adapter& a = TheAdapter();
  std::shared_lock lock(a.mu);
  return a.global;
}

}  // namespace tq::lib::log
