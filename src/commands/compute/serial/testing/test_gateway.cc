#include "commands/compute/serial/testing/test_gateway.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <libssh/libssh.h>
#include <libssh/server.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include "commands/compute/ssh/ssh_keys.h"

namespace tq::commands::compute::serial::testing {
namespace {

std::string Blob(ssh_key key) {
  char* b64 = nullptr;
  if (ssh_pki_export_pubkey_base64(key, &b64) != SSH_OK) return "";
  std::string out;
  ssh::Base64Decode(b64, &out);
  ssh_string_free_char(b64);
  return out;
}

}  // namespace

TestGateway::TestGateway(Options options) : options_(std::move(options)) {
  ssh_key key = nullptr;
  if (ssh_pki_generate(SSH_KEYTYPE_ED25519, 0, &key) != SSH_OK) return;
  std::string dir = ::testing::TempDir() + "tq_gateway_XXXXXX";
  if (mkdtemp(dir.data()) == nullptr) {
    ssh_key_free(key);
    return;
  }
  host_key_path_ = dir + "/host";
  char* b64 = nullptr;
  if (ssh_pki_export_privkey_file(key, nullptr, nullptr, nullptr, host_key_path_.c_str()) ==
          SSH_OK &&
      ssh_pki_export_pubkey_base64(key, &b64) == SSH_OK) {
    host_key_line_ = std::string(ssh_key_type_to_char(ssh_key_type(key))) + " " + b64;
    host_key_blob_ = Blob(key);
  }
  ssh_string_free_char(b64);
  ssh_key_free(key);

  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof(addr);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || ::listen(fd, 1) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    ::close(fd);
    return;
  }
  port_ = ntohs(addr.sin_port);
  thread_ = std::thread([this, fd] { Serve(fd); });
}

TestGateway::~TestGateway() {
  Stop();
  if (!host_key_path_.empty()) {
    ::unlink(host_key_path_.c_str());
    ::rmdir(host_key_path_.substr(0, host_key_path_.rfind('/')).c_str());
  }
}

void TestGateway::Stop() {
  if (thread_.joinable()) {
    // Ends an accept still waiting.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port_));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool waiting;
    {
      std::lock_guard<std::mutex> lock(mu_);
      waiting = !finished_ && user_.empty();
    }
    if (waiting) ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    ::close(fd);
    thread_.join();
  }
}

void TestGateway::Serve(int listen_fd) {
  int fd = ::accept(listen_fd, nullptr, nullptr);
  ::close(listen_fd);
  ssh_bind bind = ssh_bind_new();
  ssh_session session = ssh_new();
  ssh_channel channel = nullptr;
  ssh_bind_options_set(bind, SSH_BIND_OPTIONS_HOSTKEY, host_key_path_.c_str());
  bool no = false;
  ssh_bind_options_set(bind, SSH_BIND_OPTIONS_PROCESS_CONFIG, &no);
  ssh_bind_options_set(bind, SSH_BIND_OPTIONS_PUBKEY_ACCEPTED_KEY_TYPES,
                       "ssh-rsa-cert-v01@openssh.com,rsa-sha2-512-cert-v01@openssh.com,"
                       "rsa-sha2-256-cert-v01@openssh.com,ssh-ed25519,rsa-sha2-512,"
                       "rsa-sha2-256,ssh-rsa");
  auto finish = [&] {
    if (channel != nullptr) ssh_channel_free(channel);
    ssh_disconnect(session);
    ssh_free(session);
    ssh_bind_free(bind);
    std::lock_guard<std::mutex> lock(mu_);
    finished_ = true;
    cv_.notify_all();
  };
  if (fd < 0 || ssh_bind_accept_fd(bind, session, fd) != SSH_OK ||
      ssh_handle_key_exchange(session) != SSH_OK) {
    finish();
    return;
  }
  ssh_set_auth_methods(session, SSH_AUTH_METHOD_PUBLICKEY);
  while (channel == nullptr) {
    ssh_message m = ssh_message_get(session);
    if (m == nullptr) break;
    if (ssh_message_type(m) == SSH_REQUEST_AUTH &&
        ssh_message_subtype(m) == SSH_AUTH_METHOD_PUBLICKEY) {
      ssh_key offered = ssh_message_auth_pubkey(m);
      std::string blob = Blob(offered);
      bool accepted = options_.accepted_keys.empty();
      for (const auto& k : options_.accepted_keys) accepted = accepted || k == blob;
      {
        std::lock_guard<std::mutex> lock(mu_);
        user_ = ssh_message_auth_user(m);
        key_type_ = ssh_key_type_to_char(ssh_key_type(offered));
      }
      auto state = ssh_message_auth_publickey_state(m);
      if (accepted && state == SSH_PUBLICKEY_STATE_NONE) {
        ssh_message_auth_reply_pk_ok_simple(m);
      } else if (accepted && state == SSH_PUBLICKEY_STATE_VALID) {
        ssh_message_auth_reply_success(m, 0);
      } else {
        ssh_message_auth_set_methods(m, SSH_AUTH_METHOD_PUBLICKEY);
        ssh_message_reply_default(m);
      }
    } else if (ssh_message_type(m) == SSH_REQUEST_CHANNEL_OPEN &&
               ssh_message_subtype(m) == SSH_CHANNEL_SESSION) {
      channel = ssh_message_channel_request_open_reply_accept(m);
    } else {
      ssh_message_auth_set_methods(m, SSH_AUTH_METHOD_PUBLICKEY);
      ssh_message_reply_default(m);
    }
    ssh_message_free(m);
  }
  if (channel == nullptr) {
    finish();
    return;
  }
  ssh_channel_write(channel, options_.greeting.data(), options_.greeting.size());
  ssh_channel_write_stderr(channel, options_.error_greeting.data(), options_.error_greeting.size());
  {
    std::lock_guard<std::mutex> lock(mu_);
    channel_open_ = true;
    cv_.notify_all();
  }
  char buf[1024];
  for (;;) {
    int n = ssh_channel_read(channel, buf, sizeof(buf), 0);
    if (n <= 0) break;
    bool enter = false;
    {
      std::lock_guard<std::mutex> lock(mu_);
      received_.append(buf, n);
      enter = received_.find('\r') != std::string::npos;
    }
    if (enter && options_.close_after_enter) {
      ssh_channel_write(channel, "bye\r\n", 5);
      ssh_channel_send_eof(channel);
      ssh_channel_close(channel);
      // Waits for the client to go.
      while (ssh_channel_read(channel, buf, sizeof(buf), 0) > 0) {
      }
      break;
    }
  }
  finish();
}

bool TestGateway::WaitChannelOpen() {
  std::unique_lock<std::mutex> lock(mu_);
  cv_.wait(lock, [this] { return channel_open_ || finished_; });
  return channel_open_;
}

void TestGateway::Join() {
  std::unique_lock<std::mutex> lock(mu_);
  cv_.wait(lock, [this] { return finished_; });
}

std::string TestGateway::user() const {
  std::lock_guard<std::mutex> lock(mu_);
  return user_;
}

std::string TestGateway::offered_key_type() const {
  std::lock_guard<std::mutex> lock(mu_);
  return key_type_;
}

std::string TestGateway::received() const {
  std::lock_guard<std::mutex> lock(mu_);
  return received_;
}

}  // namespace tq::commands::compute::serial::testing
