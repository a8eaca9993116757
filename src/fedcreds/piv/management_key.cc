#include "fedcreds/piv/management_key.h"

#include "lib/gofmt/sprintf.h"

namespace tq::fedcreds::piv {

using lib::errors::Errorf;
using lib::errors::New;

std::string ManagementKeyAlgo::String() const {
  switch (value_) {
    case kTDES:
      return "TDES";
    case kAES128:
      return "AES128";
    case kAES192:
      return "AES192";
    case kAES256:
      return "AES256";
  }
  return lib::gofmt::Sprintf("unknown_%x", value_);
}

size_t ManagementKeyAlgo::KeyLen() const {
  switch (value_) {
    case kTDES:
    case kAES192:
      return 24;
    case kAES128:
      return 16;
    case kAES256:
      return 32;
  }
  return 0;
}

size_t ManagementKeyAlgo::ChallengeLen() const { return value_ == kTDES ? 8 : 16; }

Result<ManagementKeyAlgo> ParseManagementKeyType(std::span<const uint8_t> in) {
  if (in.size() != 1) return Errorf("unexpected input bytes len: %d", in.size());
  switch (in[0]) {
    case ManagementKeyAlgo::kTDES:
    case ManagementKeyAlgo::kAES128:
    case ManagementKeyAlgo::kAES192:
    case ManagementKeyAlgo::kAES256:
      return ManagementKeyAlgo(in[0]);
  }
  return Errorf("unsupported key algo: %02x", in[0]);
}

Result<BlockCipher> ManagementKey::Cipher() const {
  switch (algo.Byte()) {
    case ManagementKeyAlgo::kTDES:
      if (key.size() != 24) return Errorf("crypto/des: invalid key size %d", key.size());
      return BlockCipher(EVP_des_ede3_ecb(), key);
    case ManagementKeyAlgo::kAES128:
    case ManagementKeyAlgo::kAES192:
    case ManagementKeyAlgo::kAES256:
      switch (key.size()) {
        case 16:
          return BlockCipher(EVP_aes_128_ecb(), key);
        case 24:
          return BlockCipher(EVP_aes_192_ecb(), key);
        case 32:
          return BlockCipher(EVP_aes_256_ecb(), key);
      }
      return Errorf("crypto/aes: invalid key size %d", key.size());
  }
  return Errorf("unsupported key algo: %s", algo.String());
}

Result<ManagementKey> ManagementKey::Generate() const {
  ManagementKey next = *this;
  if (Error err = SystemRand()(next.key)) return Errorf("generate new management key: %w", err);
  return next;
}

const Bytes& FactoryDefaultManagementKey() {
  static const Bytes key = {0x9c, 0x4e, 0x7a, 0xb2, 0xd1, 0xf3, 0x6e, 0x58, 0xa9, 0xbc, 0x2d, 0x47,
                            0xf1, 0x6e, 0x3a, 0x5b, 0xd8, 0xc9, 0xf2, 0x4e, 0x7a, 0x1b, 0x6d, 0x3c};
  return key;
}

}  // namespace tq::fedcreds::piv
