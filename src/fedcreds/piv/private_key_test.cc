#include "fedcreds/piv/private_key.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <openssl/rsa.h>
#include <openssl/sha.h>

#include "fedcreds/piv/testing/certs.h"
#include "fedcreds/piv/testing/session.h"

namespace tq::fedcreds::piv {
namespace {

using testing::CardEmulator;
using testing::DefaultKey;
using ::testing::ElementsAre;
using testing::EmulatedSession;
using testing::GenerateTestKey;
using testing::PublicOf;
using ::testing::StartsWith;

Bytes Sha256(std::string_view text) {
  Bytes out(32);
  SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), out.data());
  return out;
}

bool VerifyDigest(const PKey& pub, const Bytes& digest, const Bytes& sig, bool rsa_sha256) {
  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(pub.get(), nullptr);
  bool ok = EVP_PKEY_verify_init(ctx) == 1;
  if (rsa_sha256) {
    ok = ok && EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) == 1 &&
         EVP_PKEY_CTX_set_signature_md(ctx, EVP_sha256()) == 1;
  }
  ok = ok && EVP_PKEY_verify(ctx, sig.data(), sig.size(), digest.data(), digest.size()) == 1;
  EVP_PKEY_CTX_free(ctx);
  return ok;
}

// A session with a key generated in slot 9A under the given policies.
struct KeySession : EmulatedSession {
  PKey pub;
  KeySession(int algorithm, int pin_policy, int touch_policy = kTouchPolicyNever)
      : EmulatedSession(std::make_shared<CardEmulator>(5, 7, 1)) {
    pub = *yk->GenerateKey(DefaultKey(), kSlotAuthentication,
                           Key{algorithm, pin_policy, touch_policy});
    Clear();
  }
  std::shared_ptr<CardPrivateKey> Private(KeyAuth auth) {
    auto k = yk->PrivateKey(kSlotAuthentication, pub, auth);
    EXPECT_TRUE(k.ok()) << k.error();
    return k.ok() ? *k : nullptr;
  }
};

TEST(PKCS1BlockTest, LayoutAndChecks) {
  Bytes digest = Sha256("abc");
  auto block = PKCS1v15Block(digest, Hash::kSHA256, 2048);
  ASSERT_TRUE(block.ok());
  ASSERT_EQ(block->size(), 256u);
  EXPECT_EQ((*block)[0], 0x00);
  EXPECT_EQ((*block)[1], 0x01);
  EXPECT_EQ(std::count(block->begin() + 2, block->begin() + 204, 0xFF), 202);
  EXPECT_EQ((*block)[204], 0x00);
  EXPECT_THAT(Bytes(block->begin() + 205, block->begin() + 224),
              ElementsAre(0x30, 0x31, 0x30, 0x0d, 0x06, 0x09, 0x60, 0x86, 0x48, 0x01, 0x65, 0x03,
                          0x04, 0x02, 0x01, 0x05, 0x00, 0x04, 0x20));
  EXPECT_TRUE(std::equal(digest.begin(), digest.end(), block->begin() + 224));

  EXPECT_EQ(PKCS1v15Block(Bytes(20, 1), Hash::kSHA256, 2048).error().Text(),
            "input must be a hashed message");
  EXPECT_EQ(PKCS1v15Block(Bytes(32, 1), Hash::kSHA3_256, 2048).error().Text(),
            "unsupported hash algorithm: 11");
  EXPECT_EQ(PKCS1v15Block(Bytes(32, 1), Hash::kNone, 2048).error().Text(),
            "unsupported hash algorithm: 0");
  EXPECT_EQ(PKCS1v15Block(Bytes(64, 1), Hash::kSHA512, 512).error().Text(), "message too large");
  auto md5sha1 = PKCS1v15Block(Bytes(36, 1), Hash::kMD5SHA1, 1024);
  ASSERT_TRUE(md5sha1.ok());
  EXPECT_EQ((*md5sha1)[128 - 37], 0x00);
}

