#include "commands/builtin/dockercred.h"

#include <algorithm>
#include <iterator>
#include <sstream>

#include "commands/builtin/raw_json.h"
#include "lib/fs/file_system.h"
#include "lib/gofmt/sprintf.h"

namespace tq::commands::builtin {
namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The host of `address` as a URL parser sees it ("" when it has none), or nullopt when the
// address does not parse.
std::optional<std::pair<std::string, std::string>> HostAndPath(std::string_view address) {
  for (char c : address) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return std::nullopt;
  }
  std::string_view rest = address.substr(0, address.find('#'));
  // The scheme: a letter, then letters, digits, '+', '-' or '.', up to a colon.
  std::string scheme;
  for (size_t i = 0; i < rest.size(); ++i) {
    const char c = rest[i];
    if (IsAlpha(c)) continue;
    if ((IsDigit(c) || c == '+' || c == '-' || c == '.') && i > 0) continue;
    if (c == ':') {
      if (i == 0) return std::nullopt;  // missing protocol scheme
      scheme = rest.substr(0, i);
      rest.remove_prefix(i + 1);
    }
    break;
  }
  rest = rest.substr(0, rest.find('?'));
  if (!scheme.empty() && !rest.starts_with("/")) return std::pair<std::string, std::string>();
  if (scheme.empty()) {
    const std::string_view first = rest.substr(0, rest.find('/'));
    if (first.find(':') != std::string_view::npos && !rest.starts_with("//")) {
      return std::nullopt;  // first path segment cannot contain a colon
    }
  }
  std::string host;
  if (rest.starts_with("//") && (!scheme.empty() || !rest.starts_with("///"))) {
    rest.remove_prefix(2);
    const size_t slash = rest.find('/');
    std::string_view authority = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    if (const size_t at = authority.rfind('@'); at != std::string_view::npos) {
      authority.remove_prefix(at + 1);
    }
    // A port must be digits.
    const size_t colon = authority.rfind(':');
    if (colon != std::string_view::npos && authority.find(']', colon) == std::string_view::npos) {
      for (char c : authority.substr(colon + 1)) {
        if (!IsDigit(c)) return std::nullopt;
      }
    }
    host = std::string(authority);
  }
  return std::pair<std::string, std::string>(host, std::string(rest));
}

}  // namespace

UnsupportedRegistryError::UnsupportedRegistryError(std::string registry_url)
    : Node(lib::gofmt::Sprintf("only Container Registry images are supported, '%s' given",
                               registry_url)),
      registry_url_(std::move(registry_url)) {}

bool IsRegistry(std::string_view address, const std::vector<std::string>& extra_hosts) {
  auto parsed = HostAndPath(address);
  if (!parsed) return false;
  std::string host = Lower(parsed->first);
  if (host.empty()) {
    const std::string path = Lower(parsed->second);
    host = path.substr(0, path.find('/'));
  }
  if (std::find(extra_hosts.begin(), extra_hosts.end(), host) != extra_hosts.end()) return true;
  return std::any_of(std::begin(kRegistrySuffixes), std::end(kRegistrySuffixes),
                     [&host](std::string_view suffix) { return host.ends_with(suffix); });
}

lib::errors::Result<std::string> ReadTargetRegistry(std::istream& in) {
  // A registry address is one short line.
  lib::errors::Result<std::string> text =
      lib::fs::ReadStream(in, "registry address", int64_t{1} << 20);
  if (!text.ok()) return text.error();
  if (in.bad()) return lib::errors::New("read registry address: input error");
  const std::string& s = *text;
  const char* space = " \t\n\r\v\f";
  const size_t begin = s.find_first_not_of(space);
  if (begin == std::string::npos) return std::string();
  return s.substr(begin, s.find_last_not_of(space) - begin + 1);
}

lib::errors::Error PrintRegistryCredentials(std::ostream& out, std::string_view url,
                                            std::string_view username, std::string_view secret) {
  std::string text = "{";
  if (!url.empty()) text += "\"URL\":" + rawjson::Quote(url) + ",";
  text +=
      "\"Username\":" + rawjson::Quote(username) + ",\"Secret\":" + rawjson::Quote(secret) + "}";
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.flush();
  if (!out) {
    out.clear();
    return lib::errors::New("short write");
  }
  return {};
}

}  // namespace tq::commands::builtin
