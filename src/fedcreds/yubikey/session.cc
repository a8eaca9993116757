#include "fedcreds/yubikey/session.h"

#include <openssl/x509.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <iostream>
#include <utility>

#include "fedcreds/pcsc/errors.h"
#include "fedcreds/piv/metadata.h"
#include "fedcreds/yubikey/pin_cache.h"
#include "fedcreds/yubikey/terminal.h"
#include "fedcreds/yubikey/touch_signer.h"
#include "lib/errors/errors.h"
#include "lib/gofmt/sprintf.h"

namespace tq::fedcreds::yubikey {

namespace errors = lib::errors;
using lib::gofmt::Sprintf;

namespace {

constexpr size_t kCodeLength = 8;
constexpr char kPINPrompt[] = "Please enter PIN [blank for default]:";
constexpr char kTouchNotice[] = "\nPlease touch yubikey";

const std::string& Requirements() {
  static const std::string text = Sprintf("must be %d ASCII characters", kCodeLength);
  return text;
}

// The slot's key as the proof layer's signer.
class CardSigner final : public dpop::KeySigner {
 public:
  explicit CardSigner(std::shared_ptr<piv::CardPrivateKey> key) : key_(std::move(key)) {}
  EVP_PKEY* Public() const override { return key_->Public().get(); }
  Result<std::string> SignSha256(std::string_view digest) override {
    piv::SignerOpts opts;
    opts.hash = piv::Hash::kSHA256;
    auto sig = key_->Sign(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(digest.data()), digest.size()),
        opts);
    if (!sig.ok()) return sig.error();
    return std::string(sig->begin(), sig->end());
  }

 private:
  std::shared_ptr<piv::CardPrivateKey> key_;
};

Error CheckPINLength(const std::string& pin) {
  if (pin.size() < 6 || pin.size() > 8) {
    return errors::New("PIN length can't be less 6 symbols or more than 8 symbols");
  }
  return nullptr;
}

}  // namespace

const Error& ErrNotInitialized() {
  static const Error err = errors::New("yubikey must be initialized before");
  return err;
}

Result<std::vector<std::string>> Readers(const piv::Opener& opener) {
  auto cards = piv::Cards(opener);
  if (!cards.ok()) return cards.error();
  std::vector<std::string> out;
  for (const auto& name : *cards) {
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower.find("yubikey") != std::string::npos) out.push_back(name);
  }
  return out;
}

Result<std::unique_ptr<Session>> New(SessionOptions options) {
  auto readers = Readers(options.opener);
  if (!readers.ok()) return readers.error();
  if (readers->empty()) return errors::New("no yubikey tokens found");
  if (readers->size() > 1) return errors::New("more than one yubikey tokens found");
  auto yk = piv::Open(readers->front(), options.opener);
  if (!yk.ok()) return yk.error();
  return std::unique_ptr<Session>(new Session(std::move(*yk), std::move(options)));
}

Session::Session(std::unique_ptr<piv::YubiKey> yk, SessionOptions options)
    : msg_(options.messages != nullptr ? options.messages : &std::cerr),
      yk_(std::move(yk)),
      app_name_(std::move(options.app_name)),
      clock_(options.clock),
      ask_(std::move(options.ask)) {
  if (clock_ == nullptr) {
    own_clock_ = std::make_unique<lib::clock::RealClock>();
    clock_ = own_clock_.get();
  }
  if (!ask_) ask_ = AskSecurely;
}

Session::~Session() = default;

Error Session::Login(const std::string& pin_cache_path) {
  auto cached = ReadCachedPIN(pin_cache_path);
  if (!cached.ok()) return cached.error();
  std::string pin = *cached;
  if (!pin.empty()) {
    if (Error err = yk_->Login(pin)) {
      Error cause = errors::Unwrap(err);
      bool wrong_pin = cause && dynamic_cast<const pcsc::AuthErr*>(cause.node()) != nullptr;
      if (!wrong_pin && cause) return err;
      pin.clear();
    } else {
      pin_ = pin;
    }
  }
  if (!pin.empty()) return nullptr;

  auto typed = ask_(kPINPrompt);
  if (!typed.ok()) return typed.error();
  pin = typed->empty() ? std::string(kDefaultPIN) : *typed;
  if (Error err = CheckPINLength(pin)) return err;
  if (Error err = yk_->Login(pin)) return err;
  pin_ = pin;
  if (!pin_cache_path.empty()) return CachePIN(pin, pin_cache_path);
  return nullptr;
}

