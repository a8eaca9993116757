// Credentials that take the IAM token of the virtual machine's service
// account from the instance-metadata service, keep it in memory and refresh
// it in the background. One provider serves each address for the process.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <thread>

#include "lib/clock/clock.h"
#include "sdk/credentials/credentials.h"
#include "sdk/credentials/logger.h"
#include "sdk/credentials/metadata_http.h"

namespace tq::sdk::credentials {

// TQ_METADATA_ADDR when set and not empty, else "169.254.169.254:80".
std::string GetMetadataServiceAddr();

class MetadataServiceCredentialProvider final : public NonExchangeableCredentials,
                                                public LogInjector {
 public:
  struct Options {
    std::shared_ptr<lib::clock::Clock> clock;  // null: the system clock
    HttpClientSettings http;
    std::shared_ptr<Logger> logger;  // null: discard
  };

  // A provider outside the process registry, its refresh task started.
  static std::shared_ptr<MetadataServiceCredentialProvider> Create(std::string addr,
                                                                   Options options);
  // Stops the refresh task and waits for it.
  ~MetadataServiceCredentialProvider() override;

  const std::string& Addr() const { return metadata_service_addr_; }
  // True when a token can be had: a valid cached one, or a successful fetch
  // after the address accepted a TCP connection within a second.
  bool Available(const Context& ctx);
  // The cached token while it is more than 5 s from its expiry, else a fresh
  // one. The reported expiry is at most a minute ahead, and now during the
  // token's last minute.
  Result<CredentialsToken> IAMToken(const Context& ctx) override;
  // Null: discard.
  void InjectLogger(std::shared_ptr<Logger> logger) override;
  // Ends the refresh task and waits for it; idempotent.
  void Stop();

  // The token URL of this provider.
  std::string TokenURL() const;
  std::string TypeName() const override { return "*credentials.metadataServiceCredentialProvider"; }

 private:
  MetadataServiceCredentialProvider(std::string addr, Options options);
  void RefreshLoop(std::stop_token stop);
  Result<CredentialsToken> GetValidCachedToken();
  bool RecentlyRefreshedAndValid();
  Error RefreshToken(const Context& ctx);
  Result<CredentialsToken> FetchToken(const Context& ctx);
  Time GetCappedExpiresAt(Time expires_at);
  std::shared_ptr<Logger> logger() const { return logger_.load(); }
  void Log(LogLevel level, std::string_view message, std::vector<LogField> fields = {});

  const std::string metadata_service_addr_;
  const std::shared_ptr<lib::clock::Clock> clock_;
  const RetryingHttpClient client_;
  const std::chrono::milliseconds dial_timeout_;
  std::shared_mutex current_token_mutex_;
  std::string current_token_;
  Time current_token_real_expiration_;
  std::mutex refresh_mutex_;
  Time last_refresh_time_;
  std::unique_ptr<lib::clock::Ticker> refresh_ticker_;
  std::atomic<std::shared_ptr<Logger>> logger_;
  std::mutex stop_mutex_;
  std::jthread refresh_task_;
};

// The provider of `addr` for the whole process, made on first use.
std::shared_ptr<MetadataServiceCredentialProvider> NewMetadataServiceCredentialProvider(
    const std::string& addr);
// The provider of GetMetadataServiceAddr(), and of the underlay service.
std::shared_ptr<MetadataServiceCredentialProvider> MetadataService();
std::shared_ptr<MetadataServiceCredentialProvider> UnderlayMetadataService();
// Stops the refresh tasks of every registered provider and waits for them;
// called once at shutdown, before static objects go away.
void ShutdownMetadataServiceProviders();

}  // namespace tq::sdk::credentials
