// Per-service command-tree versions ("v0"/"v1") and per-prefix endpoint overrides
// (service.path=host:port[,insecure][,plaintext]).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/v2_spec.h"
#include "lib/errors/result.h"
#include "lib/yaml/document.h"

namespace tq::config {

// "0"/"v0" -> "v0", "1"/"v1" -> "v1", any case, blanks around allowed; else
// "invalid command tree version %q (use v0 or v1)" quoting the text as given.
lib::errors::Result<std::string> NormalizeCommandTreeVersion(std::string_view text);

// 0 for v0, 1 for v1; the error of NormalizeCommandTreeVersion otherwise.
lib::errors::Result<int> CommandTreeVersionToInt(std::string_view text);

// The version node of a services entry: a scalar integer 0 or 1, or a text that normalises.
lib::errors::Result<std::string> ParseCommandTreeVersionYAML(const lib::yaml::DocNode& version);

// The `services` section as the runner reads it: service name to its normalised version
// (nullopt: the entry names none). Null entries are left out.
using PublicProfileRouting = std::map<std::string, std::optional<std::string>>;

// Reads only the `services` section of the file at `path`, leniently. No section gives
// nullopt. Failures: "read %q: %w" (a missing file too) and "parse yaml %q: %w".
lib::errors::Result<std::optional<PublicProfileRouting>> LoadPublicProfileRouting(
    const std::string& path);

enum class EndpointTransport : uint8_t { kTLS = 0, kInsecure = 1, kPlaintext = 2 };

struct EndpointOverride {
  std::string proto_name;
  std::string address;
  EndpointTransport transport = EndpointTransport::kTLS;
  friend bool operator==(const EndpointOverride&, const EndpointOverride&) = default;
};

// Parses every override; the first bad one fails with the user-facing
// "invalid --endpoint value %q" over the reason.
lib::errors::Result<std::vector<EndpointOverride>> ParseEndpointOverridesWithPrefix(
    const std::vector<std::string>& texts, std::string_view prefix);

// `endpoints` without every entry that an override covers (the same prefix, or one below it
// after a "."), plus one entry per override; a later override of one name wins.
PrefixToEndpoint ApplyEndpointOverrides(const PrefixToEndpoint& endpoints,
                                        const std::vector<EndpointOverride>& overrides);

}  // namespace tq::config
