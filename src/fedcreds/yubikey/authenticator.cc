#include "fedcreds/yubikey/authenticator.h"

#include <openssl/bio.h>
#include <openssl/pem.h>

#include <iostream>
#include <nlohmann/json.hpp>
#include <utility>

#include "fedcreds/dpop/proof.h"
#include "fedcreds/http/http.h"
#include "fedcreds/yubikey/pin_cache.h"
#include "fedcreds/yubikey/touch_signer.h"
#include "lib/errors/errors.h"
#include "lib/fs/atomic_write.h"
#include "lib/fs/path.h"
#include "lib/fs/real_file_system.h"
#include "lib/gofmt/sprintf.h"
#include "lib/log/field.h"

namespace tq::fedcreds::yubikey {

namespace errors = lib::errors;
using lib::gofmt::Sprintf;

namespace {

Result<std::string> CertificatePem(const piv::Certificate& cert) {
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
  if (!bio || PEM_write_bio_X509(bio.get(), cert.get()) != 1) {
    return piv::OpenSSLError("encode certificate");
  }
  char* data = nullptr;
  long n = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, static_cast<size_t>(n));
}

// Reads `name` of the configuration folder; an older copy in the store's
// folder is copied there with `mode` and removed once copied.
Result<std::string> ReadMoved(const std::string& config_dir, const std::string& store_dir,
                              const std::string& name, lib::fs::FileMode mode) {
  lib::fs::RealFileSystem fs;
  std::string path = lib::fs::Join({config_dir, name});
  auto data = fs.ReadFile(path);
  if (data.ok()) return data;
  std::string legacy = lib::fs::Join({store_dir, name});
  auto old = fs.ReadFile(legacy);
  if (!old.ok()) return old.error();
  if (!lib::fs::WriteFileAtomic(fs, path, *old, mode)) fs.Remove(legacy);
  return old;
}

class YubikeyAuthenticator final : public dpop::Authenticator {
 public:
  YubikeyAuthenticator(std::unique_ptr<Session> session, lib::log::Logger logger)
      : y_(std::move(session)), logger_(std::move(logger)) {}
  ~YubikeyAuthenticator() override { Close(); }

  Result<std::shared_ptr<dpop::KeySigner>> Signer() override {
    auto inner = y_->Signer();
    if (!inner.ok()) return errors::Errorf("get yubikey signer: %w", inner.error());
    Session* s = y_.get();
    return std::shared_ptr<dpop::KeySigner>(std::make_shared<TouchAwareSigner>(
        *inner, s->clock(), std::chrono::seconds(10), [s] { s->SignTimeoutCallback(); },
        [s] { s->SignFinishedCallback(); }));
  }

  Result<std::string> Attest(const std::string& client_id, const std::string& base_url) override {
    auto signer = Signer();
    if (!signer.ok()) return errors::Errorf("get signer: %w", signer.error());
    auto cred_id = dpop::CredIDFromPublic((*signer)->Public());
    if (!cred_id.ok()) return errors::Errorf("get credential ID: %w", cred_id.error());
    if (Error err = SendAttestation(client_id, base_url)) {
      logger_.Error("Attestation failed", {lib::log::NamedError("err", err)});
    } else {
      logger_.Debug("Successfully attested credentials");
    }
    return cred_id;
  }

  Error Close() override {
    if (!y_) return nullptr;
    Error err = y_->Close();
    y_.reset();
    return err;
  }

 private:
  Error SendAttestation(const std::string& client_id, const std::string& base_url) {
    logger_.Debug("Attesting DPOP yubikey slot");
    auto attestation = y_->AttestAuthentication();
    if (!attestation.ok()) return attestation.error();
    auto attestation_pem = CertificatePem(*attestation);
    if (!attestation_pem.ok()) return attestation_pem.error();
    logger_.Debug("Getting yubikey attestation certificate");
    auto intermediate = y_->AttestationCertificate();
    if (!intermediate.ok()) return intermediate.error();
    auto intermediate_pem = CertificatePem(*intermediate);
    if (!intermediate_pem.ok()) return intermediate_pem.error();

    nlohmann::ordered_json body;
    body["client_id"] = client_id;
    body["attestation_pem"] = *attestation_pem;
    body["intermediate_cert_pem"] = *intermediate_pem;
    http::Request req;
    req.method = "POST";
    req.url = base_url + "/oauth/attest_dpop";
    req.SetHeader("Content-Type", "application/json");
    req.body = body.dump();
    logger_.Debug(Sprintf("Sending attest request to %v", req.url));
    // A client of its own: the sign-in client's transports must not apply.
    http::Client client(std::make_shared<http::CurlTransport>());
    auto resp = client.Do(base::Context::Background(), std::move(req));
    if (!resp.ok()) return resp.error();
    if (resp->status != 200) {
      return errors::Errorf("attest request returned %d status code: %s", resp->status,
                            resp->status_text);
    }
    return nullptr;
  }

