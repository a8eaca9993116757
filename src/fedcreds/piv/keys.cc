#include "fedcreds/piv/keys.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/err.h>
#include <openssl/obj_mac.h>
#include <openssl/param_build.h>

#include <map>

#include "fedcreds/piv/tlv.h"
#include "fedcreds/piv/yubikey.h"
#include "lib/gofmt/sprintf.h"

namespace tq::fedcreds::piv {

using lib::errors::As;
using lib::errors::Errorf;
using lib::errors::New;
using pcsc::APDU;

namespace {

using BN = std::unique_ptr<BIGNUM, decltype(&BN_free)>;
BN NewBN(BIGNUM* n = nullptr) { return BN(n != nullptr ? n : BN_new(), BN_free); }

std::optional<uint8_t> Lookup(const std::map<int, uint8_t>& table, int key) {
  auto it = table.find(key);
  if (it == table.end()) return std::nullopt;
  return it->second;
}

// Elements of the GENERATE answer: the 7F49 template's content.
Result<Bytes> PublicTemplate(std::span<const uint8_t> answer) {
  auto e = UnmarshalASN1(answer, 1, 0x49);
  if (!e.ok()) return Errorf("unmarshal response: %v", e.error());
  return e->content;
}

PKey PKeyFromParams(const char* type, OSSL_PARAM_BLD* bld, int selection) {
  OSSL_PARAM* params = OSSL_PARAM_BLD_to_param(bld);
  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_name(nullptr, type, nullptr);
  EVP_PKEY* key = nullptr;
  if (params != nullptr && ctx != nullptr && EVP_PKEY_fromdata_init(ctx) == 1) {
    EVP_PKEY_fromdata(ctx, &key, selection, params);
  }
  EVP_PKEY_CTX_free(ctx);
  OSSL_PARAM_free(params);
  return WrapPKey(key);
}

const char* CurveName(int bits) {
  switch (bits) {
    case 256:
      return SN_X9_62_prime256v1;
    case 384:
      return SN_secp384r1;
  }
  return nullptr;
}

// The private-key elements of IMPORT KEY and the algorithm they imply.
struct ImportElements {
  int algorithm = 0;
  Bytes data;
};

void AppendElement(Bytes& out, uint8_t tag, const BIGNUM* value, size_t size) {
  out.push_back(tag);
  if (size >= 128) out.push_back(0x81);
  out.push_back(static_cast<uint8_t>(size));
  Bytes v = BignumBytes(value, size);
  out.insert(out.end(), v.end() - size, v.end());
}

Result<ImportElements> PrivateElements(const PKey& key) {
  ImportElements out;
  int type = key ? EVP_PKEY_get_base_id(key.get()) : 0;
  if (type == EVP_PKEY_EC) {
    int bits = EVP_PKEY_get_bits(key.get());
    size_t size = 0;
    if (bits == 256) {
      out.algorithm = kAlgorithmEC256;
      size = 32;
    } else if (bits == 384) {
      out.algorithm = kAlgorithmEC384;
      size = 48;
    } else {
      return lib::errors::Make<UnsupportedCurveError>(bits);
    }
    BIGNUM* d = nullptr;
    if (EVP_PKEY_get_bn_param(key.get(), OSSL_PKEY_PARAM_PRIV_KEY, &d) != 1) {
      return OpenSSLError("reading private scalar");
    }
    BN scalar = NewBN(d);
    AppendElement(out.data, 0x06, scalar.get(), size);
    return out;
  }
  if (type == EVP_PKEY_RSA) {
    int bits = EVP_PKEY_get_bits(key.get());
    size_t size = 0;
    if (bits == 1024) {
      out.algorithm = kAlgorithmRSA1024;
      size = 64;
    } else if (bits == 2048) {
      out.algorithm = kAlgorithmRSA2048;
      size = 128;
    } else {
      return ErrUnsupportedKeySize();
    }
    BIGNUM *p = nullptr, *q = nullptr, *d = nullptr;
    bool ok = EVP_PKEY_get_bn_param(key.get(), OSSL_PKEY_PARAM_RSA_FACTOR1, &p) == 1 &&
              EVP_PKEY_get_bn_param(key.get(), OSSL_PKEY_PARAM_RSA_FACTOR2, &q) == 1 &&
              EVP_PKEY_get_bn_param(key.get(), OSSL_PKEY_PARAM_RSA_D, &d) == 1;
    BN bp = NewBN(p), bq = NewBN(q), bd = NewBN(d);
    if (!ok) return OpenSSLError("reading rsa private key");
    // The CRT values, computed from D, P and Q.
    std::unique_ptr<BN_CTX, decltype(&BN_CTX_free)> ctx(BN_CTX_new(), BN_CTX_free);
    BN p1 = NewBN(), q1 = NewBN(), dp = NewBN(), dq = NewBN(), qinv = NewBN();
    if (!BN_sub(p1.get(), bp.get(), BN_value_one()) ||
        !BN_sub(q1.get(), bq.get(), BN_value_one()) ||
        !BN_mod(dp.get(), bd.get(), p1.get(), ctx.get()) ||
        !BN_mod(dq.get(), bd.get(), q1.get(), ctx.get()) ||
        BN_mod_inverse(qinv.get(), bq.get(), bp.get(), ctx.get()) == nullptr) {
      return OpenSSLError("computing crt values");
    }
    AppendElement(out.data, 0x01, bp.get(), size);
    AppendElement(out.data, 0x02, bq.get(), size);
    AppendElement(out.data, 0x03, dp.get(), size);
    AppendElement(out.data, 0x04, dq.get(), size);
    AppendElement(out.data, 0x05, qinv.get(), size);
    return out;
  }
  return New("unsupported private key type");
}

struct PolicyBytes {
  uint8_t algorithm, pin, touch;
};

Result<PolicyBytes> WireBytes(int algorithm, const Key& policy) {
  auto alg = AlgorithmByte(algorithm);
  if (!alg) return New("unsupported algorithm");
  auto touch = TouchPolicyByte(policy.touch_policy);
  if (!touch) return New("unsupported touch policy");
  auto pin = PINPolicyByte(policy.pin_policy);
  if (!pin) return New("unsupported pin policy");
  return PolicyBytes{*alg, *pin, *touch};
}

}  // namespace

std::optional<Slot> RetiredKeyManagementSlot(uint32_t key) {
  static const auto* table = [] {
    auto* t = new std::map<uint32_t, Slot>();
    for (uint32_t k = 0x82; k <= 0x95; ++k) (*t)[k] = Slot{k, 0x5FC10D + (k - 0x82)};
    return t;
  }();
  auto it = table->find(key);
  if (it == table->end()) return std::nullopt;
  return it->second;
}

std::optional<uint8_t> AlgorithmByte(int algorithm) {
  static const std::map<int, uint8_t> kTable = {{kAlgorithmEC256, 0x11},
                                                {kAlgorithmEC384, 0x14},
                                                {kAlgorithmEd25519, 0x22},
                                                {kAlgorithmRSA1024, 0x06},
                                                {kAlgorithmRSA2048, 0x07}};
  return Lookup(kTable, algorithm);
}

std::optional<uint8_t> PINPolicyByte(int policy) {
  static const std::map<int, uint8_t> kTable = {{1, 1}, {2, 2}, {3, 3}};
  return Lookup(kTable, policy);
}

std::optional<uint8_t> TouchPolicyByte(int policy) {
  static const std::map<int, uint8_t> kTable = {{1, 1}, {2, 2}, {3, 3}};
  return Lookup(kTable, policy);
}

UnsupportedCurveError::UnsupportedCurveError(int curve)
    : Node(lib::gofmt::Sprintf("unsupported curve: %d", curve)), curve_(curve) {}

const Error& ErrUnsupportedKeySize() {
  static const Error err = New("unsupported key size");
  return err;
}

Error Attestation::AddExt(const std::string& oid, bool /*critical*/,
                          std::span<const uint8_t> value) {
  if (oid == "1.3.6.1.4.1.41482.3.3") {
    if (value.size() != 3) {
      return Errorf("expected 3 bytes for firmware version, got: %d", value.size());
    }
    version = {value[0], value[1], value[2]};
  } else if (oid == "1.3.6.1.4.1.41482.3.7") {
    const unsigned char* p = value.data();
    ASN1_INTEGER* n = d2i_ASN1_INTEGER(nullptr, &p, static_cast<long>(value.size()));
    if (n == nullptr || p != value.data() + value.size()) {
      ASN1_INTEGER_free(n);
      return Errorf("parsing serial number: %v", OpenSSLError("asn1"));
    }
    int64_t v = 0;
    int ok = ASN1_INTEGER_get_int64(&v, n);
    ASN1_INTEGER_free(n);
    if (ok != 1) return Errorf("parsing serial number: %v", OpenSSLError("asn1"));
    if (v < 0) return Errorf("serial number was negative: %d", v);
    serial = static_cast<uint32_t>(v);
  } else if (oid == "1.3.6.1.4.1.41482.3.8") {
    if (value.size() != 2) {
      return Errorf("expected 2 bytes from key policy, got: %d", value.size());
    }
    if (value[0] < 1 || value[0] > 3) return Errorf("unrecognized pin policy: 0x%x", value[0]);
    if (value[1] < 1 || value[1] > 3) return Errorf("unrecognized touch policy: 0x%x", value[1]);
    pin_policy = value[0];
    touch_policy = value[1];
  } else if (oid == "1.3.6.1.4.1.41482.3.9") {
    if (value.size() != 1) return Errorf("expected 1 byte from formfactor, got: %d", value.size());
    uint8_t f = value[0];
    formfactor = ((f >= 0x01 && f <= 0x05) || (f >= 0x81 && f <= 0x85)) ? f : 0;
  }
  return {};
}

Result<Attestation> ParseAttestation(const Certificate& cert) {
  Attestation a;
  int count = X509_get_ext_count(cert.get());
  for (int i = 0; i < count; ++i) {
    X509_EXTENSION* ext = X509_get_ext(cert.get(), i);
    char oid[128] = "";
    OBJ_obj2txt(oid, sizeof oid, X509_EXTENSION_get_object(ext), 1);
    const ASN1_OCTET_STRING* data = X509_EXTENSION_get_data(ext);
    std::span<const uint8_t> value(ASN1_STRING_get0_data(data), ASN1_STRING_length(data));
    if (Error err = a.AddExt(oid, X509_EXTENSION_get_critical(ext) > 0, value)) {
      return Errorf("parsing extension: %v", err);
    }
  }
  return a;
}

int ECCurveBits(const EVP_PKEY* key) {
  if (key == nullptr || EVP_PKEY_get_base_id(key) != EVP_PKEY_EC) return 0;
  return EVP_PKEY_get_bits(key);
}

Result<PKey> DecodeECPublic(std::span<const uint8_t> answer, int curve_bits) {
  auto tmpl = PublicTemplate(answer);
  if (!tmpl.ok()) return tmpl.error();
  auto points = UnmarshalASN1(*tmpl, 2, 0x06);
  if (!points.ok()) return Errorf("unmarshal points: %v", points.error());
  const Bytes& p = points->content;
  size_t size = curve_bits / 8;
  if (p.size() != 2 * size + 1) return Errorf("unexpected points length: %d", p.size());
  if (p[0] != 0x04) return New("points were not uncompressed");
  const char* curve = CurveName(curve_bits);
  if (curve == nullptr) return lib::errors::Make<UnsupportedCurveError>(curve_bits);
  std::unique_ptr<EC_GROUP, decltype(&EC_GROUP_free)> group(
      EC_GROUP_new_by_curve_name(OBJ_sn2nid(curve)), EC_GROUP_free);
  std::unique_ptr<EC_POINT, decltype(&EC_POINT_free)> point(EC_POINT_new(group.get()),
                                                            EC_POINT_free);
  if (EC_POINT_oct2point(group.get(), point.get(), p.data(), p.size(), nullptr) != 1 ||
      EC_POINT_is_on_curve(group.get(), point.get(), nullptr) != 1) {
    ERR_clear_error();
    return New("resulting points are not on curve");
  }
  std::unique_ptr<OSSL_PARAM_BLD, decltype(&OSSL_PARAM_BLD_free)> bld(OSSL_PARAM_BLD_new(),
                                                                      OSSL_PARAM_BLD_free);
  OSSL_PARAM_BLD_push_utf8_string(bld.get(), OSSL_PKEY_PARAM_GROUP_NAME, curve, 0);
  OSSL_PARAM_BLD_push_octet_string(bld.get(), OSSL_PKEY_PARAM_PUB_KEY, p.data(), p.size());
  PKey key = PKeyFromParams("EC", bld.get(), EVP_PKEY_PUBLIC_KEY);
  if (!key) return OpenSSLError("making ec public key");
  return key;
}

Result<PKey> DecodeEd25519Public(std::span<const uint8_t> answer) {
  auto tmpl = PublicTemplate(answer);
  if (!tmpl.ok()) return tmpl.error();
  auto points = UnmarshalASN1(*tmpl, 2, 0x06);
  if (!points.ok()) return Errorf("unmarshal points: %v", points.error());
  if (points->content.size() != 32) {
    return Errorf("unexpected points length: %d", points->content.size());
  }
  PKey key =
      WrapPKey(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, points->content.data(), 32));
  if (!key) return OpenSSLError("making ed25519 public key");
  return key;
}

