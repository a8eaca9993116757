// The pool of connections: one per Endpoint object for the whole run.
#pragma once

#include <map>
#include <memory>
#include <shared_mutex>
#include <vector>

#include "lib/errors/result.h"
#include "sdk/connection.h"
#include "sdk/endpoints.h"

namespace tq::sdk {

class ConnPool {
 public:
  // `dial_options` come before each endpoint's own options.
  explicit ConnPool(std::vector<DialOption> dial_options);

  // The connection of `endpoint` (keyed by the object, not its address),
  // made on first use. Fails with the context's status error when `ctx` has
  // ended, and with "client connection context closed" after Shutdown.
  lib::errors::Result<std::shared_ptr<Connection>> GetConn(
      const Context& ctx, const std::shared_ptr<const Endpoint>& endpoint);

  // Closes every connection; later GetConn calls fail. A second call does nothing.
  lib::errors::Error Shutdown();

  // Connections held (none after Shutdown).
  size_t size() const;

 private:
  struct Entry {
    std::shared_ptr<const Endpoint> endpoint;  // keeps the key alive
    std::shared_ptr<Connection> conn;
  };

  std::vector<DialOption> dial_options_;
  mutable std::shared_mutex mu_;
  std::map<const Endpoint*, Entry> conns_;
  bool closed_ = false;
};

// "client connection context closed".
lib::errors::Error ErrPoolClosed();

}  // namespace tq::sdk
