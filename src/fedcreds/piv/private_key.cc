#include "fedcreds/piv/private_key.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>

#include <map>

#include "fedcreds/piv/tlv.h"

namespace tq::fedcreds::piv {

using lib::errors::As;
using lib::errors::Errorf;
using lib::errors::New;

namespace {

const std::map<Hash, Bytes>& DigestInfoPrefixes() {
  static const auto* table = new std::map<Hash, Bytes>{
      {Hash::kMD5,
       {0x30, 0x20, 0x30, 0x0c, 0x06, 0x08, 0x2a, 0x86, 0x48, 0x86, 0xf7, 0x0d, 0x02, 0x05, 0x05,
        0x00, 0x04, 0x10}},
      {Hash::kSHA1,
       {0x30, 0x21, 0x30, 0x09, 0x06, 0x05, 0x2b, 0x0e, 0x03, 0x02, 0x1a, 0x05, 0x00, 0x04, 0x14}},
      {Hash::kSHA224,
       {0x30, 0x2d, 0x30, 0x0d, 0x06, 0x09, 0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x02, 0x04,
        0x05, 0x00, 0x04, 0x1c}},
      {Hash::kSHA256,
       {0x30, 0x31, 0x30, 0x0d, 0x06, 0x09, 0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x02, 0x01,
        0x05, 0x00, 0x04, 0x20}},
      {Hash::kSHA384,
       {0x30, 0x41, 0x30, 0x0d, 0x06, 0x09, 0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x02, 0x02,
        0x05, 0x00, 0x04, 0x30}},
      {Hash::kSHA512,
       {0x30, 0x51, 0x30, 0x0d, 0x06, 0x09, 0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x02, 0x03,
        0x05, 0x00, 0x04, 0x40}},
      {Hash::kMD5SHA1, {}},
      {Hash::kRIPEMD160,
       {0x30, 0x20, 0x30, 0x08, 0x06, 0x06, 0x28, 0xcf, 0x06, 0x03, 0x00, 0x31, 0x04, 0x14}},
  };
  return *table;
}

Error UnsupportedHash(Hash hash) {
  return Errorf("unsupported hash algorithm: %d", static_cast<int>(hash));
}

Result<uint8_t> RSAAlg(const PKey& pub) {
  int bits = EVP_PKEY_get_bits(pub.get());
  if (bits == 1024) return uint8_t{0x06};
  if (bits == 2048) return uint8_t{0x07};
  return Errorf("unsupported rsa key size: %d", bits);
}

Result<uint8_t> ECAlg(const PKey& pub) {
  int bits = ECCurveBits(pub.get());
  if (bits == 256) return uint8_t{0x11};
  if (bits == 384) return uint8_t{0x14};
  return lib::errors::Make<UnsupportedCurveError>(bits);
}

}  // namespace

size_t HashSize(Hash hash) {
  switch (hash) {
    case Hash::kMD4:
    case Hash::kMD5:
      return 16;
    case Hash::kSHA1:
    case Hash::kRIPEMD160:
      return 20;
    case Hash::kSHA224:
    case Hash::kSHA3_224:
    case Hash::kSHA512_224:
      return 28;
    case Hash::kSHA256:
    case Hash::kSHA3_256:
    case Hash::kSHA512_256:
    case Hash::kBLAKE2s_256:
    case Hash::kBLAKE2b_256:
      return 32;
    case Hash::kMD5SHA1:
      return 36;
    case Hash::kSHA384:
    case Hash::kSHA3_384:
    case Hash::kBLAKE2b_384:
      return 48;
    case Hash::kSHA512:
    case Hash::kSHA3_512:
    case Hash::kBLAKE2b_512:
      return 64;
    case Hash::kNone:
      break;
  }
  return 0;
}

const Error& ErrKeyAlgorithmMismatch() {
  static const Error err = New("mismatching key algorithms");
  return err;
}

Error KeyAuth::AuthTx(YubiKey& yk, int pp) const {
  if (pp == kPINPolicyNever) return {};
  if (pp != kPINPolicyAlways && !yk.LoginNeeded()) return {};
  std::string use = pin;
  if (use.empty() && pin_provider) {
    return pin_provider([&yk](const std::string& p) { return yk.Login(p); });
  }
  if (use.empty() && pin_prompt) {
    auto typed = pin_prompt();
    if (!typed.ok()) return Errorf("pin prompt: %v", typed.error());
    use = *typed;
  }
  if (use.empty()) return New("pin required but wasn't provided");
  return yk.Login(use);
}

Result<Bytes> KeyAuth::Do(YubiKey& yk, int pp, const std::function<Result<Bytes>()>& op) const {
  if (Error err = AuthTx(yk, pp)) return err;
  return op();
}

Result<int> YubiKey::PinPolicyOf(Slot slot) {
  auto cert = Attest(slot);
  if (!cert.ok()) {
    auto apdu = As<pcsc::APDUError>(cert.error());
    if (apdu && apdu->Status() == 0x6D00) return int{kPINPolicyAlways};
    return Errorf("get attestation cert: %v", cert.error());
  }
  auto a = ParseAttestation(*cert);
  if (!a.ok()) return Errorf("parse attestation cert: %v", a.error());
  if (a->pin_policy >= kPINPolicyNever && a->pin_policy <= kPINPolicyAlways) return a->pin_policy;
  return int{kPINPolicyOnce};
}

Result<std::shared_ptr<CardPrivateKey>> YubiKey::PrivateKey(Slot slot, const PKey& pub,
                                                            const KeyAuth& auth) {
  int pp = kPINPolicyNever;
  if (auth.pin_policy >= kPINPolicyNever && auth.pin_policy <= kPINPolicyAlways) {
    pp = auth.pin_policy;
  } else if (!auth.pin.empty() || auth.pin_prompt) {
    auto policy = PinPolicyOf(slot);
    if (!policy.ok()) return policy.error();
    pp = *policy;
  }
  switch (pub ? EVP_PKEY_get_base_id(pub.get()) : 0) {
    case EVP_PKEY_EC:
      return std::shared_ptr<CardPrivateKey>(
          std::make_shared<ECDSAPrivateKey>(*this, slot, pub, auth, pp));
    case EVP_PKEY_ED25519:
      return std::shared_ptr<CardPrivateKey>(
          std::make_shared<KeyEd25519>(*this, slot, pub, auth, pp));
    case EVP_PKEY_RSA:
      return std::shared_ptr<CardPrivateKey>(std::make_shared<KeyRSA>(*this, slot, pub, auth, pp));
  }
  const char* name = pub ? EVP_PKEY_get0_type_name(pub.get()) : nullptr;
  return Errorf("unsupported public key type: %s", std::string(name != nullptr ? name : "<nil>"));
}

Result<Bytes> CardPrivateKey::Exchange(uint8_t algorithm, uint8_t tag,
                                       std::span<const uint8_t> value) {
  Bytes inner = {0x82, 0x00};
  Bytes element = MarshalASN1(tag, value);
  inner.insert(inner.end(), element.begin(), element.end());
  auto answer = yk_.RunCommand(
      pcsc::APDU{0x87, algorithm, static_cast<uint8_t>(slot_.key), MarshalASN1(0x7C, inner)});
  if (!answer.ok()) return answer.error();
  auto outer = UnmarshalASN1(*answer, 1, 0x1C);
  if (!outer.ok()) return Errorf("unmarshal response: %v", outer.error());
  auto result = UnmarshalASN1(outer->content, 2, 0x02);
  if (!result.ok()) return Errorf("unmarshal response signature: %v", result.error());
  return result->content;
}

Result<Bytes> ECDSAPrivateKey::Sign(std::span<const uint8_t> digest, const SignerOpts&) {
  return auth_.Do(yk_, pp_, [&]() -> Result<Bytes> {
    auto alg = ECAlg(pub_);
    if (!alg.ok()) return alg.error();
    size_t size = (ECCurveBits(pub_.get()) + 7) / 8;
    return Exchange(*alg, 0x81, digest.first(std::min(size, digest.size())));
  });
}

Result<Bytes> ECDSAPrivateKey::SharedKey(const PKey& peer) {
  int bits = ECCurveBits(pub_.get());
  if (ECCurveBits(peer.get()) != bits) return ErrKeyAlgorithmMismatch();
  BIGNUM *x = nullptr, *y = nullptr;
  bool ok = EVP_PKEY_get_bn_param(peer.get(), OSSL_PKEY_PARAM_EC_PUB_X, &x) == 1 &&
            EVP_PKEY_get_bn_param(peer.get(), OSSL_PKEY_PARAM_EC_PUB_Y, &y) == 1;
  Bytes point = {0x04};
  if (ok) {
    size_t size = (bits + 7) / 8;
    Bytes bx = BignumBytes(x, size), by = BignumBytes(y, size);
    point.insert(point.end(), bx.begin(), bx.end());
    point.insert(point.end(), by.begin(), by.end());
  }
  BN_free(x);
  BN_free(y);
  if (!ok) return OpenSSLError("reading peer point");
  return auth_.Do(yk_, pp_, [&]() -> Result<Bytes> {
    auto alg = ECAlg(pub_);
    if (!alg.ok()) return alg.error();
    return Exchange(*alg, 0x85, point);
  });
}

Result<Bytes> KeyEd25519::Sign(std::span<const uint8_t> message, const SignerOpts&) {
  return auth_.Do(yk_, pp_, [&]() { return Exchange(0x22, 0x81, message); });
}

Result<Bytes> PKCS1v15Block(std::span<const uint8_t> digest, Hash hash, int modulus_bits) {
  size_t hash_size = HashSize(hash);
  // Without a known size the digest cannot be checked.
  if (hash_size == 0) return UnsupportedHash(hash);
  if (digest.size() != hash_size) return New("input must be a hashed message");
  const auto& prefixes = DigestInfoPrefixes();
  auto prefix = prefixes.find(hash);
  if (prefix == prefixes.end()) return UnsupportedHash(hash);
  Bytes t = prefix->second;
  t.insert(t.end(), digest.begin(), digest.end());
  long k = (modulus_bits + 7) / 8;
  long pad = k - static_cast<long>(t.size()) - 3;
  if (pad < 0) return New("message too large");
  Bytes block = {0x00, 0x01};
  block.insert(block.end(), pad, 0xFF);
  block.push_back(0x00);
  block.insert(block.end(), t.begin(), t.end());
  return block;
}

Result<Bytes> KeyRSA::Sign(std::span<const uint8_t> digest, const SignerOpts& opts) {
  return auth_.Do(yk_, pp_, [&]() -> Result<Bytes> {
    if (opts.pss) return New("rsassa-pss signatures not supported");
    auto alg = RSAAlg(pub_);
    if (!alg.ok()) return alg.error();
    auto block = PKCS1v15Block(digest, opts.hash, EVP_PKEY_get_bits(pub_.get()));
    if (!block.ok()) return block.error();
    return Exchange(*alg, 0x81, *block);
  });
}

Result<Bytes> KeyRSA::Decrypt(std::span<const uint8_t> ciphertext) {
  return auth_.Do(yk_, pp_, [&]() -> Result<Bytes> {
    auto alg = RSAAlg(pub_);
    if (!alg.ok()) return alg.error();
    auto block = Exchange(*alg, 0x81, ciphertext);
    if (!block.ok()) return block.error();
    const Bytes& b = *block;
    for (size_t i = 2; i + 1 < b.size(); ++i) {
      if (b[i] == 0x00) return Bytes(b.begin() + i + 1, b.end());
    }
    return New("invalid pkcs#1 v1.5 padding");
  });
}

}  // namespace tq::fedcreds::piv
