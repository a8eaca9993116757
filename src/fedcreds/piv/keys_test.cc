#include "fedcreds/piv/keys.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "fedcreds/piv/testing/certs.h"
#include "fedcreds/piv/testing/session.h"
#include "fedcreds/piv/tlv.h"

namespace tq::fedcreds::piv {
namespace {

using lib::errors::As;
using lib::errors::Is;
using testing::CardEmulator;
using testing::DefaultKey;
using ::testing::ElementsAre;
using testing::EmulatedSession;
using testing::Extension;
using testing::GenerateTestKey;
using testing::MakeCertificate;
using ::testing::StartsWith;

std::shared_ptr<CardEmulator> Card() { return std::make_shared<CardEmulator>(5, 7, 1); }

bool SameKey(const PKey& a, const PKey& b) { return EVP_PKEY_eq(a.get(), b.get()) == 1; }

TEST(SlotTest, RetiredSlots) {
  EXPECT_EQ(RetiredKeyManagementSlot(0x82), (Slot{0x82, 0x5FC10D}));
  EXPECT_EQ(RetiredKeyManagementSlot(0x95), (Slot{0x95, 0x5FC120}));
  EXPECT_EQ(RetiredKeyManagementSlot(0x8A), (Slot{0x8A, 0x5FC115}));
  EXPECT_FALSE(RetiredKeyManagementSlot(0x81));
  EXPECT_FALSE(RetiredKeyManagementSlot(0x96));
  EXPECT_FALSE(RetiredKeyManagementSlot(0x9A));
}

TEST(SlotTest, WireBytes) {
  EXPECT_EQ(*AlgorithmByte(kAlgorithmEC256), 0x11);
  EXPECT_EQ(*AlgorithmByte(kAlgorithmEC384), 0x14);
  EXPECT_EQ(*AlgorithmByte(kAlgorithmEd25519), 0x22);
  EXPECT_EQ(*AlgorithmByte(kAlgorithmRSA1024), 0x06);
  EXPECT_EQ(*AlgorithmByte(kAlgorithmRSA2048), 0x07);
  EXPECT_FALSE(AlgorithmByte(0));
  EXPECT_FALSE(AlgorithmByte(6));
  EXPECT_EQ(*PINPolicyByte(3), 3);
  EXPECT_FALSE(PINPolicyByte(4));
  EXPECT_EQ(*TouchPolicyByte(1), 1);
  EXPECT_FALSE(TouchPolicyByte(0));
}

// A certificate whose DER is exactly `size` bytes.
Certificate CertificateOfSize(size_t size) {
  PKey key = GenerateTestKey("EC-256");
  for (int attempt = 0; attempt < 200; ++attempt) {
    for (size_t cn = 1; cn < 120; ++cn) {
      Certificate cert = MakeCertificate(key, nullptr, {}, std::string(cn, 'x'));
      size_t n = CertificateDer(cert).size();
      if (n == size) return cert;
      if (n > size) break;
    }
  }
  return nullptr;
}

TEST(CertificateTest, WriteBytesAndReadBack) {
  Certificate cert = CertificateOfSize(300);
  ASSERT_TRUE(cert);
  EmulatedSession s(Card());
  s.Clear();
  ASSERT_FALSE(s.yk->SetCertificate(DefaultKey(), kSlotAuthentication, cert));
  const pcsc::APDU& put = s.card->commands.back();
  ASSERT_EQ(put.data.size(), 318u);
  EXPECT_THAT(
      Bytes(put.data.begin(), put.data.begin() + 13),
      ElementsAre(0x5C, 0x03, 0x5F, 0xC1, 0x05, 0x53, 0x82, 0x01, 0x35, 0x70, 0x82, 0x01, 0x2C));
  Bytes der = CertificateDer(cert);
  EXPECT_TRUE(std::equal(der.begin(), der.end(), put.data.begin() + 13));
  EXPECT_THAT(Bytes(put.data.end() - 5, put.data.end()), ElementsAre(0x71, 0x01, 0x00, 0xFE, 0x00));
  // 318 data bytes go as a chained piece and a last piece.
  const Bytes& first = s.card->requests[s.card->requests.size() - 2];
  EXPECT_EQ(first[0], 0x10);
  EXPECT_EQ(first.size(), 260u);
  EXPECT_EQ(s.card->requests.back().size(), 5u + 63);

  // The object's content goes on after the certificate; the read keeps it alone.
  auto back = s.yk->GetCertificate(kSlotAuthentication);
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_EQ(CertificateDer(*back), der);
}

TEST(CertificateTest, ReadFailures) {
  EmulatedSession s(Card());
  Error missing = s.yk->GetCertificate(kSlotAuthentication).error();
  EXPECT_EQ(missing.Text(), "command failed: data object or application not found");
  EXPECT_TRUE(Is(missing, pcsc::ErrObjectNotFound()));

  struct Case {
    Bytes object;
    const char* prefix;
  } cases[] = {
      {{0x71, 0x01, 0x00}, "unmarshaling certificate: unexpected class=1 and tag=0x11"},
      {{0x70, 0x02, 0x30, 0x00}, "parsing certificate: "},
  };
  for (const auto& c : cases) {
    s.card->objects[0x5FC105] = c.object;
    EXPECT_THAT(s.yk->GetCertificate(kSlotAuthentication).error().Text(), StartsWith(c.prefix));
  }
  s.card->intercept = [](const pcsc::APDU& c) -> std::optional<Bytes> {
    if (c.instruction == 0xCB) return Bytes{0x54, 0x00, 0x90, 0x00};
    return std::nullopt;
  };
  EXPECT_EQ(s.yk->GetCertificate(kSlotAuthentication).error().Text(),
            "unmarshaling response: unexpected class=1 and tag=0x14");
}

TEST(CertificateTest, WriteNeedsManagementKey) {
  EmulatedSession s(Card());
  ManagementKey wrong = DefaultKey();
  wrong.key[3] ^= 0x80;
  Certificate cert = MakeCertificate(GenerateTestKey("EC-256"), nullptr);
  EXPECT_THAT(s.yk->SetCertificate(wrong, kSlotAuthentication, cert).Text(),
              StartsWith("authenticating with management key: auth challenge: "));
  s.card->intercept = [](const pcsc::APDU& c) -> std::optional<Bytes> {
    if (c.instruction == 0xDB) return Bytes{0x6A, 0x84};
    return std::nullopt;
  };
  EXPECT_EQ(s.yk->SetCertificate(DefaultKey(), kSlotAuthentication, cert).Text(),
            "command failed: smart card error 6a84: not enough memory");
}

TEST(GenerateKeyTest, AllAlgorithms) {
  struct Case {
    int algorithm;
    uint8_t wire;
    int base_id;
    int bits;
  } cases[] = {{kAlgorithmEC256, 0x11, EVP_PKEY_EC, 256},
               {kAlgorithmEC384, 0x14, EVP_PKEY_EC, 384},
               {kAlgorithmEd25519, 0x22, EVP_PKEY_ED25519, 256},
               {kAlgorithmRSA1024, 0x06, EVP_PKEY_RSA, 1024},
               {kAlgorithmRSA2048, 0x07, EVP_PKEY_RSA, 2048}};
  EmulatedSession s(Card());
  Slot slot = *RetiredKeyManagementSlot(0x82);
  for (const auto& c : cases) {
    s.Clear();
    auto pub = s.yk->GenerateKey(DefaultKey(), slot, Key{c.algorithm, 2, 3});
    ASSERT_TRUE(pub.ok()) << pub.error();
    EXPECT_EQ(EVP_PKEY_get_base_id(pub->get()), c.base_id);
    EXPECT_EQ(EVP_PKEY_get_bits(pub->get()), c.bits);
    EXPECT_TRUE(SameKey(*pub, s.card->keys[0x82].key));
    const pcsc::APDU& gen = s.card->commands.back();
    EXPECT_EQ(gen.instruction, 0x47);
    EXPECT_EQ(gen.param2, 0x82);
    EXPECT_THAT(gen.data,
                ElementsAre(0xAC, 0x09, 0x80, 0x01, c.wire, 0xAA, 0x01, 0x02, 0xAB, 0x01, 0x03));
  }
}

TEST(GenerateKeyTest, PolicyChecksComeAfterAuthentication) {
  EmulatedSession s(Card());
  struct Case {
    Key key;
    const char* text;
  } cases[] = {{{0, 1, 1}, "unsupported algorithm"},
               {{kAlgorithmEC256, 1, 0}, "unsupported touch policy"},
               {{kAlgorithmEC256, 0, 1}, "unsupported pin policy"},
               {{9, 0, 0}, "unsupported algorithm"}};
  for (const auto& c : cases) {
    s.Clear();
    EXPECT_EQ(s.yk->GenerateKey(DefaultKey(), kSlotAuthentication, c.key).error().Text(), c.text);
    EXPECT_EQ(s.Count(0x87), 2);
    EXPECT_TRUE(s.card->authenticated);
    EXPECT_EQ(s.Count(0x47), 0);
  }
}

Bytes Template(std::initializer_list<Bytes> elements) {
  Bytes inner;
  for (const auto& e : elements) inner.insert(inner.end(), e.begin(), e.end());
  return WriteElement(1, true, 0x49, inner);
}

TEST(DecodePublicTest, Errors) {
  Bytes point64(64, 1);
  Bytes compressed(65, 1);
  compressed[0] = 0x02;
  Bytes off_curve(65, 1);
  off_curve[0] = 0x04;
  EXPECT_EQ(DecodeECPublic(Template({WriteElement(2, false, 6, point64)}), 256).error().Text(),
            "unexpected points length: 64");
  EXPECT_EQ(DecodeECPublic(Template({WriteElement(2, false, 6, compressed)}), 256).error().Text(),
            "points were not uncompressed");
  EXPECT_EQ(DecodeECPublic(Template({WriteElement(2, false, 6, off_curve)}), 256).error().Text(),
            "resulting points are not on curve");
  EXPECT_EQ(DecodeECPublic(Bytes{0x7C, 0x00}, 256).error().Text(),
            "unmarshal response: unexpected class=1 and tag=0x1c");
  EXPECT_EQ(DecodeECPublic(Template({WriteElement(2, false, 1, point64)}), 256).error().Text(),
            "unmarshal points: unexpected class=2 and tag=0x1");
  EXPECT_EQ(DecodeEd25519Public(Template({WriteElement(2, false, 6, Bytes(31, 0))})).error().Text(),
            "unexpected points length: 31");

  Bytes modulus(128, 0xC3);
  EXPECT_EQ(DecodeRSAPublic(Template({WriteElement(2, false, 1, modulus),
                                      WriteElement(2, false, 2, Bytes(9, 0xFF))}))
                .error()
                .Text(),
            "returned exponent too large: 4722366482869645213695");
  EXPECT_EQ(DecodeRSAPublic(Template({WriteElement(2, false, 2, Bytes{1, 0, 1})})).error().Text(),
            "unmarshal modulus: unexpected class=2 and tag=0x2");
  EXPECT_THAT(DecodeRSAPublic(Template({WriteElement(2, false, 1, modulus)})).error().Text(),
              StartsWith("unmarshal exponent: "));
}

TEST(AttestTest, UnwrappedAndWrappedAnswers) {
  for (bool wrap : {false, true}) {
    auto card = Card();
    card->wrap_attestation = wrap;
    EmulatedSession s(card);
    auto pub = s.yk->GenerateKey(DefaultKey(), kSlotAuthentication,
                                 Key{kAlgorithmEC256, kPINPolicyAlways, kTouchPolicyCached});
    ASSERT_TRUE(pub.ok());
    auto cert = s.yk->Attest(kSlotAuthentication);
    ASSERT_TRUE(cert.ok()) << cert.error();
    // The certificate is longer than one answer: GET RESPONSE fetched the rest.
    EXPECT_THAT(s.card->requests.back(), ElementsAre(0x00, 0xC0, 0x00, 0x00, 0x00));
    EXPECT_THAT(s.card->requests[s.card->requests.size() - 2],
                ElementsAre(0x00, 0xF9, 0x9A, 0x00, 0x00));
    PKey subject = WrapPKey(X509_get_pubkey(cert->get()));
    EXPECT_TRUE(SameKey(subject, *pub));
    auto a = ParseAttestation(*cert);
    ASSERT_TRUE(a.ok()) << a.error();
    EXPECT_EQ(a->version, (Version{5, 7, 1}));
    EXPECT_EQ(a->serial, 10203040u);
    EXPECT_EQ(a->formfactor, 0x03);
    EXPECT_EQ(a->pin_policy, kPINPolicyAlways);
    EXPECT_EQ(a->touch_policy, kTouchPolicyCached);
  }
}

TEST(AttestTest, NoGeneratedKeyIsObjectNotFound) {
  EmulatedSession s(Card());
  auto r = s.yk->Attest(*RetiredKeyManagementSlot(0x83));
  ASSERT_FALSE(r.ok());
  EXPECT_TRUE(r.error() == pcsc::ErrObjectNotFound());
  s.card->attest_supported = false;
  EXPECT_EQ(s.yk->Attest(kSlotAuthentication).error().Text(),
            "command failed: smart card error 6d00");
  s.card->attest_supported = true;
  s.card->intercept = [](const pcsc::APDU&) -> std::optional<Bytes> {
    return Bytes{0x30, 0x01, 0x90, 0x00};
  };
  EXPECT_THAT(s.yk->Attest(kSlotAuthentication).error().Text(),
              StartsWith("parsing certificate: "));
}

TEST(ParseAttestationTest, Extensions) {
  const std::string kVersion = "1.3.6.1.4.1.41482.3.3";
  const std::string kSerial = "1.3.6.1.4.1.41482.3.7";
  const std::string kPolicy = "1.3.6.1.4.1.41482.3.8";
  const std::string kForm = "1.3.6.1.4.1.41482.3.9";
  struct Case {
    std::vector<Extension> ext;
    const char* error;  // empty: success
    Attestation want;
  } cases[] = {
      {{{kPolicy, {0x02, 0x03}}}, "", {{}, 0, 0, 2, 3}},
      {{{kPolicy, {0x04, 0x01}}}, "parsing extension: unrecognized pin policy: 0x4", {}},
      {{{kPolicy, {0x01, 0x00}}}, "parsing extension: unrecognized touch policy: 0x0", {}},
      {{{kPolicy, {0x01}}}, "parsing extension: expected 2 bytes from key policy, got: 1", {}},
      {{{kForm, {0x83}}}, "", {{}, 0, 0x83, 0, 0}},
      {{{kForm, {0x06}}}, "", {{}, 0, 0, 0, 0}},
      {{{kForm, {0x01, 0x02}}}, "parsing extension: expected 1 byte from formfactor, got: 2", {}},
      {{{kVersion, {5, 4}}},
       "parsing extension: expected 3 bytes for firmware version, got: 2",
       {}},
      {{{kVersion, {4, 3, 5}}, {kSerial, {0x02, 0x03, 0x01, 0x00, 0x01}}},
       "",
       {{4, 3, 5}, 65537, 0, 0, 0}},
      {{{kSerial, {0x02, 0x01, 0xFF}}}, "parsing extension: serial number was negative: -1", {}},
      {{{"1.3.6.1.4.1.41482.3.10", {0xFF}}}, "", {}},
  };
  PKey key = GenerateTestKey("EC-256");
  for (const auto& c : cases) {
    auto a = ParseAttestation(MakeCertificate(key, nullptr, c.ext));
    if (*c.error != 0) {
      EXPECT_EQ(a.error().Text(), c.error);
      continue;
    }
    ASSERT_TRUE(a.ok()) << a.error();
    EXPECT_EQ(a->version, c.want.version);
    EXPECT_EQ(a->serial, c.want.serial);
    EXPECT_EQ(a->formfactor, c.want.formfactor);
    EXPECT_EQ(a->pin_policy, c.want.pin_policy);
    EXPECT_EQ(a->touch_policy, c.want.touch_policy);
  }
  auto bad_serial = ParseAttestation(MakeCertificate(key, nullptr, {{kSerial, {0x04, 0x00}}}));
  EXPECT_THAT(bad_serial.error().Text(), StartsWith("parsing extension: parsing serial number: "));
}

TEST(ImportKeyTest, ElementsAndPolicies) {
  EmulatedSession s(Card());
  PKey ec = GenerateTestKey("EC-256");
  s.Clear();
  ASSERT_FALSE(s.yk->SetPrivateKeyInsecure(DefaultKey(), kSlotAuthentication, ec,
                                           Key{kAlgorithmRSA2048, 1, 2}));
  const pcsc::APDU& imp = s.card->commands.back();
  EXPECT_EQ(imp.instruction, 0xFE);
  EXPECT_EQ(imp.param1, 0x11);
  EXPECT_EQ(imp.param2, 0x9A);
  ASSERT_EQ(imp.data.size(), 2u + 32 + 6);
  EXPECT_THAT(Bytes(imp.data.begin(), imp.data.begin() + 2), ElementsAre(0x06, 0x20));
  EXPECT_THAT(Bytes(imp.data.end() - 6, imp.data.end()),
              ElementsAre(0xAA, 0x01, 0x01, 0xAB, 0x01, 0x02));

  PKey rsa = GenerateTestKey("RSA-2048");
  s.Clear();
  ASSERT_FALSE(s.yk->SetPrivateKeyInsecure(DefaultKey(), *RetiredKeyManagementSlot(0x82), rsa,
                                           Key{0, 2, 1}));
  const pcsc::APDU& rimp = s.card->commands.back();
  EXPECT_EQ(rimp.param1, 0x07);
  ASSERT_EQ(rimp.data.size(), 5u * (3 + 128) + 6);
  for (int i = 0; i < 5; ++i) {
    EXPECT_THAT(Bytes(rimp.data.begin() + i * 131, rimp.data.begin() + i * 131 + 3),
                ElementsAre(i + 1, 0x81, 0x80));
  }
  // The card rebuilt the same key from the CRT values.
  EXPECT_TRUE(SameKey(s.card->keys[0x82].key, rsa));
}

TEST(ImportKeyTest, Refusals) {
  EmulatedSession s(Card());
  Error curve = s.yk->SetPrivateKeyInsecure(DefaultKey(), kSlotAuthentication,
                                            GenerateTestKey("EC-224"), Key{0, 1, 1});
  EXPECT_EQ(curve.Text(), "unsupported curve: 224");
  ASSERT_NE(As<UnsupportedCurveError>(curve), nullptr);
  EXPECT_EQ(As<UnsupportedCurveError>(curve)->curve(), 224);
  EXPECT_TRUE(s.yk->SetPrivateKeyInsecure(DefaultKey(), kSlotAuthentication,
                                          GenerateTestKey("RSA-1536"),
                                          Key{0, 1, 1}) == ErrUnsupportedKeySize());
  EXPECT_EQ(s.yk->SetPrivateKeyInsecure(DefaultKey(), kSlotAuthentication,
                                        GenerateTestKey("ED25519"), Key{0, 1, 1})
                .Text(),
            "unsupported private key type");
  s.Clear();
  EXPECT_EQ(s.yk->SetPrivateKeyInsecure(DefaultKey(), kSlotAuthentication,
                                        GenerateTestKey("EC-384"), Key{0, 1, 5})
                .Text(),
            "unsupported touch policy");
  EXPECT_TRUE(s.card->authenticated);
}

}  // namespace
}  // namespace tq::fedcreds::piv
