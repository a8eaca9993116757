// Keys and certificates for tests of the card layer.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "fedcreds/piv/crypto.h"

namespace tq::fedcreds::piv::testing {

// A new key: "EC-256", "EC-384", "ED25519", "RSA-1024", "RSA-2048" (or "RSA-<bits>",
// "EC-224").
PKey GenerateTestKey(const std::string& kind);

struct Extension {
  std::string oid;
  Bytes value;  // the extension's octet-string content
};

// A certificate for `subject` signed by `issuer` (self-signed when null) with
// the given extensions.
Certificate MakeCertificate(const PKey& subject, const PKey& issuer,
                            const std::vector<Extension>& extensions = {},
                            const std::string& common_name = "tq test");

// The public half of `key`.
PKey PublicOf(const PKey& key);

}  // namespace tq::fedcreds::piv::testing
