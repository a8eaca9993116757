// The SSH client side of the serial console over libssh: one connection to the gateway with a
// single public-key signer and a host key from a fixed list, one session channel, and the relay
// between the terminal and the channel.
#pragma once

#include <libssh/libssh.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "lib/errors/result.h"

namespace tq::commands::compute::serial {

struct KeyFree {
  void operator()(ssh_key key) const { ssh_key_free(key); }
};
// A libssh key: a private key, possibly carrying its certificate.
using SshKey = std::unique_ptr<std::remove_pointer_t<ssh_key>, KeyFree>;

// The private key of a PEM or OpenSSH text, opened with `passphrase` when it is encrypted.
lib::errors::Result<SshKey> ImportPrivateKey(const std::string& text,
                                             const std::string& passphrase);
// Attaches the certificate (an authorized-keys line of a certificate) to the private key.
lib::errors::Error AttachCertificate(const std::string& certificate_line, ssh_key key);
// The wire encoding of the key's public half (the certificate when one is attached).
lib::errors::Result<std::string> PublicBlob(ssh_key key);

class GatewayClient {
 public:
  GatewayClient();
  ~GatewayClient();
  GatewayClient(const GatewayClient&) = delete;
  GatewayClient& operator=(const GatewayClient&) = delete;

  // Dials `address` ("host:port") within 20 seconds, checks that the server's host key is one
  // of `host_keys` (wire encodings) and authenticates `user` with `key`.
  lib::errors::Error Open(const std::string& address, const std::string& user, ssh_key key,
                          const std::vector<std::string>& host_keys);
  // One channel of type "session", with no terminal or shell request.
  lib::errors::Error OpenSession();
  // Copies input bytes of `in_fd` to the channel and the channel's output and error output to
  // `out` until the escape sequence, the end of the channel, or a failure (which comes back as
  // its client error).
  lib::errors::Error Relay(int in_fd, std::ostream& out);
  // Closes the connection.
  lib::errors::Error Close();

 private:
  lib::errors::Error SessionError(const std::string& what) const;

  ssh_session session_ = nullptr;
  ssh_channel channel_ = nullptr;
  bool connected_ = false;
};

}  // namespace tq::commands::compute::serial