Result<PKey> DecodeRSAPublic(std::span<const uint8_t> answer) {
  auto tmpl = PublicTemplate(answer);
  if (!tmpl.ok()) return tmpl.error();
  auto mod = UnmarshalASN1(*tmpl, 2, 0x01);
  if (!mod.ok()) return Errorf("unmarshal modulus: %v", mod.error());
  auto exp = UnmarshalASN1(mod->rest, 2, 0x02);
  if (!exp.ok()) return Errorf("unmarshal exponent: %v", exp.error());
  BN n = NewBN(BN_bin2bn(mod->content.data(), static_cast<int>(mod->content.size()), nullptr));
  BN e = NewBN(BN_bin2bn(exp->content.data(), static_cast<int>(exp->content.size()), nullptr));
  if (BN_num_bits(e.get()) > 63) {
    char* dec = BN_bn2dec(e.get());
    std::string text = dec != nullptr ? dec : "";
    OPENSSL_free(dec);
    return Errorf("returned exponent too large: %s", text);
  }
  std::unique_ptr<OSSL_PARAM_BLD, decltype(&OSSL_PARAM_BLD_free)> bld(OSSL_PARAM_BLD_new(),
                                                                      OSSL_PARAM_BLD_free);
  OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_RSA_N, n.get());
  OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_RSA_E, e.get());
  PKey key = PKeyFromParams("RSA", bld.get(), EVP_PKEY_PUBLIC_KEY);
  if (!key) return OpenSSLError("making rsa public key");
  return key;
}

