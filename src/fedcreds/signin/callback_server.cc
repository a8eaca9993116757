#include "fedcreds/signin/callback_server.h"

#include <httplib.h>

#include "fedcreds/http/form.h"
#include "lib/errors/errors.h"
#include "lib/gofmt/sprintf.h"

namespace tq::fedcreds::signin {

namespace errors = lib::errors;
namespace log = lib::log;
using namespace std::chrono_literals;

namespace {

std::string HostPort(const std::string& host, int port) {
  if (host.find(':') != std::string::npos) return "[" + host + "]:" + std::to_string(port);
  return host + ":" + std::to_string(port);
}

// The error-list form of several failures.
errors::Error ListOf(const std::vector<std::string>& failures) {
  std::string text = std::to_string(failures.size()) + " errors occurred:\n\t";
  for (size_t i = 0; i < failures.size(); ++i) {
    if (i > 0) text += "\n\t";
    text += "* " + failures[i];
  }
  return errors::New(text + "\n\n");
}

}  // namespace

errors::Result<std::unique_ptr<CallbackServer>> CallbackServer::Serve(
    const log::Logger& logger, const std::string& auth_server_url, const std::string& state,
    const std::vector<std::string>& hosts) {
  std::unique_ptr<CallbackServer> s(new CallbackServer());
  s->logger_ = logger;
  s->auth_server_url_ = auth_server_url;
  s->state_ = state;
  std::vector<std::string> failures;
  for (const auto& host : hosts) {
    auto srv = std::make_unique<httplib::Server>();
    // One request per connection, so shutting down never waits on an idle
    // keep-alive socket of the browser.
    srv->set_keep_alive_max_count(1);
    int port = srv->bind_to_any_port(host);
    if (port < 0) {
      failures.push_back("listen tcp " + HostPort(host, 0) +
                         ": bind: cannot assign requested address");
      continue;
    }
    s->srv_ = std::move(srv);
    s->addr_ = HostPort(host, port);
    break;
  }
  if (!s->srv_) {
    auto err = failures.size() == 1 ? errors::New(failures[0]) : ListOf(failures);
    logger.Error("failed to get listener", {log::ErrorField(err)});
    return err;
  }
  CallbackServer* self = s.get();
  s->srv_->set_pre_routing_handler([self](const httplib::Request& req, httplib::Response& res) {
    // Our own parse of the query: the library's drops repeated pairs, and a
    // repeated state must be refused.
    size_t q = req.target.find('?');
    http::Values query = http::ParseQuery(q == std::string::npos ? "" : req.target.substr(q + 1));
    const std::vector<std::string>* states = query.count("state") ? &query["state"] : nullptr;
    const std::vector<std::string>* codes = query.count("code") ? &query["code"] : nullptr;
    self->Handle(req.target, states != nullptr && states->size() == 1,
                 states != nullptr ? &states->front() : nullptr,
                 codes != nullptr ? &codes->front() : nullptr);
    if (!self->auth_server_url_.empty()) res.set_redirect(self->auth_server_url_, 303);
    return httplib::Server::HandlerResponse::Handled;
  });
  s->thread_ = std::thread([self] { self->srv_->listen_after_bind(); });
  // A stop before the accept loop runs would be lost: wait for it.
  while (!s->srv_->is_running()) std::this_thread::sleep_for(1ms);
  return s;
}

void CallbackServer::Handle(const std::string& target, bool state_once, const std::string* state,
                            const std::string* code) {
  std::lock_guard lock(mux_);
  if (code_) {
    logger_.Debug("token server handler is called twice");
    return;
  }
  logger_.Debug("token server handler called");
  GetCodeResult result;
  if (!state_once) {
    logger_.Error(lib::gofmt::Sprintf("failed to fetch state from http request: %s", target));
    result.err = errors::New("failed to fetch state from http request");
  } else if (*state != state_) {
    logger_.Error(lib::gofmt::Sprintf("invalid state from http request: %s", target));
    result.err = errors::New("invalid state from http request");
  } else if (code == nullptr) {
    logger_.Error(lib::gofmt::Sprintf("failed to fetch code from http request: %s", target));
    result.err = errors::New("failed to fetch code from http request");
  } else {
    result.code = *code;
  }
  code_ = result;
  {
    std::lock_guard served(served_mu_);
    served_ = true;
  }
  served_cv_.notify_all();
}

errors::Error CallbackServer::WaitServed(const base::Context& ctx) {
  while (true) {
    {
      std::unique_lock lock(served_mu_);
      if (served_cv_.wait_for(lock, 50ms, [&] { return served_; })) return nullptr;
    }
    if (auto err = ctx.Err()) return err;
  }
}

errors::Error CallbackServer::Shutdown(const base::Context& ctx) {
  if (srv_) srv_->stop();
  if (thread_.joinable()) thread_.join();
  if (auto err = ctx.Err()) {
    logger_.Error("context is done", {log::ErrorField(err)});
    return err;
  }
  return nullptr;
}

CallbackServer::~CallbackServer() {
  if (srv_) srv_->stop();
  if (thread_.joinable()) thread_.join();
}

}  // namespace tq::fedcreds::signin
