#include "fedcreds/signin/callback_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <string_view>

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

// A listening socket on `host` with a port the system picks; -1 when it cannot bind.
int Listen(const std::string& host, int* port) {
  sockaddr_storage storage{};
  socklen_t size = 0;
  auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
  if (inet_pton(AF_INET, host.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    size = sizeof(*v4);
  } else if (inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    size = sizeof(*v6);
  } else {
    return -1;
  }
  int fd = ::socket(storage.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
  if (::bind(fd, reinterpret_cast<sockaddr*>(&storage), size) != 0 || ::listen(fd, 16) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&storage), &size) != 0) {
    ::close(fd);
    return -1;
  }
  *port = ntohs(storage.ss_family == AF_INET ? v4->sin_port : v6->sin6_port);
  return fd;
}

// Reads a request head (up to the blank line) within a few seconds; the request target, or
// nothing when the peer sent no well-formed request line.
std::optional<std::string> ReadRequestTarget(int fd) {
  constexpr size_t kMaxHead = 16 * 1024;
  std::string head;
  char buffer[2048];
  while (head.find("\r\n\r\n") == std::string::npos && head.size() < kMaxHead) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 5000) <= 0) break;
    ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    head.append(buffer, static_cast<size_t>(n));
  }
  size_t line_end = head.find("\r\n");
  if (line_end == std::string::npos) return std::nullopt;
  const std::string line = head.substr(0, line_end);
  size_t first = line.find(' ');
  size_t last = line.rfind(' ');
  if (first == std::string::npos || last == first) return std::nullopt;
  return line.substr(first + 1, last - first - 1);
}

void WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data.remove_prefix(static_cast<size_t>(n));
  }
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
    int port = 0;
    int fd = Listen(host, &port);
    if (fd < 0) {
      failures.push_back("listen tcp " + HostPort(host, 0) +
                         ": bind: cannot assign requested address");
      continue;
    }
    s->listen_fd_ = fd;
    s->addr_ = HostPort(host, port);
    break;
  }
  if (s->listen_fd_ < 0) {
    auto err = failures.size() == 1 ? errors::New(failures[0]) : ListOf(failures);
    logger.Error("failed to get listener", {log::ErrorField(err)});
    return err;
  }
  int wake[2];
  if (::pipe2(wake, O_CLOEXEC) != 0) {
    return errors::New(std::string("callback server: pipe: ") + std::strerror(errno));
  }
  s->wake_read_ = wake[0];
  s->wake_write_ = wake[1];
  CallbackServer* self = s.get();
  s->thread_ = std::thread([self] { self->AcceptLoop(); });
  return s;
}

// One request per connection, answered in turn: the browser sends one redirect, and shutting
// down never waits on an idle keep-alive socket.
void CallbackServer::AcceptLoop() {
  while (true) {
    pollfd fds[2] = {{listen_fd_, POLLIN, 0}, {wake_read_, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents != 0) return;
    if ((fds[0].revents & POLLIN) == 0) continue;
    int conn = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (conn < 0) continue;
    std::optional<std::string> target = ReadRequestTarget(conn);
    if (!target) {
      WriteAll(conn, "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
      ::close(conn);
      continue;
    }
    // Our own parse of the query keeps repeated pairs: a repeated state must be refused.
    size_t q = target->find('?');
    http::Values query = http::ParseQuery(q == std::string::npos ? "" : target->substr(q + 1));
    const std::vector<std::string>* states = query.count("state") ? &query["state"] : nullptr;
    const std::vector<std::string>* codes = query.count("code") ? &query["code"] : nullptr;
    Handle(*target, states != nullptr && states->size() == 1,
           states != nullptr ? &states->front() : nullptr,
           codes != nullptr ? &codes->front() : nullptr);
    if (!auth_server_url_.empty()) {
      WriteAll(conn, "HTTP/1.1 303 See Other\r\nLocation: " + auth_server_url_ +
                         "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    } else {
      WriteAll(conn, "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    }
    ::close(conn);
  }
}

void CallbackServer::Stop() {
  if (wake_write_ >= 0) {
    char byte = 0;
    (void)!::write(wake_write_, &byte, 1);
  }
  if (thread_.joinable()) thread_.join();
  for (int* fd : {&listen_fd_, &wake_read_, &wake_write_}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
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
  Stop();
  if (auto err = ctx.Err()) {
    logger_.Error("context is done", {log::ErrorField(err)});
    return err;
  }
  return nullptr;
}

CallbackServer::~CallbackServer() { Stop(); }

}  // namespace tq::fedcreds::signin
