// A session with the PIV application of a hardware key over PC/SC.
//
// Each operation runs in a card transaction of its own. A PIN verification
// or a management-key authentication stays in force on the card for the
// following transactions of the same connection, and the operations that
// need them rely on that.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fedcreds/pcsc/transport.h"
#include "fedcreds/piv/crypto.h"
#include "fedcreds/piv/keys.h"
#include "fedcreds/piv/management_key.h"
#include "fedcreds/piv/metadata.h"

namespace tq::fedcreds::piv {

class CardPrivateKey;
struct KeyAuth;

// "required %s version, but used yubikey of version %s".
class VersionErr : public lib::errors::Node {
 public:
  VersionErr(std::string cur_version, std::string min_version);
  const std::string& cur_version() const { return cur_version_; }
  const std::string& min_version() const { return min_version_; }

 private:
  std::string cur_version_;
  std::string min_version_;
};

// How sessions are opened: the random source (system's when empty) and the
// resource-manager context (the system's service when empty).
struct Opener {
  RandSource rand;
  std::function<Result<std::unique_ptr<pcsc::Client>>()> new_client;
};

class YubiKey;

// Reader names of the system's service.
Result<std::vector<std::string>> Cards(const Opener& opener = {});
// Opens the key in `reader` and selects its PIV application.
Result<std::unique_ptr<YubiKey>> Open(const std::string& reader, const Opener& opener = {});

class YubiKey {
 public:
  ~YubiKey();
  YubiKey(const YubiKey&) = delete;
  YubiKey& operator=(const YubiKey&) = delete;

  // Closes the connection, then the context.
  Error Close();
  piv::Version Version() const;
  Result<uint32_t> Serial();

  // PIN and PUK.
  Error AuthPIN(const std::string& pin);
  Result<int> Retries();
  Error SetPIN(const std::string& old_pin, const std::string& new_pin);
  Error Unblock(const std::string& puk, const std::string& new_pin);
  Error SetPUK(const std::string& old_puk, const std::string& new_puk);
  // Blocks PIN and PUK and resets the application to its factory state.
  Error Reset();

  // Management key.
  Error CheckManagementKey(const ManagementKey& key);
  Result<ManagementKey> DefaultManagementKey();
  Result<ManagementKeyAlgo> GetManagementKeyAlgo();
  Error SetManagementKey(const ManagementKey& old_key, const ManagementKey& new_key);

  // Keys and certificates.
  Result<Certificate> GetCertificate(Slot slot);
  Result<Certificate> AttestationCertificate();
  Error SetCertificate(const ManagementKey& key, Slot slot, const Certificate& cert);
  Result<Certificate> Attest(Slot slot);
  Result<PKey> GenerateKey(const ManagementKey& key, Slot slot, const Key& policy);
  Error SetPrivateKeyInsecure(const ManagementKey& key, Slot slot, const PKey& private_key,
                              const Key& policy);

  // Metadata objects; a missing object reads as an empty record.
  Result<Metadata> GetMetadata();
  Error SetMetadata(const Metadata& m);
  Result<ProtectedMetadata> GetProtectedMetadata(const std::string& pin);
  Error SetProtectedMetadata(const ManagementKey& key, const ProtectedMetadata& m);
  // The management key stored in the protected object.
  Result<ManagementKey> StoredManagementKey(const std::string& pin);

  // A private-key object for the key in `slot` whose public key is `pub`.
  Result<std::shared_ptr<CardPrivateKey>> PrivateKey(Slot slot, const PKey& pub,
                                                     const KeyAuth& auth);

  // Card commands for the private-key objects (each begins its own transaction).
  Result<Bytes> RunCommand(const pcsc::APDU& apdu);  // "command failed: %w" around failures
  Error Login(const std::string& pin);               // VERIFY; errors as ykLogin
  bool LoginNeeded();
  // The PIN policy of the key in `slot` from its attestation.
  Result<int> PinPolicyOf(Slot slot);

 private:
  friend Result<std::unique_ptr<YubiKey>> Open(const std::string&, const Opener&);
  YubiKey(std::unique_ptr<pcsc::Client> client, std::unique_ptr<pcsc::Handle> handle,
          RandSource rand)
      : client_(std::move(client)), handle_(std::move(handle)), rand_(std::move(rand)) {}

  // Runs `fn` inside one transaction, ending it on every path;
  // "begin transaction: %w" when none can begin.
  Error InTx(const std::function<Error(pcsc::Tx&)>& fn);

  Error Authenticate(pcsc::Tx& tx, const ManagementKey& key, const RandSource& rand);
  Result<ManagementKeyMetadata> ManagementKeyMetadataFromCard();
  bool AtLeast(int major, int minor) const;

  std::unique_ptr<pcsc::Client> client_;
  std::unique_ptr<pcsc::Handle> handle_;
  RandSource rand_;
  uint8_t version_[3] = {0, 0, 0};
  bool closed_ = false;
};

// Commands shared by the session's files.
namespace internal {
Error SelectApplication(pcsc::Tx& tx, const Bytes& aid);
Error Login(pcsc::Tx& tx, const std::string& pin);
Error ChangePUK(pcsc::Tx& tx, const std::string& old_puk, const std::string& new_puk);
Result<Bytes> EncodePIN(const std::string& pin);
extern const Bytes kPIVAID;
extern const Bytes kYubikeyAID;
}  // namespace internal

}  // namespace tq::fedcreds::piv