  std::unique_ptr<Session> y_;
  lib::log::Logger logger_;
};

}  // namespace

Result<std::unique_ptr<dpop::Authenticator>> LoadYubikey(
    const std::string& config_dir, const std::string& store_dir, bool interactive,
    const std::string& app_name, const lib::log::Logger& logger, SessionOptions options) {
  bool notify = false;
  if (auto text = ReadMoved(config_dir, store_dir, kTouchNotifyFile, 0660); text.ok()) {
    std::string value = *text;
    if (!value.empty() && value.back() == '\n') value.pop_back();
    notify = value == "yes";
  }
  if (!interactive && !notify) {
    logger.Debug(
        "Cannot use yubikey in non-interactive mode without enabled notifications; using no "
        "dpop auth");
    return std::unique_ptr<dpop::Authenticator>();
  }

  if (options.messages == nullptr) options.messages = &std::cerr;
  options.app_name = app_name;
  options.notify = notify;
  auto session = New(std::move(options));
  if (!session.ok()) return errors::Errorf("initialize yubikey: %w", session.error());
  auto fail = [&](Error err) -> Error {
    (*session)->Close();
    return err;
  };

  auto slot = piv::RetiredKeyManagementSlot(kProofKeyReference);
  if (!slot) return fail(errors::Errorf("failed to get yubikey slot %x", kProofKeyReference));
  (*session)->set_slot(*slot);

  logger.Debug("Logging in on yubikey...");
  lib::fs::RealFileSystem fs;
  std::string pin_path = lib::fs::Join({config_dir, kPinCacheFile});
  if (!fs.Stat(pin_path).ok()) {
    std::string legacy = lib::fs::Join({store_dir, kPinCacheFile});
    logger.Debug(Sprintf("No pin found at '%s'", pin_path));
    logger.Debug(Sprintf("Copying from '%s' to '%s'", legacy, pin_path));
    // The cache holds a secret: the moved copy keeps the owner-only mode.
    if (auto old = fs.ReadFile(legacy); old.ok()) {
      if (!lib::fs::WriteFileAtomic(fs, pin_path, *old, 0600)) fs.Remove(legacy);
    }
  }
  if (Error err = (*session)->Login(pin_path)) {
    return fail(errors::Errorf("login on yubikey: %w", err));
  }
  logger.Debug("Successfully logged in on yubikey");
  if (Error err = (*session)->Authenticate()) {
    return fail(errors::Errorf("authenticate on yubikey: %w", err));
  }
  if (auto signer = (*session)->Signer(); !signer.ok()) {
    return fail(errors::Errorf("get yubikey signer: %w", signer.error()));
  }
  return std::unique_ptr<dpop::Authenticator>(
      std::make_unique<YubikeyAuthenticator>(std::move(*session), logger));
}

Error InitYubikeyAuth(Session& y, const std::string& config_dir, std::ostream& w) {
  auto slot = piv::RetiredKeyManagementSlot(kProofKeyReference);
  if (!slot) return errors::Errorf("get %x PIV slot", kProofKeyReference);
  y.set_slot(*slot);
  std::string pin_path = lib::fs::Join({config_dir, kPinCacheFile});
  if (Error err = y.Login(pin_path)) return errors::Errorf("login on yubikey: %w", err);
  if (Error err = y.Authenticate()) return errors::Errorf("authenticate on yubikey: %w", err);
  if (y.IsDefaultPIN() || y.IsDefaultManagementKey()) {
    if (Error err = y.AskChangePIN(w)) return errors::Errorf("change pin: %w", err);
    if (Error err = y.Login(pin_path)) return errors::Errorf("login on yubikey: %w", err);
    if (Error err = y.Authenticate()) return errors::Errorf("authenticate on yubikey: %w", err);
  }
  auto key = y.GenerateAuthenticationKey(piv::kAlgorithmRSA2048, piv::kPINPolicyOnce,
                                         piv::kTouchPolicyAlways);
  if (!key.ok()) return key.error();
  auto cert = y.AttestAuthentication();
  if (!cert.ok()) return cert.error();
  return y.UpdateAuthenticationCert(*cert);
}

}  // namespace tq::fedcreds::yubikey
