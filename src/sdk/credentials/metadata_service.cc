#include "sdk/credentials/metadata_service.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>

#include "lib/errors/os_errors.h"
#include "lib/gofmt/time_format.h"

namespace tq::sdk::credentials {
namespace {

using lib::errors::Errorf;
using lib::errors::New;
using namespace std::chrono_literals;

constexpr auto kRefreshPeriod = 50s;
constexpr auto kRefreshTimeout = 10s;
constexpr auto kRecentRefresh = 60s;
constexpr auto kReportedExpiryCap = 60s;
// A cached token is handed out only while it has more than this left, so
// that it cannot expire on its way to the server.
constexpr auto kExpiryMargin = 5s;

std::string TimeText(const Time& t) {
  return lib::gofmt::FormatTime(lib::gofmt::InUtc(t.Wall()), lib::gofmt::kRfc3339Nano);
}

// Splits "host:port" and "[v6]:port".
bool SplitHostPort(const std::string& addr, std::string* host, std::string* port) {
  const size_t colon = addr.rfind(':');
  if (colon == std::string::npos) return false;
  *host = addr.substr(0, colon);
  *port = addr.substr(colon + 1);
  if (host->size() >= 2 && host->front() == '[' && host->back() == ']') {
    *host = host->substr(1, host->size() - 2);
  }
  return true;
}

// Opens and closes a TCP connection to `addr` within `timeout` (and the
// context); the error says why it could not.
Error DialTCP(const std::string& addr, std::chrono::milliseconds timeout, const Context& ctx) {
  std::string host, port;
  if (!SplitHostPort(addr, &host, &port)) {
    return Errorf("dial tcp %s: address %s: missing port in address", addr, addr);
  }
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (int rc = getaddrinfo(host.c_str(), port.c_str(), &hints, &found); rc != 0) {
    return Errorf("dial tcp: lookup %s: %s", host, gai_strerror(rc));
  }
  std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> guard(found, freeaddrinfo);
  auto deadline = std::chrono::steady_clock::now() + timeout;
  Error last = New("dial tcp " + addr + ": no address");
  for (addrinfo* ai = found; ai != nullptr; ai = ai->ai_next) {
    const int fd =
        socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai->ai_protocol);
    if (fd < 0) {
      last = Errorf("dial tcp %s: socket: %w", addr, lib::errors::NewErrnoError(errno));
      continue;
    }
    int err = 0;
    if (connect(fd, ai->ai_addr, ai->ai_addrlen) != 0) {
      err = errno;
      while (err == EINPROGRESS) {
        if (Error ctx_err = ctx.Err()) {
          close(fd);
          return Errorf("dial tcp %s: %w", addr, ctx_err);
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
          err = ETIMEDOUT;
          break;
        }
        pollfd p{fd, POLLOUT, 0};
        // Short slices so that a cancellation is seen soon.
        const int n = poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 100)));
        if (n > 0) {
          socklen_t len = sizeof err;
          getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
        } else if (n < 0 && errno != EINTR) {
          err = errno;
        }
      }
    }
    close(fd);
    if (err == 0) return {};
    if (err == ETIMEDOUT) return Errorf("dial tcp %s: i/o timeout", addr);
    last = Errorf("dial tcp %s: connect: %w", addr, lib::errors::NewErrnoError(err));
  }
  return last;
}

struct Registry {
  std::mutex mu;
  std::map<std::string, std::shared_ptr<MetadataServiceCredentialProvider>> providers;
  ~Registry() { Shutdown(); }
  void Shutdown() {
    std::vector<std::shared_ptr<MetadataServiceCredentialProvider>> all;
    {
      std::lock_guard<std::mutex> lock(mu);
      for (auto& [addr, provider] : providers) all.push_back(provider);
    }
    for (auto& provider : all) provider->Stop();
  }
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

}  // namespace

std::string GetMetadataServiceAddr() {
  const char* env = std::getenv("TQ_METADATA_ADDR");
  if (env != nullptr && *env != '\0') return env;
  return "169.254.169.254:80";
}

MetadataServiceCredentialProvider::MetadataServiceCredentialProvider(std::string addr,
                                                                     Options options)
    : metadata_service_addr_(std::move(addr)),
      clock_(options.clock ? options.clock : std::make_shared<lib::clock::RealClock>()),
      client_(options.http, clock_),
      dial_timeout_(options.http.dial_timeout),
      logger_(options.logger ? options.logger : DiscardLogger()) {}

