#include "commands/compute/serial/gateway_client.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "commands/compute/serial/console_rules.h"
#include "framework/clierrors.h"
#include "lib/errors/errors.h"

namespace tq::commands::compute::serial {

using lib::errors::Error;

namespace {

constexpr char kAcceptedKeyTypes[] =
    "ssh-ed25519-cert-v01@openssh.com,ecdsa-sha2-nistp521-cert-v01@openssh.com,"
    "ecdsa-sha2-nistp384-cert-v01@openssh.com,ecdsa-sha2-nistp256-cert-v01@openssh.com,"
    "rsa-sha2-512-cert-v01@openssh.com,rsa-sha2-256-cert-v01@openssh.com,"
    "ssh-rsa-cert-v01@openssh.com,ssh-ed25519,ecdsa-sha2-nistp521,ecdsa-sha2-nistp384,"
    "ecdsa-sha2-nistp256,rsa-sha2-512,rsa-sha2-256,ssh-rsa";

// The wire encoding of a public key, through its base64 form.
bool ExportBlob(ssh_key key, std::string* out) {
  char* b64 = nullptr;
  if (ssh_pki_export_pubkey_base64(key, &b64) != SSH_OK) return false;
  bool ok = ssh::Base64Decode(b64, out);
  ssh_string_free_char(b64);
  return ok;
}

bool SplitHostPort(const std::string& address, std::string* host, int* port) {
  size_t colon = address.rfind(':');
  if (colon == std::string::npos) {
    *host = address;
    *port = 22;
    return true;
  }
  *host = address.substr(0, colon);
  if (host->size() >= 2 && host->front() == '[' && host->back() == ']') {
    *host = host->substr(1, host->size() - 2);
  }
  char* end = nullptr;
  long p = std::strtol(address.c_str() + colon + 1, &end, 10);
  if (*end != '\0' || p <= 0 || p > 65535) return false;
  *port = static_cast<int>(p);
  return true;
}

}  // namespace

lib::errors::Result<SshKey> ImportPrivateKey(const std::string& text,
                                             const std::string& passphrase) {
  ssh_key key = nullptr;
  if (ssh_pki_import_privkey_base64(text.c_str(), passphrase.empty() ? nullptr : passphrase.c_str(),
                                    nullptr, nullptr, &key) != SSH_OK) {
    return lib::errors::New(passphrase.empty() ? "ssh: cannot decode private key"
                                               : "x509: decryption password incorrect");
  }
  return SshKey(key);
}

Error AttachCertificate(const std::string& certificate_line, ssh_key key) {
  auto parsed = ssh::ParseAuthorizedKey(certificate_line);
  if (!parsed.ok()) return parsed.error();
  ssh_key cert = nullptr;
  std::string b64 = ssh::Base64Encode(parsed->blob);
  if (ssh_pki_import_cert_base64(b64.c_str(), ssh_key_type_from_name(parsed->type.c_str()),
                                 &cert) != SSH_OK) {
    return lib::errors::New("ssh: cannot decode certificate");
  }
  int rc = ssh_pki_copy_cert_to_privkey(cert, key);
  ssh_key_free(cert);
  if (rc != SSH_OK) return lib::errors::New("ssh: certificate and private key do not match");
  return {};
}

lib::errors::Result<std::string> PublicBlob(ssh_key key) {
  ssh_key pub = nullptr;
  if (ssh_pki_export_privkey_to_pubkey(key, &pub) != SSH_OK) {
    return lib::errors::New("ssh: cannot derive public key");
  }
  std::string blob;
  bool ok = ExportBlob(pub, &blob);
  ssh_key_free(pub);
  if (!ok) return lib::errors::New("ssh: cannot encode public key");
  return blob;
}

GatewayClient::GatewayClient() : session_(ssh_new()) {}

GatewayClient::~GatewayClient() {
  if (channel_ != nullptr) ssh_channel_free(channel_);
  if (session_ != nullptr) {
    if (connected_) ssh_disconnect(session_);
    ssh_free(session_);
  }
}

Error GatewayClient::SessionError(const std::string& what) const {
  const char* detail = session_ != nullptr ? ssh_get_error(session_) : "";
  if (detail == nullptr || *detail == '\0') return lib::errors::New(what);
  return lib::errors::Errorf("%s: %s", what, detail);
}

Error GatewayClient::Open(const std::string& address, const std::string& user, ssh_key key,
                          const std::vector<std::string>& host_keys) {
  if (session_ == nullptr) return lib::errors::New("ssh: cannot create a session");
  std::string host;
  int port = 22;
  if (!SplitHostPort(address, &host, &port)) {
    return lib::errors::Errorf("dial tcp: address %s: invalid port", address);
  }
  long timeout = 20;
  int no = 0;
  ssh_options_set(session_, SSH_OPTIONS_HOST, host.c_str());
  ssh_options_set(session_, SSH_OPTIONS_PORT, &port);
  ssh_options_set(session_, SSH_OPTIONS_USER, user.c_str());
  ssh_options_set(session_, SSH_OPTIONS_TIMEOUT, &timeout);
  // Nothing of the user's own SSH configuration applies to the gateway.
  ssh_options_set(session_, SSH_OPTIONS_PROCESS_CONFIG, &no);
  // RSA keys sign with SHA-2 where the gateway announces it, and with SHA-1 otherwise.
  ssh_options_set(session_, SSH_OPTIONS_PUBLICKEY_ACCEPTED_TYPES, kAcceptedKeyTypes);
  if (ssh_connect(session_) != SSH_OK) return SessionError("dial tcp " + address);
  connected_ = true;

  ssh_key server = nullptr;
  if (ssh_get_server_publickey(session_, &server) != SSH_OK) {
    return SessionError("ssh: handshake failed");
  }
  std::string presented;
  bool exported = ExportBlob(server, &presented);
  ssh_key_free(server);
  if (!exported) return lib::errors::New("ssh: handshake failed: cannot read host key");
  bool known = false;
  for (const auto& k : host_keys) known = known || k == presented;
  if (!known) return lib::errors::New("ssh: handshake failed: host key mismatch");

  if (ssh_userauth_publickey(session_, nullptr, key) != SSH_AUTH_SUCCESS) {
    return SessionError(
        "ssh: handshake failed: ssh: unable to authenticate, attempted methods [none publickey], "
        "no supported methods remain");
  }
  return {};
}

Error GatewayClient::OpenSession() {
  channel_ = ssh_channel_new(session_);
  if (channel_ == nullptr || ssh_channel_open_session(channel_) != SSH_OK) {
    return SessionError("ssh: rejected");
  }
  return {};
}

Error GatewayClient::Relay(int in_fd, std::ostream& out) {
  EscapeFilter escape;
  char buf[16 * 1024];
  for (;;) {
    // The gateway's output first: both streams go to the output.
    for (int is_stderr = 0; is_stderr <= 1; ++is_stderr) {
      for (;;) {
        int n = ssh_channel_read_nonblocking(channel_, buf, sizeof(buf), is_stderr);
        if (n == SSH_ERROR) {
          return framework::WithMessagef(SessionError("read"), is_stderr
                                                                   ? "failed to handle stderr"
                                                                   : "failed to handle stdout");
        }
        if (n <= 0) break;
        out.write(buf, n);
        out.flush();
      }
    }
    if (ssh_channel_is_eof(channel_) || ssh_channel_is_closed(channel_)) return {};

    pollfd fds[2] = {{in_fd, POLLIN, 0}, {ssh_get_fd(session_), POLLIN, 0}};
    // The timeout only bounds how long data that libssh has buffered waits for the next read.
    int ready = ::poll(fds, 2, 100);
    if (ready < 0 && errno != EINTR) {
      return framework::WithMessagef(lib::errors::New(std::strerror(errno)),
                                     "failed to handle stdin");
    }
    if (ready <= 0 || !(fds[0].revents & (POLLIN | POLLHUP | POLLERR))) continue;

    char c;
    ssize_t got = ::read(in_fd, &c, 1);
    if (got < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return framework::WithMessagef(lib::errors::New(std::strerror(errno)),
                                     "failed to handle stdin");
    }
    if (got == 0) return framework::WithMessagef(lib::errors::New("EOF"), "failed to handle stdin");
    switch (escape.Feed(c)) {
      case EscapeFilter::Action::kEnd:
        return {};
      case EscapeFilter::Action::kHold:
        continue;
      case EscapeFilter::Action::kSend:
        break;
    }
    int written = ssh_channel_write(channel_, &c, 1);
    if (written == SSH_ERROR) {
      if (ssh_channel_is_eof(channel_) || ssh_channel_is_closed(channel_)) return {};
      return framework::WithMessagef(
          lib::errors::Errorf("failed to sent data to channel: %v", SessionError("write")),
          "failed to handle stdin");
    }
    if (written < 1) {
      return framework::WithMessagef(lib::errors::New("partial write to channel"),
                                     "failed to handle stdin");
    }
  }
}

Error GatewayClient::Close() {
  if (channel_ != nullptr) {
    ssh_channel_close(channel_);
    ssh_channel_free(channel_);
    channel_ = nullptr;
  }
  if (connected_) {
    ssh_disconnect(session_);
    connected_ = false;
  }
  return {};
}

}  // namespace tq::commands::compute::serial