Result<Certificate> YubiKey::GetCertificate(Slot slot) {
  auto answer = RunCommand(GetDataCommand(slot.object));
  if (!answer.ok()) return answer.error();
  auto object = UnmarshalASN1(*answer, 1, 0x13);
  if (!object.ok()) return Errorf("unmarshaling response: %v", object.error());
  auto der = UnmarshalASN1(object->content, 1, 0x10);
  if (!der.ok()) return Errorf("unmarshaling certificate: %v", der.error());
  auto cert = ParseCertificate(der->content);
  if (!cert.ok()) return Errorf("parsing certificate: %v", cert.error());
  return cert;
}

Result<Certificate> YubiKey::AttestationCertificate() { return GetCertificate(kSlotAttestation); }

Error YubiKey::SetCertificate(const ManagementKey& key, Slot slot, const Certificate& cert) {
  Bytes der = CertificateDer(cert);
  Bytes content = {0x70};
  Bytes len = MarshalASN1Length(der.size());
  content.insert(content.end(), len.begin(), len.end());
  content.insert(content.end(), der.begin(), der.end());
  content.insert(content.end(), {0x71, 0x01, 0x00, 0xFE, 0x00});
  return InTx([&](pcsc::Tx& tx) -> Error {
    if (Error err = Authenticate(tx, key, rand_)) {
      return Errorf("authenticating with management key: %w", err);
    }
    auto r = tx.Transmit(PutDataCommand(slot.object, content));
    if (!r.ok()) return Errorf("command failed: %v", r.error());
    return {};
  });
}

