// Instance-metadata look-ups: a fast TCP probe of a metadata service, and the once-only
// resolution of the run's folder and cloud ids (by folder name through the platform, else from
// the metadata service of the machine the run is on).
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>

#include "config/v2_spec.h"
#include "lib/clock/clock.h"
#include "lib/errors/result.h"
#include "lib/log/logger.h"
#include "sdk/context.h"

namespace tq::deps {

class MetadataChecker {
 public:
  explicit MetadataChecker(std::chrono::milliseconds timeout = std::chrono::milliseconds(50))
      : timeout_(timeout) {}
  // None when a TCP connection to `addr` ("host:port", "[v6]:port") opens within the timeout;
  // else "dial metadata %s: %w".
  lib::errors::Error IsMetadataAvailable(const std::string& addr) const;

 private:
  std::chrono::milliseconds timeout_;
};

// A folder name to its id.
using FolderIDByNameResolver =
    std::function<lib::errors::Result<std::string>(const sdk::Context&, const std::string& name)>;

class OnceMetadataResolver {
 public:
  struct Options {
    config::V2Profile* profile = nullptr;      // read and written; must outlive the resolver
    FolderIDByNameResolver by_name;            // may be empty
    std::shared_ptr<MetadataChecker> checker;  // null: no probe
    lib::log::Logger logger;
    std::function<std::ostream*()> stderr_stream;  // may return null: warnings are dropped
    std::shared_ptr<lib::clock::Clock> clock;      // paces the back-off
    std::string imds_addr;                         // empty: 169.254.169.254:80
    // A uniform random number in [0, 1); empty: the process-wide source.
    std::function<double()> random;
  };
  explicit OnceMetadataResolver(Options options) : o_(std::move(options)) {}

  // Each runs its look-up once per resolver; later calls return the first outcome. A missing
  // id is not an error; only a folder name that does not resolve fails.
  lib::errors::Result<std::string> ResolveFolderID(const sdk::Context& ctx);
  lib::errors::Result<std::string> ResolveRozuzID(const sdk::Context& ctx);

  // The value of `key` from the metadata service; empty when it cannot be reached, answers
  // 404 or fails to connect.
  lib::errors::Result<std::string> FetchFromIMDS(const sdk::Context& ctx, const std::string& key);

 private:
  lib::errors::Result<std::string> DoFolder(const sdk::Context& ctx);
  lib::errors::Result<std::string> DoRozuz(const sdk::Context& ctx);
  std::chrono::nanoseconds Backoff(int attempt);
  std::ostream* Stderr() const { return o_.stderr_stream ? o_.stderr_stream() : nullptr; }

  Options o_;
  std::once_flag folder_once_, rozuz_once_;
  std::string folder_id_, rozuz_id_;
  lib::errors::Error folder_err_, rozuz_err_;
};

// 169.254.169.254:80 unless `addr` is set.
std::string ImdsHost(const std::string& addr);

}  // namespace tq::deps
