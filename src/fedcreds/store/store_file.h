// The token store file of one profile: JSON with the federation it was
// written for and the token, whose texts are machine-bound ciphertexts in the
// "tqtkn" form; the refresh token also lives alone in the "-rt" companion.
#pragma once

#include <optional>
#include <string>

#include "fedcreds/base/iam_token.h"
#include "lib/clock/clock.h"
#include "lib/errors/result.h"
#include "lib/fs/file_system.h"
#include "lib/log/logger.h"

namespace tq::fedcreds::store {

struct FederationCredentials {
  std::string federation_id;
  std::string subject_id;
  std::string federation_endpoint;  // the sign-in host, without scheme
  std::optional<base::IAMToken> token;
};

struct CredentialsData {
  std::optional<FederationCredentials> federation_credentials;
};

// Reads the store at `path`. A missing file is an empty store. A store that
// does not decode, or whose tokens do not parse or open, is logged as an
// error line and read as empty. Read failures ("iam token file '%s' read
// fail: %v", "refresh token file '%s' read fail: %v") and a missing machine
// key ("generate AES Key fail: %v") are errors. Stored credentials without an
// endpoint get `endpoint`.
lib::errors::Result<CredentialsData> LoadCredentials(lib::fs::FileSystem& fs,
                                                     const std::string& path,
                                                     const lib::log::Logger& logger,
                                                     const std::string& endpoint);

// The store file's bytes with both tokens encrypted; `data` keeps its plain
// texts. Errors: "generate AES Key fail: %v", "encrypt iam token fail: %v",
// "encrypt refresh token fail: %v".
lib::errors::Result<std::string> MarshalEncryptToken(const CredentialsData& data);

// The refresh token's own encrypted form (a fresh nonce), for the "-rt" file.
lib::errors::Result<std::string> EncryptRefreshToken(const std::string& refresh_token);

// Writes the store atomically (mode 0600), then, when the token has a refresh
// token, the "-rt" companion. Write failures are "file '%s' write fail: %v".
lib::errors::Error StoreCredentials(lib::fs::FileSystem& fs, const std::string& path,
                                    const CredentialsData& data);

// Removes what killed writes of the store and of its "-rt" file left behind (each a copy of
// a token). Only while holding the token store's lock, which every writer takes.
void RemoveStaleTemps(lib::fs::FileSystem& fs, const std::string& path);

// Sets the stored token's expiry one minute before now and rewrites the
// store file (not the "-rt" file). `data` must hold a token.
lib::errors::Error ExpireCredentials(lib::fs::FileSystem& fs, const std::string& path,
                                     CredentialsData data, lib::clock::Clock& clock);

// The token's expiry from a clock time.
base::Timestamp TimestampOf(const lib::clock::Time& t);

}  // namespace tq::fedcreds::store