Result<Certificate> YubiKey::Attest(Slot slot) {
  auto attest = [&]() -> Result<Certificate> {
    auto answer = RunCommand(APDU{0xF9, static_cast<uint8_t>(slot.key), 0x00, {}});
    if (!answer.ok()) return answer.error();
    Bytes der = *answer;
    if (!der.empty() && der[0] == 0x70) {
      auto inner = UnmarshalASN1(*answer, 1, 0x10);
      if (!inner.ok()) return Errorf("unmarshaling certificate: %v", inner.error());
      der = inner->content;
    }
    auto cert = ParseCertificate(der);
    if (!cert.ok()) return Errorf("parsing certificate: %v", cert.error());
    return cert;
  };
  auto cert = attest();
  if (!cert.ok()) {
    auto apdu = As<pcsc::APDUError>(cert.error());
    if (apdu && apdu->Status() == 0x6A80) return pcsc::ErrObjectNotFound();
  }
  return cert;
}

Result<PKey> YubiKey::GenerateKey(const ManagementKey& key, Slot slot, const Key& policy) {
  Bytes answer;
  Error err = InTx([&](pcsc::Tx& tx) -> Error {
    if (Error e = Authenticate(tx, key, rand_)) {
      return Errorf("authenticating with management key: %w", e);
    }
    auto wire = WireBytes(policy.algorithm, policy);
    if (!wire.ok()) return wire.error();
    auto r = tx.Transmit(APDU{
        0x47,
        0x00,
        static_cast<uint8_t>(slot.key),
        {0xAC, 0x09, 0x80, 0x01, wire->algorithm, 0xAA, 0x01, wire->pin, 0xAB, 0x01, wire->touch}});
    if (!r.ok()) return Errorf("command failed: %w", r.error());
    answer = std::move(*r);
    return {};
  });
  if (err) return err;
  switch (policy.algorithm) {
    case kAlgorithmEC256:
    case kAlgorithmEC384: {
      auto pub = DecodeECPublic(answer, policy.algorithm == kAlgorithmEC256 ? 256 : 384);
      if (!pub.ok()) return Errorf("decoding ec public key: %v", pub.error());
      return pub;
    }
    case kAlgorithmEd25519: {
      auto pub = DecodeEd25519Public(answer);
      if (!pub.ok()) return Errorf("decoding ed25519 public key: %v", pub.error());
      return pub;
    }
    default: {
      auto pub = DecodeRSAPublic(answer);
      if (!pub.ok()) return Errorf("decoding rsa public key: %v", pub.error());
      return pub;
    }
  }
}

Error YubiKey::SetPrivateKeyInsecure(const ManagementKey& key, Slot slot, const PKey& private_key,
                                     const Key& policy) {
  auto elements = PrivateElements(private_key);
  if (!elements.ok()) return elements.error();
  return InTx([&](pcsc::Tx& tx) -> Error {
    if (Error e = Authenticate(tx, key, rand_)) {
      return Errorf("authenticating with management key: %w", e);
    }
    auto wire = WireBytes(elements->algorithm, policy);
    if (!wire.ok()) return wire.error();
    Bytes data = elements->data;
    data.insert(data.end(), {0xAA, 0x01, wire->pin, 0xAB, 0x01, wire->touch});
    auto r = tx.Transmit(APDU{0xFE, wire->algorithm, static_cast<uint8_t>(slot.key), data});
    if (!r.ok()) return Errorf("command failed: %w", r.error());
    return {};
  });
}

}  // namespace tq::fedcreds::piv
