// A throw-away TLS identity for the fake's loopback listener.
#pragma once

#include <string>

namespace tq::fakes {

struct SelfSignedCert {
  std::string cert_pem;  // also the root a client trusts
  std::string key_pem;
};

// A new P-256 key and a self-signed certificate valid for a day, for
// "localhost" and 127.0.0.1. False, with the reason in `error`, on failure.
bool MakeSelfSignedCert(SelfSignedCert* out, std::string* error);

}  // namespace tq::fakes
