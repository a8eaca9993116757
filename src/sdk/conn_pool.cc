#include "sdk/conn_pool.h"

#include <mutex>

namespace tq::sdk {

namespace errs = lib::errors;

errs::Error ErrPoolClosed() {
  static const errs::Error kErr = errs::New("client connection context closed");
  return kErr;
}

ConnPool::ConnPool(std::vector<DialOption> dial_options) : dial_options_(std::move(dial_options)) {}

errs::Result<std::shared_ptr<Connection>> ConnPool::GetConn(
    const Context& ctx, const std::shared_ptr<const Endpoint>& endpoint) {
  if (auto err = ctx.Err()) return StatusErrorOfContext(err);
  {
    std::shared_lock<std::shared_mutex> lock(mu_);
    if (closed_) return ErrPoolClosed();
    auto it = conns_.find(endpoint.get());
    if (it != conns_.end()) return it->second.conn;
  }
  // Channels connect lazily, so making one is cheap and needs no lock.
  std::vector<DialOption> options = dial_options_;
  options.insert(options.end(), endpoint->dial_options.begin(), endpoint->dial_options.end());
  auto conn = Connection::Dial(endpoint->addr, ApplyDialOptions(options));

  std::unique_lock<std::shared_mutex> lock(mu_);
  if (closed_) {
    conn->Close();
    return ErrPoolClosed();
  }
  // A concurrent first dial may have stored one meanwhile: keep that one, so
  // every caller shares a single connection and none leaks.
  auto [it, inserted] = conns_.try_emplace(endpoint.get(), Entry{endpoint, conn});
  return it->second.conn;
}

errs::Error ConnPool::Shutdown() {
  std::map<const Endpoint*, Entry> closing;
  {
    std::unique_lock<std::shared_mutex> lock(mu_);
    if (closed_) return {};
    closed_ = true;
    closing.swap(conns_);
  }
  // Closing cannot fail: a channel ends its connection when its last holder
  // lets go, and a closed connection refuses further calls.
  for (auto& [key, entry] : closing) entry.conn->Close();
  return {};
}

size_t ConnPool::size() const {
  std::shared_lock<std::shared_mutex> lock(mu_);
  return conns_.size();
}

}  // namespace tq::sdk