Result<std::string> Session::PinPrompt() {
  auto typed = ask_(kPINPrompt);
  if (!typed.ok()) return typed.error();
  std::string pin = typed->empty() ? std::string(kDefaultPIN) : *typed;
  if (Error err = CheckPINLength(pin)) return err;
  return pin;
}

Result<piv::ManagementKey> Session::GetManagementKey() {
  if (mk_) return *mk_;
  auto stored = yk_->StoredManagementKey(pin_);
  if (!stored.ok()) {
    if (!errors::Is(stored.error(), piv::ErrManagementKeyNotStored())) return stored.error();
    stored = yk_->DefaultManagementKey();
    if (!stored.ok()) return stored.error();
  }
  mk_ = *stored;
  return *stored;
}

Error Session::Authenticate() {
  auto key = GetManagementKey();
  if (!key.ok()) return key.error();
  return yk_->CheckManagementKey(*key);
}

bool Session::IsDefaultManagementKey() {
  auto key = GetManagementKey();
  if (!key.ok()) return false;
  auto def = yk_->DefaultManagementKey();
  if (!def.ok()) return false;
  return key->algo == def->algo && key->key == def->key;
}

Error Session::ResetManagementKey() {
  auto current = GetManagementKey();
  if (!current.ok()) return current.error();
  auto next = current->Generate();
  if (!next.ok()) return next.error();
  if (Error err = yk_->SetManagementKey(*current, *next)) return err;
  mk_.reset();

  // From here on the card only knows the new key: every failure puts the
  // old key (and the old protected record) back, or the card's management
  // functions would be lost with the new key's only copy.
  std::optional<piv::ProtectedMetadata> old_protected;
  auto roll_back = [&](Error err) -> Error {
    if (old_protected) yk_->SetProtectedMetadata(*next, *old_protected);
    if (!yk_->SetManagementKey(*next, *current)) mk_ = *current;
    return err;
  };

  auto prot = yk_->GetProtectedMetadata(pin_);
  if (!prot.ok())
    return roll_back(errors::Errorf("failed to update protected metadata: %w", prot.error()));
  piv::ProtectedMetadata updated = *prot;
  updated.management_key = next->key;
  if (Error err = yk_->SetProtectedMetadata(*next, updated)) {
    return roll_back(errors::Errorf("failed to update protected metadata: %w", err));
  }
  old_protected = *prot;

  auto meta = yk_->GetMetadata();
  if (!meta.ok()) return roll_back(errors::Errorf("failed to update metadata: %w", meta.error()));
  meta->flags = piv::kFlagManagementKeyStored;
  if (Error err = yk_->SetMetadata(*meta)) {
    return roll_back(errors::Errorf("failed to update metadata: %w", err));
  }
  return nullptr;
}

Result<std::string> Session::AskNew(std::ostream& w, const std::string& what) {
  for (;;) {
    auto first = ask_(Sprintf("Please enter new %s:", what));
    if (!first.ok()) return first.error();
    if (first->size() != kCodeLength) {
      w << Sprintf("%s doesn't meet requirements\n", what) << std::flush;
      continue;
    }
    auto second = ask_(Sprintf("Please confirm new %s:", what));
    if (!second.ok()) return second.error();
    if (*second == *first) return *first;
    w << Sprintf("%s confirmation doesn't match\n", what) << std::flush;
  }
}

Error Session::AskPUK(std::ostream& w, const std::string& prompt, std::string* current,
                      std::string* next) {
  auto typed = ask_(Sprintf("%s", prompt));
  if (!typed.ok()) return typed.error();
  *current = typed->empty() ? std::string(kDefaultPUK) : *typed;
  w << "PUK requirements: " << Requirements() << "\n" << std::flush;
  auto fresh = AskNew(w, "PUK");
  if (!fresh.ok()) return fresh.error();
  *next = *fresh;
  return nullptr;
}

Error Session::AskChangePIN(std::ostream& w) {
  w << "You must change PIN and PUK codes\n"
    << "PIN/PUK requirements: " << Requirements() << "\n"
    << std::flush;
  auto pin = AskNew(w, "PIN");
  if (!pin.ok()) return pin.error();
  std::string old_puk, new_puk;
  if (Error err =
          AskPUK(w, "Please enter current PUK [press enter for default]:", &old_puk, &new_puk)) {
    return err;
  }
  if (Error err = SetPIN(*pin)) return err;
  if (Error err = SetPUK(old_puk, new_puk)) {
    if (err.Text().find("verification failed") != std::string::npos) {
      return errors::Errorf("wrong current PUK: %w", err);
    }
    return err;
  }
  return ResetManagementKey();
}

