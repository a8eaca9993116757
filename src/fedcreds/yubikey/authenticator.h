// Proof keys in a hardware key: the authenticator for a sign-in and the
// one-time preparation of the key.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>

#include "fedcreds/dpop/authenticator.h"
#include "fedcreds/yubikey/session.h"
#include "lib/log/logger.h"

namespace tq::fedcreds::yubikey {

inline constexpr char kTouchNotifyFile[] = ".touchnotify";
// The slot of the proof key: the first retired key-management slot.
inline constexpr uint32_t kProofKeyReference = 0x82;

// The authenticator of the method "yubikey". None (and no error) when the
// run is not interactive and touch notices are off. `options` supplies the
// card and prompts in tests; its messages, program name and notices are set
// here.
Result<std::unique_ptr<dpop::Authenticator>> LoadYubikey(
    const std::string& config_dir, const std::string& store_dir, bool interactive,
    const std::string& app_name, const lib::log::Logger& logger, SessionOptions options = {});

// Prepares the key of `session` for proofs: forces new PIN, PUK and
// management key when any is the factory default, then makes a new RSA-2048
// key (PIN once, touch always) in slot 0x82 with its attestation as the
// slot's certificate.
Error InitYubikeyAuth(Session& session, const std::string& config_dir, std::ostream& w);

}  // namespace tq::fedcreds::yubikey
