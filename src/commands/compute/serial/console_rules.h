// The rules of the serial console that need no connection: metadata switches, the "ssh-keys"
// metadata value, the gateway's known-hosts list and the escape sequence of the input.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "commands/compute/ssh/ssh_keys.h"
#include "lib/errors/result.h"

namespace tq::commands::compute::serial {

// The key exists and its value reads as a true boolean ("1", "t", "T", "TRUE", "true", "True").
bool IsEnabledMetadataFlag(const std::map<std::string, std::string>& metadata,
                           const std::string& key);

// "<user>:<authorized-keys line>" names this user and key (same wire encoding).
bool CompareSSHKeys(std::string_view line, std::string_view user, const ssh::PublicKey& key);

struct SshKeysValue {
  std::string value;
  bool changed = false;
};

// The "ssh-keys" value with a line for `user` and `key` added, unless one is there. A line
// longer than 64 KiB fails the whole change, so that no line is ever lost.
lib::errors::Result<SshKeysValue> AppendSSHKeys(std::string_view current, std::string_view user,
                                                const ssh::PublicKey& key);

// "host" for port 22, else "[host]:port", as known-hosts files name a server.
std::string NormalizeKnownHostsAddress(std::string_view address);

// The wire encodings of the keys listed for exactly `address` (normalised). Markers, blank lines
// and comments are skipped; a malformed line fails; no key fails with "no suitable keys in known
// hosts was found".
lib::errors::Result<std::vector<std::string>> KnownHostsKeys(std::string_view list,
                                                             std::string_view address);

// The escape handling of the input: Enter, "~", "." ends the session.
class EscapeFilter {
 public:
  enum class Action { kSend, kHold, kEnd };
  Action Feed(char c);

 private:
  bool line_start_ = true;
  bool tilde_ = false;
};

}  // namespace tq::commands::compute::serial