Error Session::SetPIN(const std::string& new_pin) {
  if (Error err = yk_->SetPIN(pin_, new_pin)) return err;
  pin_ = new_pin;
  return nullptr;
}

Error Session::SetPUK(const std::string& old_puk, const std::string& new_puk) {
  return yk_->SetPUK(old_puk, new_puk);
}

Error Session::UnblockPIN(const std::string& puk, const std::string& new_pin) {
  if (Error err = yk_->Unblock(puk, new_pin)) return err;
  pin_ = new_pin;
  return nullptr;
}

Result<GeneratedKey> Session::GenerateAuthenticationKey(int algorithm, int pin_policy,
                                                        int touch_policy) {
  auto mk = GetManagementKey();
  if (!mk.ok()) return mk.error();
  piv::Key policy;
  policy.algorithm = algorithm;
  policy.pin_policy = pin_policy;
  policy.touch_policy = touch_policy;
  auto pub = yk_->GenerateKey(*mk, slot_, policy);
  if (!pub.ok()) return pub.error();
  piv::KeyAuth auth;
  auth.pin = pin_;
  auto priv = yk_->PrivateKey(slot_, *pub, auth);
  if (!priv.ok()) return priv.error();
  return GeneratedKey{*pub, *priv};
}

Result<piv::Certificate> Session::AttestAuthentication() { return yk_->Attest(slot_); }

Error Session::UpdateAuthenticationCert(const piv::Certificate& cert) {
  auto mk = GetManagementKey();
  if (!mk.ok()) return mk.error();
  return yk_->SetCertificate(*mk, slot_, cert);
}

Result<piv::Certificate> Session::Certificate() { return yk_->GetCertificate(slot_); }

Result<piv::Certificate> Session::AttestationCertificate() { return yk_->AttestationCertificate(); }

Result<std::shared_ptr<dpop::KeySigner>> Session::Signer() {
  auto cert = yk_->GetCertificate(slot_);
  if (!cert.ok()) {
    if (errors::Is(cert.error(), pcsc::ErrObjectNotFound())) {
      return errors::Errorf("%w: %v", ErrNotInitialized(), cert.error());
    }
    return cert.error();
  }
  piv::PKey pub = piv::WrapPKey(X509_get_pubkey(cert->get()));
  if (!pub) return piv::OpenSSLError("read certificate's public key");
  piv::KeyAuth auth;
  auth.pin_prompt = [this] { return PinPrompt(); };
  auth.pin_policy = piv::kPINPolicyOnce;
  auto key = yk_->PrivateKey(slot_, pub, auth);
  if (!key.ok()) return key.error();
  return std::shared_ptr<dpop::KeySigner>(std::make_shared<TouchAwareSigner>(
      std::make_shared<CardSigner>(*key), clock_, std::chrono::seconds(1),
      [this] { SignTimeoutCallback(); }, [this] { SignFinishedCallback(); }));
}

void Session::SignTimeoutCallback() {
  if (Error err = notifier_.Notify(app_name_, kTouchNotice, lib::clock::Duration(0))) {
    *msg_ << err.Text();
  }
  *msg_ << kTouchNotice << '\a' << std::flush;
}

void Session::SignFinishedCallback() {
  *msg_ << " OK\n";
  HappyNewYearMsg(clock_->Now().Wall(), *msg_);
  *msg_ << std::flush;
}

Error Session::Close() {
  notifier_.Close();
  return yk_->Close();
}

void HappyNewYearMsg(lib::clock::WallTime t, std::ostream& out) {
  std::time_t secs = std::chrono::system_clock::to_time_t(
      std::chrono::time_point_cast<std::chrono::system_clock::duration>(t));
  std::tm local{};
  if (localtime_r(&secs, &local) == nullptr) return;
  int month = local.tm_mon + 1;
  int day = local.tm_mday;
  if ((month == 12 && day > 25) || (month == 1 && day < 14)) {
    out << "\nHAPPY NEW YEAR! \xF0\x9F\x8E\x84 \n";
  }
}

}  // namespace tq::fedcreds::yubikey