std::shared_ptr<MetadataServiceCredentialProvider> MetadataServiceCredentialProvider::Create(
    std::string addr, Options options) {
  std::shared_ptr<MetadataServiceCredentialProvider> provider(
      new MetadataServiceCredentialProvider(std::move(addr), std::move(options)));
  provider->refresh_ticker_ = provider->clock_->NewTicker(kRefreshPeriod);
  MetadataServiceCredentialProvider* self = provider.get();
  provider->refresh_task_ = std::jthread([self](std::stop_token stop) { self->RefreshLoop(stop); });
  return provider;
}

MetadataServiceCredentialProvider::~MetadataServiceCredentialProvider() { Stop(); }

void MetadataServiceCredentialProvider::Stop() {
  std::lock_guard<std::mutex> lock(stop_mutex_);
  if (!refresh_task_.joinable()) return;
  refresh_task_.request_stop();
  refresh_task_.join();
}

void MetadataServiceCredentialProvider::InjectLogger(std::shared_ptr<Logger> logger) {
  logger_.store(logger ? std::move(logger) : DiscardLogger());
}

void MetadataServiceCredentialProvider::Log(LogLevel level, std::string_view message,
                                            std::vector<LogField> fields) {
  std::shared_ptr<Logger> log = logger();
  if (log->Enabled(level)) log->Log(level, message, std::move(fields));
}

std::string MetadataServiceCredentialProvider::TokenURL() const {
  return "http://" + metadata_service_addr_ +
         "/computeMetadata/v1/instance/service-accounts/default/token";
}

void MetadataServiceCredentialProvider::RefreshLoop(std::stop_token stop) {
  while (refresh_ticker_->C().Receive(stop)) {
    Log(LogLevel::kDebug, "Starting token refresh");
    // A fresh context of its own; stopping the task also ends a fetch in flight.
    auto [ctx, cancel] = Context::Background().WithTimeout(kRefreshTimeout);
    std::stop_callback on_stop(stop, cancel);
    if (Error err = RefreshToken(ctx)) {
      Log(LogLevel::kError, "Failed to refresh token", {{"error", err.Text()}});
    }
  }
  Log(LogLevel::kInfo, "Token refresh loop stopped");
  refresh_ticker_->Stop();
}

Result<CredentialsToken> MetadataServiceCredentialProvider::GetValidCachedToken() {
  std::shared_lock<std::shared_mutex> lock(current_token_mutex_);
  if (current_token_.empty() || current_token_real_expiration_.IsZero()) {
    Log(LogLevel::kDebug, "No cached token available");
    return New("current token is unavailable");
  }
  if (current_token_real_expiration_.After(clock_->Now().Add(kExpiryMargin))) {
    return CredentialsToken{current_token_, current_token_real_expiration_};
  }
  Log(LogLevel::kDebug, "Cached token is expired",
      {{"expiresAt", TimeText(current_token_real_expiration_)}});
  return New("current token is expired");
}

bool MetadataServiceCredentialProvider::RecentlyRefreshedAndValid() {
  return clock_->Since(last_refresh_time_) < kRecentRefresh && GetValidCachedToken().ok();
}

Error MetadataServiceCredentialProvider::RefreshToken(const Context& ctx) {
  std::lock_guard<std::mutex> lock(refresh_mutex_);
  if (!last_refresh_time_.IsZero() && RecentlyRefreshedAndValid()) {
    Log(LogLevel::kDebug, "Token is still valid, skipping refresh");
    return {};
  }
  Log(LogLevel::kDebug, "Getting new IAM token");
  Result<CredentialsToken> token = FetchToken(ctx);
  if (!token.ok()) {
    return Errorf(
        "failed to get compute instance service account token from instance metadata service: "
        "GET %s: %w",
        TokenURL(), token.error());
  }
  const Time now = clock_->Now();
  {
    std::unique_lock<std::shared_mutex> write(current_token_mutex_);
    current_token_ = token->token;
    current_token_real_expiration_ = token->expires_at;
    last_refresh_time_ = now;
  }
  Log(LogLevel::kInfo, "Token refreshed successfully",
      {{"expiresAt", TimeText(token->expires_at)}, {"refreshedAt", TimeText(now)}});
  return {};
}

