// Keys on the card used through private-key objects: signatures, RSA
// decryption and ECDH by GENERAL AUTHENTICATE, with the PIN verified first as
// the key's PIN policy demands.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "fedcreds/piv/yubikey.h"

namespace tq::fedcreds::piv {

// Hash identifiers, numbered as the platform's hash registry numbers them.
enum class Hash : int {
  kNone = 0,
  kMD4 = 1,
  kMD5 = 2,
  kSHA1 = 3,
  kSHA224 = 4,
  kSHA256 = 5,
  kSHA384 = 6,
  kSHA512 = 7,
  kMD5SHA1 = 8,
  kRIPEMD160 = 9,
  kSHA3_224 = 10,
  kSHA3_256 = 11,
  kSHA3_384 = 12,
  kSHA3_512 = 13,
  kSHA512_224 = 14,
  kSHA512_256 = 15,
  kBLAKE2s_256 = 16,
  kBLAKE2b_256 = 17,
  kBLAKE2b_384 = 18,
  kBLAKE2b_512 = 19,
};

// Output size of a hash; 0 for kNone and unknown values.
size_t HashSize(Hash hash);

struct SignerOpts {
  Hash hash = Hash::kNone;
  bool pss = false;  // the probabilistic signature scheme, which the card cannot do
};

// How to get the PIN when one is needed.
struct KeyAuth {
  using LoginFunc = std::function<Error(const std::string& pin)>;

  std::string pin;                                            // used when not empty
  std::function<Result<std::string>()> pin_prompt;            // asked when no pin
  std::function<Error(const LoginFunc& login)> pin_provider;  // obtains the PIN and logs in
  int pin_policy = 0;                                         // the key's policy when known

  // Verifies the PIN as policy `pp` demands.
  Error AuthTx(YubiKey& yk, int pp) const;
  // AuthTx, then `op`.
  Result<Bytes> Do(YubiKey& yk, int pp, const std::function<Result<Bytes>()>& op) const;
};

// "mismatching key algorithms".
const Error& ErrKeyAlgorithmMismatch();

// A key on the card. Signatures come back in the card's format.
class CardPrivateKey {
 public:
  CardPrivateKey(YubiKey& yk, Slot slot, PKey pub, KeyAuth auth, int pp)
      : yk_(yk), slot_(slot), pub_(std::move(pub)), auth_(std::move(auth)), pp_(pp) {}
  virtual ~CardPrivateKey() = default;

  const PKey& Public() const { return pub_; }
  int pin_policy() const { return pp_; }
  // Signs `digest` (the whole message for Ed25519).
  virtual Result<Bytes> Sign(std::span<const uint8_t> digest, const SignerOpts& opts) = 0;

 protected:
  // GENERAL AUTHENTICATE with 82 00 and the element (`tag`, `value`); the
  // content of the answer's 0x82 element.
  Result<Bytes> Exchange(uint8_t algorithm, uint8_t tag, std::span<const uint8_t> value);

  YubiKey& yk_;
  Slot slot_;
  PKey pub_;
  KeyAuth auth_;
  int pp_;
};

class ECDSAPrivateKey : public CardPrivateKey {
 public:
  using CardPrivateKey::CardPrivateKey;
  Result<Bytes> Sign(std::span<const uint8_t> digest, const SignerOpts& opts) override;
  // ECDH with the peer's public key on the same curve.
  Result<Bytes> SharedKey(const PKey& peer);
};

class KeyEd25519 : public CardPrivateKey {
 public:
  using CardPrivateKey::CardPrivateKey;
  Result<Bytes> Sign(std::span<const uint8_t> message, const SignerOpts& opts) override;
};

class KeyRSA : public CardPrivateKey {
 public:
  using CardPrivateKey::CardPrivateKey;
  Result<Bytes> Sign(std::span<const uint8_t> digest, const SignerOpts& opts) override;
  Result<Bytes> Decrypt(std::span<const uint8_t> ciphertext);
};

// The PKCS#1 v1.5 signature block of `digest` for a modulus of `modulus_bits`.
Result<Bytes> PKCS1v15Block(std::span<const uint8_t> digest, Hash hash, int modulus_bits);

}  // namespace tq::fedcreds::piv