TEST(SignTest, RsaBlockOnTheWire) {
  KeySession s(kAlgorithmRSA2048, kPINPolicyNever);
  auto key = s.Private({});
  Bytes digest = Sha256("proof");
  auto sig = key->Sign(digest, SignerOpts{Hash::kSHA256});
  ASSERT_TRUE(sig.ok()) << sig.error();
  EXPECT_EQ(sig->size(), 256u);
  EXPECT_TRUE(VerifyDigest(s.pub, digest, *sig, true));

  const pcsc::APDU& cmd = s.card->commands.back();
  EXPECT_EQ(cmd.instruction, 0x87);
  EXPECT_EQ(cmd.param1, 0x07);
  EXPECT_EQ(cmd.param2, 0x9A);
  ASSERT_EQ(cmd.data.size(), 266u);
  EXPECT_THAT(Bytes(cmd.data.begin(), cmd.data.begin() + 10),
              ElementsAre(0x7C, 0x82, 0x01, 0x06, 0x82, 0x00, 0x81, 0x82, 0x01, 0x00));
  EXPECT_EQ(s.card->requests[0][0], 0x10);  // chained by the transport
  EXPECT_EQ(s.Count(0x20), 0);              // PIN policy never

  EXPECT_EQ(key->Sign(digest, SignerOpts{Hash::kSHA256, true}).error().Text(),
            "rsassa-pss signatures not supported");
  EXPECT_EQ(key->Sign(Bytes(20, 0), SignerOpts{Hash::kSHA256}).error().Text(),
            "input must be a hashed message");
}

TEST(SignTest, EcdsaCutsLongDigests) {
  for (int algorithm : {kAlgorithmEC256, kAlgorithmEC384}) {
    KeySession s(algorithm, kPINPolicyNever);
    auto key = s.Private({});
    Bytes digest(64);
    for (size_t i = 0; i < digest.size(); ++i) digest[i] = static_cast<uint8_t>(i * 7);
    auto sig = key->Sign(digest, {});
    ASSERT_TRUE(sig.ok()) << sig.error();
    size_t size = algorithm == kAlgorithmEC256 ? 32 : 48;
    Bytes cut(digest.begin(), digest.begin() + size);
    EXPECT_TRUE(VerifyDigest(s.pub, cut, *sig, false));
    const pcsc::APDU& cmd = s.card->commands.back();
    EXPECT_EQ(cmd.param1, algorithm == kAlgorithmEC256 ? 0x11 : 0x14);
    EXPECT_THAT(Bytes(cmd.data.begin(), cmd.data.begin() + 6),
                ElementsAre(0x7C, size + 4, 0x82, 0x00, 0x81, size));
  }
}

TEST(SignTest, Ed25519SignsTheMessage) {
  KeySession s(kAlgorithmEd25519, kPINPolicyNever);
  auto key = s.Private({});
  std::string message = "a whole message, not a digest";
  auto sig = key->Sign(Bytes(message.begin(), message.end()), {});
  ASSERT_TRUE(sig.ok()) << sig.error();
  ASSERT_EQ(sig->size(), 64u);
  EVP_MD_CTX* md = EVP_MD_CTX_new();
  EVP_DigestVerifyInit(md, nullptr, nullptr, nullptr, s.pub.get());
  EXPECT_EQ(
      EVP_DigestVerify(md, sig->data(), sig->size(),
                       reinterpret_cast<const unsigned char*>(message.data()), message.size()),
      1);
  EVP_MD_CTX_free(md);
  EXPECT_EQ(s.card->commands.back().param1, 0x22);
}

