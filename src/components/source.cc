#include "components/source.h"

#include <string>

#include "lib/gofmt/quote.h"

namespace tq::components {
namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

// The host of an address after its scheme, without user info and port.
std::string HostOf(std::string_view rest) {
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (size_t at = rest.rfind('@'); at != std::string_view::npos) rest.remove_prefix(at + 1);
  if (!rest.empty() && rest.front() == '[') {
    size_t close = rest.find(']');
    if (close == std::string_view::npos) return "";
    return std::string(rest.substr(0, close + 1));
  }
  return std::string(rest.substr(0, rest.find(':')));
}

bool IsLoopbackV4(const std::string& host) {
  if (host.rfind("127.", 0) != 0) return false;
  int dots = 0;
  for (char c : host) {
    if (c == '.') {
      ++dots;
    } else if (c < '0' || c > '9') {
      return false;
    }
  }
  return dots == 3;
}

}  // namespace

bool IsLoopbackHTTP(std::string_view url) {
  if (!StartsWithNoCase(url, "http://")) return false;
  std::string host = HostOf(url.substr(7));
  for (char& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return host == "localhost" || host == "[::1]" || IsLoopbackV4(host);
}

lib::errors::Error CheckSource(std::string_view url) {
  if (StartsWithNoCase(url, "https://") && url.size() > 8) return {};
  if (IsLoopbackHTTP(url)) return {};
  return lib::errors::Errorf(
      "refusing update source %s: only https addresses are allowed (plain http only to the "
      "loopback interface)",
      lib::gofmt::Quote(url));
}

}  // namespace tq::components
