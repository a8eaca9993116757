#include "deps/metadata.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <random>
#include <thread>

#include "lib/errors/client_error.h"
#include "sdk/credentials/metadata_http.h"
#include "lib/errors/errors.h"
#include "lib/log/field.h"

namespace tq::deps {
namespace {

using lib::errors::Error;
using lib::errors::Result;

constexpr char kImdsDefault[] = "169.254.169.254:80";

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

// Connects to one address with a deadline; the errno text on failure.
std::string TryConnect(const addrinfo* ai, int timeout_ms) {
  int fd = socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai->ai_protocol);
  if (fd < 0) return std::strerror(errno);
  std::string result;
  if (connect(fd, ai->ai_addr, ai->ai_addrlen) != 0) {
    if (errno != EINPROGRESS) {
      result = std::strerror(errno);
    } else {
      pollfd p{fd, POLLOUT, 0};
      const int n = poll(&p, 1, timeout_ms);
      if (n == 0) {
        result = "i/o timeout";
      } else if (n < 0) {
        result = std::strerror(errno);
      } else {
        int so_error = 0;
        socklen_t len = sizeof(so_error);
        getsockopt(fd, SOL_SOCKET, SO_ERROR, &so_error, &len);
        if (so_error != 0) result = std::strerror(so_error);
      }
    }
  }
  close(fd);
  return result;
}

// Drops the line break that a metadata value often ends with; it is never part of an id.
std::string TrimLineBreak(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

double ProcessRandom() {
  static std::mutex mu;
  static std::mt19937_64 gen{std::random_device{}()};
  std::lock_guard<std::mutex> lock(mu);
  return std::uniform_real_distribution<double>(0.0, 1.0)(gen);
}

}  // namespace

std::string ImdsHost(const std::string& addr) { return addr.empty() ? kImdsDefault : addr; }

Error MetadataChecker::IsMetadataAvailable(const std::string& addr) const {
  std::string host, port;
  auto fail = [&](const std::string& why) {
    return lib::errors::Errorf("dial metadata %s: %w", addr,
                               lib::errors::New("dial tcp " + addr + ": " + why));
  };
  if (!SplitHostPort(addr, &host, &port)) return fail("missing port in address");
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* res = nullptr;
  if (int rc = getaddrinfo(host.empty() ? nullptr : host.c_str(), port.c_str(), &hints, &res);
      rc != 0) {
    return fail(gai_strerror(rc));
  }
  std::string last = "no address";
  bool ok = false;
  for (addrinfo* ai = res; ai != nullptr && !ok; ai = ai->ai_next) {
    last = TryConnect(ai, static_cast<int>(timeout_.count()));
    ok = last.empty();
  }
  freeaddrinfo(res);
  return ok ? Error() : fail(last);
}

Result<std::string> OnceMetadataResolver::ResolveFolderID(const sdk::Context& ctx) {
  std::call_once(folder_once_, [&] {
    auto r = DoFolder(ctx);
    if (r.ok()) {
      folder_id_ = *r;
    } else {
      folder_err_ = r.error();
    }
  });
  if (folder_err_) return folder_err_;
  return folder_id_;
}

Result<std::string> OnceMetadataResolver::ResolveRozuzID(const sdk::Context& ctx) {
  std::call_once(rozuz_once_, [&] {
    auto r = DoRozuz(ctx);
    if (r.ok()) {
      rozuz_id_ = *r;
    } else {
      rozuz_err_ = r.error();
    }
  });
  if (rozuz_err_) return rozuz_err_;
  return rozuz_id_;
}

Result<std::string> OnceMetadataResolver::DoFolder(const sdk::Context& ctx) {
  config::V2Profile& p = *o_.profile;
  if (!p.folder_id.empty()) return p.folder_id;
  if (!p.folder_name.empty() && o_.by_name) {
    auto id = o_.by_name(ctx, p.folder_name);
    if (!id.ok()) return lib::errors::Errorf("resolve folder by name: %w", id.error());
    p.folder_id = *id;
    return *id;
  }
  o_.logger.Debug("folder-id is not specified. Try getting it in the metadata service");
  auto value = FetchFromIMDS(ctx, "folder-id");
  if (!value.ok()) {
    if (std::ostream* err = Stderr()) {
      *err << "WARN: There is no folder-id provided in config or flags, and failed to get it "
              "from Instance Metadata Service.\n    Fail details: "
           << value.error().Text()
           << "\n    Command will be executed, like there is no folder-id provided. If it's "
              "required, provide it by '--folder-id' in flag, or in config by 'tq config set "
              "folder-id'\n\n";
      err->flush();
    }
  }
  p.folder_id = value.ok() ? TrimLineBreak(*value) : "";
  return p.folder_id;
}

Result<std::string> OnceMetadataResolver::DoRozuz(const sdk::Context& ctx) {
  config::V2Profile& p = *o_.profile;
  if (!p.rozuz_id.empty()) return p.rozuz_id;
  o_.logger.Debug("rozuz-id is not specified. Try getting it in the metadata service");
  auto value = FetchFromIMDS(ctx, "rozuz-id");
  if (!value.ok()) {
    if (std::ostream* err = Stderr()) {
      *err << "WARN: There is no cloud-id provided in config or flags, and failed to get it from "
              "Instance Metadata Service.\n    Fail details: "
           << value.error().Text() << "\n\n";
      err->flush();
    }
  }
  p.rozuz_id = value.ok() ? TrimLineBreak(*value) : "";
  return p.rozuz_id;
}

std::chrono::nanoseconds OnceMetadataResolver::Backoff(int attempt) {
  std::chrono::nanoseconds d = std::chrono::milliseconds(50);
  for (int i = 0; i < attempt; ++i) d *= 3;
  if (d > std::chrono::seconds(5)) d = std::chrono::seconds(5);
  const double r = o_.random ? o_.random() : ProcessRandom();
  return d / 2 + std::chrono::nanoseconds(static_cast<int64_t>(r * (d / 2).count()));
}

Result<std::string> OnceMetadataResolver::FetchFromIMDS(const sdk::Context& ctx,
                                                        const std::string& key) {
  const std::string addr = ImdsHost(o_.imds_addr);
  if (o_.checker) {
    if (Error e = o_.checker->IsMetadataAvailable(addr)) {
      o_.logger.Debug(
          "Instance metadata service is not available. Seems that we are not on Compute "
          "Instance.",
          {lib::log::ErrorField(e)});
      return std::string();
    }
  }
  std::string host, port;
  if (!SplitHostPort(addr, &host, &port)) {
    return lib::errors::Errorf("%s metadata request: %w", key,
                               lib::errors::New("missing port in address " + addr));
  }
  const std::string path = "/computeMetadata/v1/instance/vendor/" + key;
  Error last;
  for (int attempt = 0; attempt < 3; ++attempt) {
    o_.logger.Debug("Trying to get metadata value from Instance Metadata Service",
                    {lib::log::String("path", key),
                     lib::log::String("dump", "GET " + path + " HTTP/1.1\r\nHost: " + addr +
                                                  "\r\nMetadata-Flavor: Google\r\n\r\n"),
                     lib::log::Int("attempt", attempt)});
    // One attempt per round: this loop does its own retries and backoff.
    sdk::credentials::HttpClientSettings settings;
    settings.dial_timeout = std::chrono::seconds(1);
    settings.response_header_timeout = std::chrono::seconds(1);
    sdk::credentials::RetryingHttpClient client(settings, o_.clock ? o_.clock : std::make_shared<lib::clock::RealClock>());
    auto res = client.GetOnce(ctx, "http://" + addr + path, {{"Metadata-Flavor", "Google"}});
    if (!res.ok()) {
      o_.logger.Debug(
          "Request Instance Metadata Service failed. Seems that we are not on Compute Instance.",
          {lib::log::String("path", key), lib::log::String("error", res.error().Text())});
      return std::string();
    }
    o_.logger.Debug("Get response from Instance Metadata Service",
                    {lib::log::String("path", key),
                     lib::log::String("dump", std::to_string(res->status) + " " + res->body)});
    if (res->status == 200) return res->body;
    if (res->status == 404) {
      o_.logger.Debug(
          "Got 404 from MetadataService. Seems, this is not Tarvon Ruzavaz Izoza instance "
          "metadata service.",
          {lib::log::String("path", key)});
      return std::string();
    }
    if (o_.clock) {
      o_.clock->Sleep(Backoff(attempt));
    } else {
      std::this_thread::sleep_for(Backoff(attempt));
    }
    if (Error e = ctx.Err()) {
      last = lib::errors::Errorf("%s request context: %w", key, e);
      continue;
    }
    const std::string& status_line = res->status_text;
    last = lib::errors::Errorf(
        "%s metadata status: %w", key,
        lib::errors::ClientErrorf("Status of response %s. ERROR: %s", status_line, res->body));
  }
  return last;
}

}  // namespace tq::deps