TEST(DecryptTest, RsaUnpadding) {
  KeySession s(kAlgorithmRSA1024, kPINPolicyNever);
  auto key = std::dynamic_pointer_cast<KeyRSA>(s.Private({}));
  ASSERT_TRUE(key);
  const std::string secret = "secret";
  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(s.pub.get(), nullptr);
  Bytes ct(128);
  size_t len = ct.size();
  ASSERT_EQ(EVP_PKEY_encrypt_init(ctx), 1);
  EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING);
  ASSERT_EQ(EVP_PKEY_encrypt(ctx, ct.data(), &len,
                             reinterpret_cast<const unsigned char*>(secret.data()), secret.size()),
            1);
  EVP_PKEY_CTX_free(ctx);
  auto plain = key->Decrypt(ct);
  ASSERT_TRUE(plain.ok()) << plain.error();
  EXPECT_EQ(std::string(plain->begin(), plain->end()), secret);
  EXPECT_EQ(s.card->commands.back().param1, 0x06);

  struct Case {
    Bytes block;
    const char* text;  // empty: the plaintext is {7}
  } cases[] = {
      {{0x00, 0x02, 0x11, 0x22, 0x00}, "invalid pkcs#1 v1.5 padding"},
      {{0x00, 0x02, 0x11, 0x22, 0x33}, "invalid pkcs#1 v1.5 padding"},
      {{0x00, 0x02, 0x11, 0x00, 0x07}, ""},
      {{0x09, 0x09, 0x00, 0x07}, ""},  // the first two bytes are not examined
  };
  for (const auto& c : cases) {
    s.card->intercept = [&c](const pcsc::APDU&) -> std::optional<Bytes> {
      Bytes answer = {0x7C, static_cast<uint8_t>(c.block.size() + 2), 0x82,
                      static_cast<uint8_t>(c.block.size())};
      answer.insert(answer.end(), c.block.begin(), c.block.end());
      answer.insert(answer.end(), {0x90, 0x00});
      return answer;
    };
    auto r = key->Decrypt(ct);
    if (*c.text != 0) {
      EXPECT_EQ(r.error().Text(), c.text);
    } else {
      ASSERT_TRUE(r.ok()) << r.error();
      EXPECT_THAT(*r, ElementsAre(7));
    }
  }
}

TEST(ExchangeTest, AnswerErrors) {
  KeySession s(kAlgorithmEC256, kPINPolicyNever);
  auto key = s.Private({});
  struct Case {
    Bytes answer;
    const char* text;
  } cases[] = {
      {{0x7D, 0x00, 0x90, 0x00}, "unmarshal response: unexpected class=1 and tag=0x1d"},
      {{0x7C, 0x02, 0x81, 0x00, 0x90, 0x00},
       "unmarshal response signature: unexpected class=2 and tag=0x1"},
      {{0x69, 0x82}, "command failed: smart card error 6982: security status not satisfied"},
  };
  for (const auto& c : cases) {
    s.card->intercept = [&c](const pcsc::APDU&) -> std::optional<Bytes> { return c.answer; };
    EXPECT_EQ(key->Sign(Bytes(32, 1), {}).error().Text(), c.text);
  }
}

TEST(SharedKeyTest, EcdhWithPeer) {
  KeySession s(kAlgorithmEC256, kPINPolicyNever);
  auto key = std::dynamic_pointer_cast<ECDSAPrivateKey>(s.Private({}));
  ASSERT_TRUE(key);
  PKey peer = GenerateTestKey("EC-256");
  auto secret = key->SharedKey(PublicOf(peer));
  ASSERT_TRUE(secret.ok()) << secret.error();

  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(peer.get(), nullptr);
  size_t len = 0;
  EVP_PKEY_derive_init(ctx);
  EVP_PKEY_derive_set_peer(ctx, s.pub.get());
  EVP_PKEY_derive(ctx, nullptr, &len);
  Bytes want(len);
  EVP_PKEY_derive(ctx, want.data(), &len);
  EVP_PKEY_CTX_free(ctx);
  EXPECT_EQ(*secret, want);
  const pcsc::APDU& cmd = s.card->commands.back();
  EXPECT_THAT(Bytes(cmd.data.begin(), cmd.data.begin() + 7),
              ElementsAre(0x7C, 0x45, 0x82, 0x00, 0x85, 0x41, 0x04));

  s.Clear();
  EXPECT_TRUE(key->SharedKey(PublicOf(GenerateTestKey("EC-384"))).error() ==
              ErrKeyAlgorithmMismatch());
  EXPECT_TRUE(s.card->requests.empty());
}

