#include "commands/compute/serial/console_rules.h"

#include <cctype>

#include "lib/errors/errors.h"

namespace tq::commands::compute::serial {
namespace {

constexpr size_t kMaxLine = 64 * 1024;

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return lines;
}

std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    size_t start = i;
    while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    if (i > start) out.push_back(line.substr(start, i - start));
  }
  return out;
}

}  // namespace

bool IsEnabledMetadataFlag(const std::map<std::string, std::string>& metadata,
                           const std::string& key) {
  auto it = metadata.find(key);
  if (it == metadata.end()) return false;
  const std::string& v = it->second;
  return v == "1" || v == "t" || v == "T" || v == "TRUE" || v == "true" || v == "True";
}

bool CompareSSHKeys(std::string_view line, std::string_view user, const ssh::PublicKey& key) {
  size_t colon = line.find(':');
  if (colon == std::string_view::npos) return false;
  if (line.substr(0, colon) != user) return false;
  auto parsed = ssh::ParseAuthorizedKey(line.substr(colon + 1));
  return parsed.ok() && parsed->blob == key.blob;
}

lib::errors::Result<SshKeysValue> AppendSSHKeys(std::string_view current, std::string_view user,
                                                const ssh::PublicKey& key) {
  std::string value;
  for (std::string_view line : SplitLines(current)) {
    if (line.size() > kMaxLine) {
      return lib::errors::New("a line of the \"ssh-keys\" metadata is longer than 64 KiB");
    }
    if (CompareSSHKeys(line, user, key)) return SshKeysValue{std::string(current), false};
    value.append(line);
    value.push_back('\n');
  }
  value.append(user);
  value.push_back(':');
  value.append(ssh::MarshalAuthorizedKey(key));
  return SshKeysValue{std::move(value), true};
}

namespace {

// Splits "host:port" and "[host]:port"; false for an address without a port (a bare name, a
// bare IPv6 address, or one in brackets).
bool SplitHostPort(std::string_view address, std::string_view* host, std::string_view* port) {
  if (!address.empty() && address.front() == '[') {
    size_t close = address.find(']');
    if (close == std::string_view::npos || close + 1 >= address.size() ||
        address[close + 1] != ':') {
      return false;
    }
    *host = address.substr(1, close - 1);
    *port = address.substr(close + 2);
    return port->find(':') == std::string_view::npos;
  }
  size_t colon = address.find(':');
  if (colon == std::string_view::npos || address.find(':', colon + 1) != std::string_view::npos) {
    return false;
  }
  *host = address.substr(0, colon);
  *port = address.substr(colon + 1);
  return true;
}

}  // namespace

std::string NormalizeKnownHostsAddress(std::string_view address) {
  std::string_view host, port;
  if (!SplitHostPort(address, &host, &port)) {
    host = address;
    port = "22";
  }
  if (port != "22") return "[" + std::string(host) + "]:" + std::string(port);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
  }
  return std::string(host);
}

lib::errors::Result<std::vector<std::string>> KnownHostsKeys(std::string_view list,
                                                             std::string_view address) {
  const std::string wanted = NormalizeKnownHostsAddress(address);
  std::vector<std::string> keys;
  int number = 0;
  for (std::string_view line : SplitLines(list)) {
    ++number;
    auto fields = Fields(line);
    // Blank lines, comments and lines of a single word are no entries.
    if (fields.size() < 2 || fields[0].front() == '#') continue;
    if (fields.size() > 5) {
      return lib::errors::Errorf("knownhosts: %d: invalid entry in known_hosts data", number);
    }
    // Certificate authorities and revoked keys must be well formed but are no keys of a host.
    const bool marker = fields[0].front() == '@';
    if (marker) fields.erase(fields.begin());
    if (fields.size() < 3) {
      return lib::errors::Errorf("knownhosts: %d: missing host pattern or key", number);
    }
    auto key = ssh::ParseAuthorizedKey(std::string(fields[1]) + " " + std::string(fields[2]));
    if (!key.ok()) return lib::errors::Errorf("knownhosts: %d: %w", number, key.error());
    if (marker) continue;
    std::string_view hosts = fields[0];
    while (true) {
      size_t comma = hosts.find(',');
      if (hosts.substr(0, comma) == wanted) {
        keys.push_back(key->blob);
        break;
      }
      if (comma == std::string_view::npos) break;
      hosts.remove_prefix(comma + 1);
    }
  }
  if (keys.empty()) return lib::errors::New("no suitable keys in known hosts was found");
  return keys;
}

EscapeFilter::Action EscapeFilter::Feed(char c) {
  if (c == '\r') {
    line_start_ = true;
    return Action::kSend;
  }
  if (c == '~' && line_start_ && !tilde_) {
    tilde_ = true;
    return Action::kHold;
  }
  if (c == '.' && tilde_) return Action::kEnd;
  if (c == '~' || c == '.') return Action::kSend;
  line_start_ = false;
  tilde_ = false;
  return Action::kSend;
}

}  // namespace tq::commands::compute::serial