Result<CredentialsToken> MetadataServiceCredentialProvider::FetchToken(const Context& ctx) {
  const std::string url = TokenURL();
  const std::vector<Header> headers = {{"Metadata-Flavor", "Google"}};
  Log(LogLevel::kDebug, "Requesting instance SA token",
      {{"request", "GET " + url + " HTTP/1.1\nMetadata-Flavor: Google\n"}});
  Result<HttpResponse> response = client_.Get(ctx, url, headers);
  if (!response.ok()) {
    Log(LogLevel::kError, "Metadata service call failed", {{"error", response.error().Text()}});
    // The cause stays in the text: without it the user cannot tell a
    // missing service from a failing one.
    return Errorf(
        "compute instance metadata service call failed.\nAre you inside compute instance?\n"
        "Details: %w",
        response.error());
  }
  Log(LogLevel::kDebug, "Received metadata service response", {{"response", response->Head()}});
  if (response->status == 404) {
    Log(LogLevel::kError, "Service account not found");
    return Errorf(
        "%s.\nIs this compute instance running using Service Account? That is, "
        "Instance.service_account_id should not be empty.",
        response->status_text);
  }
  if (response->status != 200) {
    Log(LogLevel::kError, "Failed to get SA token",
        {{"status", response->status_text}, {"body", response->body}});
    return New(response->status_text);
  }
  std::string access_token, token_type;
  int64_t expires_in = 0;
  try {
    const nlohmann::json doc = nlohmann::json::parse(response->body);
    if (!doc.is_object())
      throw nlohmann::json::type_error::create(302, "token document is not an object", nullptr);
    if (auto it = doc.find("access_token"); it != doc.end() && !it->is_null()) {
      access_token = it->get<std::string>();
    }
    if (auto it = doc.find("expires_in"); it != doc.end() && !it->is_null()) {
      if (!it->is_number_integer()) {
        throw nlohmann::json::type_error::create(302, "expires_in is not an integer", nullptr);
      }
      expires_in = it->get<int64_t>();
    }
    if (auto it = doc.find("token_type"); it != doc.end() && !it->is_null()) {
      token_type = it->get<std::string>();
    }
  } catch (const nlohmann::json::exception& e) {
    Error err = New(e.what());
    Log(LogLevel::kError, "Failed to unmarshal token response", {{"error", err.Text()}});
    return Errorf("body unmarshal failed: %w", err);
  }
  const Time expires_at = clock_->Now().Add(std::chrono::seconds(expires_in));
  Log(LogLevel::kDebug, "Successfully parsed token response",
      {{"expiresAt", TimeText(expires_at)}, {"tokenType", token_type}});
  return CredentialsToken{std::move(access_token), expires_at};
}

Time MetadataServiceCredentialProvider::GetCappedExpiresAt(Time expires_at) {
  const Time now = clock_->Now();
  if (expires_at.After(now.Add(kReportedExpiryCap))) return now.Add(kReportedExpiryCap);
  return now;
}

Result<CredentialsToken> MetadataServiceCredentialProvider::IAMToken(const Context& ctx) {
  if (GetValidCachedToken().ok()) {
    Log(LogLevel::kDebug, "Using cached token");
  } else {
    Log(LogLevel::kDebug, "Cached token invalid or expired, refreshing token");
    if (Error err = RefreshToken(ctx)) {
      Log(LogLevel::kError, "Failed to refresh token", {{"error", err.Text()}});
      return err;
    }
  }
  std::shared_lock<std::shared_mutex> lock(current_token_mutex_);
  const Time expires_at = GetCappedExpiresAt(current_token_real_expiration_);
  Log(LogLevel::kDebug, "Creating token response", {{"expiresAt", TimeText(expires_at)}});
  return CredentialsToken{current_token_, expires_at};
}

bool MetadataServiceCredentialProvider::Available(const Context& ctx) {
  if (GetValidCachedToken().ok()) {
    Log(LogLevel::kDebug, "Cached token is available and valid");
    return true;
  }
  Log(LogLevel::kDebug, "Checking metadata service availability");
  if (Error err = DialTCP(metadata_service_addr_, dial_timeout_, ctx)) {
    Log(LogLevel::kDebug, "Failed to connect to metadata service", {{"error", err.Text()}});
    return false;
  }
  return !RefreshToken(ctx);
}

std::shared_ptr<MetadataServiceCredentialProvider> NewMetadataServiceCredentialProvider(
    const std::string& addr) {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> lock(registry.mu);
  auto& slot = registry.providers[addr];
  if (!slot) slot = MetadataServiceCredentialProvider::Create(addr, {});
  return slot;
}

std::shared_ptr<MetadataServiceCredentialProvider> MetadataService() {
  return NewMetadataServiceCredentialProvider(GetMetadataServiceAddr());
}

std::shared_ptr<MetadataServiceCredentialProvider> UnderlayMetadataService() {
  return NewMetadataServiceCredentialProvider("localhost:6770");
}

void ShutdownMetadataServiceProviders() { TheRegistry().Shutdown(); }

}  // namespace tq::sdk::credentials