TEST(PinPolicyTest, FromAuthOrAttestation) {
  KeySession s(kAlgorithmEC256, kPINPolicyAlways);
  // Neither PIN nor prompt: policy never, no card exchange.
  auto quiet = s.Private({});
  EXPECT_EQ(quiet->pin_policy(), kPINPolicyNever);
  EXPECT_TRUE(s.card->requests.empty());
  // A provider alone does not ask the card either.
  KeyAuth provider;
  provider.pin_provider = [](const KeyAuth::LoginFunc&) { return Error(); };
  EXPECT_EQ(s.Private(provider)->pin_policy(), kPINPolicyNever);
  EXPECT_TRUE(s.card->requests.empty());
  // With a PIN the policy comes from the attestation.
  KeyAuth with_pin;
  with_pin.pin = CardEmulator::kDefaultPIN;
  EXPECT_EQ(s.Private(with_pin)->pin_policy(), kPINPolicyAlways);
  EXPECT_EQ(s.Count(0xF9), 1);
  // A known policy is taken as given.
  KeyAuth known = with_pin;
  known.pin_policy = kPINPolicyOnce;
  s.Clear();
  EXPECT_EQ(s.Private(known)->pin_policy(), kPINPolicyOnce);
  EXPECT_TRUE(s.card->requests.empty());
  // An older card without ATTEST: policy always.
  s.card->attest_supported = false;
  EXPECT_EQ(s.Private(with_pin)->pin_policy(), kPINPolicyAlways);
  s.card->intercept = [](const pcsc::APDU&) -> std::optional<Bytes> { return Bytes{0x6A, 0x84}; };
  EXPECT_EQ(s.yk->PrivateKey(kSlotAuthentication, s.pub, with_pin).error().Text(),
            "get attestation cert: command failed: smart card error 6a84: not enough memory");
  s.card->intercept = nullptr;
  EXPECT_EQ(s.yk->PrivateKey(kSlotAuthentication, nullptr, {}).error().Text(),
            "unsupported public key type: <nil>");
}

TEST(PinPolicyTest, VerificationPerPolicy) {
  {
    // Always: every signature verifies the PIN, without asking first.
    KeySession s(kAlgorithmEC256, kPINPolicyAlways);
    s.card->attest_supported = false;
    KeyAuth auth;
    auth.pin = CardEmulator::kDefaultPIN;
    auto key = s.Private(auth);
    s.Clear();
    ASSERT_TRUE(key->Sign(Bytes(32, 1), {}).ok());
    ASSERT_TRUE(key->Sign(Bytes(32, 2), {}).ok());
    EXPECT_EQ(s.Count(0x20), 2);
    for (const auto& c : s.card->commands) {
      if (c.instruction == 0x20) EXPECT_EQ(c.data.size(), 8u);
    }
  }
  {
    // Once: the first use logs in, later ones only ask.
    KeySession s(kAlgorithmEC256, kPINPolicyOnce);
    int prompts = 0;
    KeyAuth auth;
    auth.pin_prompt = [&]() -> Result<std::string> {
      ++prompts;
      return std::string(CardEmulator::kDefaultPIN);
    };
    auto key = s.Private(auth);
    EXPECT_EQ(key->pin_policy(), kPINPolicyOnce);
    ASSERT_TRUE(key->Sign(Bytes(32, 1), {}).ok());
    ASSERT_TRUE(key->Sign(Bytes(32, 2), {}).ok());
    EXPECT_EQ(prompts, 1);
  }
  {
    KeySession s(kAlgorithmEC256, kPINPolicyOnce);
    KeyAuth provider;
    provider.pin_policy = kPINPolicyOnce;
    std::string given;
    provider.pin_provider = [&](const KeyAuth::LoginFunc& login) {
      given = "000000";
      Error err = login(given);
      return err ? err : Error();
    };
    auto key = s.Private(provider);
    EXPECT_EQ(key->Sign(Bytes(32, 1), {}).error().Text(),
              "verify pin: verification failed (2 retries remaining)");
    EXPECT_EQ(s.card->pin_retries, 2);
  }
  {
    KeySession s(kAlgorithmEC256, kPINPolicyOnce);
    KeyAuth none;
    none.pin_policy = kPINPolicyOnce;
    EXPECT_EQ(s.Private(none)->Sign(Bytes(32, 1), {}).error().Text(),
              "pin required but wasn't provided");
    KeyAuth failing;
    failing.pin_policy = kPINPolicyOnce;
    failing.pin_prompt = []() -> Result<std::string> { return lib::errors::New("no console"); };
    EXPECT_EQ(s.Private(failing)->Sign(Bytes(32, 1), {}).error().Text(), "pin prompt: no console");
  }
}

}  // namespace
}  // namespace tq::fedcreds::piv
