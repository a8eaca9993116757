// A session with the one hardware key attached: PIN login with a PIN cache,
// the management key, the forced change of factory defaults, the proof key
// of one slot and its signer with touch notices.
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fedcreds/dpop/authenticator.h"
#include "fedcreds/piv/keys.h"
#include "fedcreds/piv/private_key.h"
#include "fedcreds/piv/yubikey.h"
#include "fedcreds/yubikey/notifier.h"
#include "lib/clock/clock.h"
#include "lib/errors/result.h"

namespace tq::fedcreds::yubikey {

using lib::errors::Error;
using lib::errors::Result;

inline constexpr char kDefaultPIN[] = "907281";
inline constexpr char kDefaultPUK[] = "59083172";

// "yubikey must be initialized before": a slot without a certificate.
const Error& ErrNotInitialized();

// Asks the user for a secret with `prompt` (AskSecurely in production).
using AskFunc = std::function<Result<std::string>(const std::string& prompt)>;

struct SessionOptions {
  std::ostream* messages = nullptr;    // touch notices and texts; standard error when null
  std::string app_name;                // title of touch notifications
  bool notify = false;                 // notifications on; no effect in this build
  piv::Opener opener;                  // how readers are listed and opened
  lib::clock::Clock* clock = nullptr;  // the real clock when null; must outlive the session
  AskFunc ask;                         // AskSecurely when empty
};

// The names of readers whose lower-cased name contains "yubikey".
Result<std::vector<std::string>> Readers(const piv::Opener& opener);

class Session;

// Opens the PIV application of the one attached key. Errors: "no yubikey
// tokens found", "more than one yubikey tokens found", or the card layer's.
Result<std::unique_ptr<Session>> New(SessionOptions options);

// A new key in the session's slot with the PIN-carrying handle for it.
struct GeneratedKey {
  piv::PKey public_key;
  std::shared_ptr<piv::CardPrivateKey> private_key;
};

class Session {
 public:
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  const piv::Slot& slot() const { return slot_; }
  void set_slot(const piv::Slot& slot) { slot_ = slot; }
  piv::YubiKey& card() { return *yk_; }

  // Logs in with the cached PIN, or asks for one (blank means the factory
  // PIN) and caches it at `pin_cache_path` unless that is empty.
  Error Login(const std::string& pin_cache_path);
  // Authenticates the card with the management key.
  Error Authenticate();
  // The remembered key, else the one stored in the protected object, else
  // the card's default key.
  Result<piv::ManagementKey> GetManagementKey();
  bool IsDefaultManagementKey();
  // Puts a new random management key on the card and keeps it in the
  // protected object. When a step after the card took the new key fails, the
  // old key and the old protected object are put back before the error
  // returns, so the card stays manageable.
  Error ResetManagementKey();
  // Makes the user replace the PIN and the PUK (prompts through the ask
  // function, texts to `w`), then replaces the management key.
  Error AskChangePIN(std::ostream& w);
  Error SetPIN(const std::string& new_pin);
  Error SetPUK(const std::string& old_puk, const std::string& new_puk);
  Error UnblockPIN(const std::string& puk, const std::string& new_pin);
  const std::string& GetPIN() const { return pin_; }
  bool IsDefaultPIN() const { return pin_ == kDefaultPIN; }

  Result<GeneratedKey> GenerateAuthenticationKey(int algorithm, int pin_policy, int touch_policy);
  Result<piv::Certificate> AttestAuthentication();
  Error UpdateAuthenticationCert(const piv::Certificate& cert);
  Result<piv::Certificate> Certificate();
  Result<piv::Certificate> AttestationCertificate();

  // The slot's key as a signer that shows a touch notice after 1 second.
  Result<std::shared_ptr<dpop::KeySigner>> Signer();
  // The touch notice and the confirmation after it.
  void SignTimeoutCallback();
  void SignFinishedCallback();
  lib::clock::Clock* clock() const { return clock_; }

  // Closes the notifier, then the card session.
  Error Close();

 private:
  friend Result<std::unique_ptr<Session>> New(SessionOptions options);
  Session(std::unique_ptr<piv::YubiKey> yk, SessionOptions options);

  Result<std::string> PinPrompt();
  Result<std::string> AskNew(std::ostream& w, const std::string& what);
  Error AskPUK(std::ostream& w, const std::string& prompt, std::string* current, std::string* next);

  std::ostream* msg_;
  std::unique_ptr<piv::YubiKey> yk_;
  piv::Slot slot_ = piv::kSlotAuthentication;
  std::string pin_;
  std::optional<piv::ManagementKey> mk_;
  std::string app_name_;
  Notifier notifier_;
  std::unique_ptr<lib::clock::Clock> own_clock_;
  lib::clock::Clock* clock_;
  AskFunc ask_;
};

// Writes the New Year greeting to `out` from 26 December to 13 January
// (local time of `t`).
void HappyNewYearMsg(lib::clock::WallTime t, std::ostream& out);

}  // namespace tq::fedcreds::yubikey
