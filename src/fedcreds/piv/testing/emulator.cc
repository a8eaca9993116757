#include "fedcreds/piv/testing/emulator.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/param_build.h>
#include <openssl/rsa.h>

#include "fedcreds/piv/testing/certs.h"
#include "fedcreds/piv/tlv.h"
#include "fedcreds/piv/yubikey.h"

namespace tq::fedcreds::piv::testing {
namespace {

Bytes Sw(uint16_t sw) { return {static_cast<uint8_t>(sw >> 8), static_cast<uint8_t>(sw)}; }

Bytes Ok(Bytes data = {}) {
  data.push_back(0x90);
  data.push_back(0x00);
  return data;
}

constexpr uint16_t kWrongData = 0x6A80;
constexpr uint16_t kNotFound = 0x6A82;
constexpr uint16_t kSecurity = 0x6982;
constexpr uint16_t kBlocked = 0x6983;
constexpr uint16_t kConditions = 0x6985;
constexpr uint16_t kNoInstruction = 0x6D00;
constexpr uint16_t kWrongP1P2 = 0x6A86;

Bytes Padded(const std::string& s) {
  Bytes b(s.begin(), s.end());
  b.resize(8, 0xFF);
  return b;
}

std::string Unpadded(std::span<const uint8_t> b) {
  std::string s(b.begin(), b.end());
  while (!s.empty() && static_cast<uint8_t>(s.back()) == 0xFF) s.pop_back();
  return s;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The inner elements of a TLV run by their first byte.
std::map<uint8_t, Bytes> Fields(std::span<const uint8_t> data) {
  std::map<uint8_t, Bytes> out;
  while (!data.empty()) {
    auto e = ReadElement(data);
    if (!e.ok()) break;
    out[e->full[0]] = Bytes(e->content.begin(), e->content.end());
    data = e->rest;
  }
  return out;
}

BIGNUM* Bn(const Bytes& b) { return BN_bin2bn(b.data(), static_cast<int>(b.size()), nullptr); }

PKey FromParams(const char* type, OSSL_PARAM_BLD* bld, int selection) {
  OSSL_PARAM* params = OSSL_PARAM_BLD_to_param(bld);
  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_name(nullptr, type, nullptr);
  EVP_PKEY* key = nullptr;
  if (ctx != nullptr && EVP_PKEY_fromdata_init(ctx) == 1) {
    EVP_PKEY_fromdata(ctx, &key, selection, params);
  }
  EVP_PKEY_CTX_free(ctx);
  OSSL_PARAM_free(params);
  OSSL_PARAM_BLD_free(bld);
  return WrapPKey(key);
}

Bytes EncodedPoint(const PKey& key) {
  size_t n = 0;
  EVP_PKEY_get_octet_string_param(key.get(), OSSL_PKEY_PARAM_PUB_KEY, nullptr, 0, &n);
  Bytes out(n);
  EVP_PKEY_get_octet_string_param(key.get(), OSSL_PKEY_PARAM_PUB_KEY, out.data(), n, &n);
  return out;
}

Bytes PublicTemplate(const PKey& key) {
  Bytes inner;
  int type = EVP_PKEY_get_base_id(key.get());
  if (type == EVP_PKEY_RSA) {
    BIGNUM *n = nullptr, *e = nullptr;
    EVP_PKEY_get_bn_param(key.get(), OSSL_PKEY_PARAM_RSA_N, &n);
    EVP_PKEY_get_bn_param(key.get(), OSSL_PKEY_PARAM_RSA_E, &e);
    inner = Concat(
        {WriteElement(2, false, 1, BignumBytes(n)), WriteElement(2, false, 2, BignumBytes(e))});
    BN_free(n);
    BN_free(e);
  } else if (type == EVP_PKEY_ED25519) {
    Bytes raw(32);
    size_t len = raw.size();
    EVP_PKEY_get_raw_public_key(key.get(), raw.data(), &len);
    inner = WriteElement(2, false, 6, raw);
  } else {
    inner = WriteElement(2, false, 6, EncodedPoint(key));
  }
  return WriteElement(1, true, 0x49, inner);
}

class EmulatorTx : public pcsc::Tx {
 public:
  EmulatorTx(std::shared_ptr<CardEmulator> card, std::shared_ptr<EmulatorStats> stats)
      : card_(std::move(card)), stats_(std::move(stats)) {}
  Error Close() override {
    stats_->ends++;
    return {};
  }
  Result<Bytes> Transmit(const APDU& apdu) override { return pcsc::TransmitOver(*card_, apdu); }

 private:
  std::shared_ptr<CardEmulator> card_;
  std::shared_ptr<EmulatorStats> stats_;
};

class EmulatorHandle : public pcsc::Handle {
 public:
  EmulatorHandle(std::shared_ptr<CardEmulator> card, std::shared_ptr<EmulatorStats> stats)
      : card_(std::move(card)), stats_(std::move(stats)) {}
  Result<std::unique_ptr<pcsc::Tx>> Begin() override {
    stats_->begins++;
    return std::unique_ptr<pcsc::Tx>(std::make_unique<EmulatorTx>(card_, stats_));
  }
  Error Close() override {
    stats_->disconnects++;
    return {};
  }

 private:
  std::shared_ptr<CardEmulator> card_;
  std::shared_ptr<EmulatorStats> stats_;
};

class EmulatorClient : public pcsc::Client {
 public:
  EmulatorClient(std::shared_ptr<CardEmulator> card, std::vector<std::string> readers,
                 std::shared_ptr<EmulatorStats> stats)
      : card_(std::move(card)), readers_(std::move(readers)), stats_(std::move(stats)) {}
  Error CheckCompatibility() override { return {}; }
  Error Close() override {
    stats_->releases++;
    return {};
  }
  Result<std::unique_ptr<pcsc::Handle>> Connect(const std::string& reader) override {
    if (readers_.empty() || reader != readers_[0]) return pcsc::ErrorFromCode(0x80100009);
    stats_->connects++;
    card_->Reconnect();
    return std::unique_ptr<pcsc::Handle>(std::make_unique<EmulatorHandle>(card_, stats_));
  }
  Result<std::vector<std::string>> ListReaders() override { return readers_; }

 private:
  std::shared_ptr<CardEmulator> card_;
  std::vector<std::string> readers_;
  std::shared_ptr<EmulatorStats> stats_;
};

}  // namespace

CardEmulator::CardEmulator(uint8_t major, uint8_t minor, uint8_t patch)
    : version{major, minor, patch} {
  FactoryReset();
  attestation_key = GenerateTestKey("EC-256");
}

void CardEmulator::FactoryReset() {
  pin = kDefaultPIN;
  puk = kDefaultPUK;
  pin_retries = 3;
  puk_retries = 3;
  management_key = ManagementKey{};
  management_key.algo = ManagementKeyAlgo::kTDES;
  management_key.touch_policy = 1;
  management_key.key = FactoryDefaultManagementKey();
  objects.clear();
  keys.clear();
  pin_verified = false;
  authenticated = false;
}

void CardEmulator::Reconnect() {
  pin_verified = false;
  authenticated = false;
  app_ = App::kNone;
  chained_.clear();
  pending_answer_.clear();
  witness_.clear();
}

Result<Bytes> CardEmulator::Exchange(std::span<const uint8_t> request) {
  requests.emplace_back(request.begin(), request.end());
  if (request.size() < 5 || request.size() != 5u + request[4]) return Sw(0x6700);
  APDU cmd{request[1], request[2], request[3], Bytes(request.begin() + 5, request.end())};
  Bytes answer;
  if (request[0] == 0x10) {
    chained_.insert(chained_.end(), cmd.data.begin(), cmd.data.end());
    return Ok();
  }
  if (cmd.instruction == 0xC0 && !pending_answer_.empty()) {
    answer = std::move(pending_answer_);
    pending_answer_.clear();
  } else {
    cmd.data.insert(cmd.data.begin(), chained_.begin(), chained_.end());
    chained_.clear();
    commands.push_back(cmd);
    std::optional<Bytes> injected = intercept ? intercept(cmd) : std::nullopt;
    answer = injected ? *injected : Handle(cmd);
  }
  // Long answers go out in pieces; the rest waits for GET RESPONSE.
  size_t data_len = answer.size() - 2;
  if (data_len > max_answer) {
    Bytes head(answer.begin(), answer.begin() + max_answer);
    pending_answer_.assign(answer.begin() + max_answer, answer.end());
    size_t left = pending_answer_.size() - 2;
    head.push_back(0x61);
    head.push_back(static_cast<uint8_t>(left > 0xFF ? 0 : left));
    return head;
  }
  return answer;
}

Bytes CardEmulator::Handle(const APDU& cmd) {
  if (cmd.instruction == 0xA4) {
    if (cmd.data == internal::kPIVAID) {
      app_ = App::kPIV;
      return Ok();
    }
    if (cmd.data == internal::kYubikeyAID) {
      app_ = App::kManagement;
      return Ok();
    }
    return Sw(kNotFound);
  }
  if (app_ == App::kManagement) {
    if (cmd.instruction == 0x01 && cmd.param1 == 0x10) {
      return Ok({static_cast<uint8_t>(serial >> 24), static_cast<uint8_t>(serial >> 16),
                 static_cast<uint8_t>(serial >> 8), static_cast<uint8_t>(serial)});
    }
    return Sw(kNoInstruction);
  }
  if (app_ != App::kPIV) return Sw(0x6A82);
  switch (cmd.instruction) {
    case 0xFD:
      return Ok({version[0], version[1], version[2]});
    case 0xF8:
      if (version[0] < 5) return Sw(kNoInstruction);
      return Ok({static_cast<uint8_t>(serial >> 24), static_cast<uint8_t>(serial >> 16),
                 static_cast<uint8_t>(serial >> 8), static_cast<uint8_t>(serial)});
    case 0x20:
      return Verify(cmd);
    case 0x24:
    case 0x2C:
      return ChangeReference(cmd);
    case 0xFB:
      if (pin_retries != 0 || puk_retries != 0) return Sw(kConditions);
      FactoryReset();
      return Ok();
    case 0x87:
      return Authenticate(cmd);
    case 0x47:
      return Generate(cmd);
    case 0xFE:
      return Import(cmd);
    case 0xCB:
      return GetData(cmd);
    case 0xDB:
      return PutData(cmd);
    case 0xF9:
      return Attest(cmd);
    case 0xF7:
      return Metadata(cmd);
    case 0xFF:
      return SetManagementKey(cmd);
  }
  return Sw(kNoInstruction);
}

Bytes CardEmulator::Verify(const APDU& cmd) {
  if (cmd.param2 != 0x80) return Sw(kWrongP1P2);
  if (cmd.data.empty()) {
    if (pin_verified) return Ok();
    return Sw(0x63C0 | pin_retries);
  }
  if (cmd.data.size() != 8) return Sw(kWrongData);
  if (pin_retries == 0) return Sw(kBlocked);
  if (cmd.data != Padded(pin)) {
    pin_verified = false;
    --pin_retries;
    return Sw(0x63C0 | pin_retries);
  }
  pin_retries = 3;
  pin_verified = true;
  return Ok();
}

Bytes CardEmulator::ChangeReference(const APDU& cmd) {
  bool unblock = cmd.instruction == 0x2C;
  bool is_puk = unblock || cmd.param2 == 0x81;
  if (cmd.data.size() != 16) return Sw(kWrongData);
  std::string& ref = is_puk ? puk : pin;
  int& retries = is_puk ? puk_retries : pin_retries;
  if (retries == 0) return Sw(kBlocked);
  if (!std::equal(cmd.data.begin(), cmd.data.begin() + 8, Padded(ref).begin())) {
    --retries;
    return Sw(0x63C0 | retries);
  }
  retries = 3;
  std::string next = Unpadded(std::span<const uint8_t>(cmd.data).subspan(8));
  if (unblock) {
    pin = next;
    pin_retries = 3;
  } else {
    ref = next;
  }
  return Ok();
}

Bytes CardEmulator::Authenticate(const APDU& cmd) {
  if (cmd.param2 == 0x9B) return ManagementAuth(cmd);
  return KeyOperation(cmd);
}

Bytes CardEmulator::ManagementAuth(const APDU& cmd) {
  if (cmd.param1 != management_key.algo.Byte()) return Sw(kWrongP1P2);
  auto cipher = management_key.Cipher();
  if (!cipher.ok()) return Sw(0x6F00);
  size_t n = management_key.algo.ChallengeLen();
  auto outer = ReadElement(cmd.data);
  if (!outer.ok() || cmd.data[0] != 0x7C) return Sw(kWrongData);
  auto fields = Fields(outer->content);
  if (fields.count(0x80) && fields[0x80].empty()) {
    witness_.resize(n);
    SystemRand()(witness_);
    Bytes enc = *cipher->Encrypt(witness_);
    authenticated = false;
    return Ok(WriteElement(1, true, 0x1C, WriteElement(2, false, 0, enc)));
  }
  if (witness_.empty() || fields[0x80] != witness_ || fields[0x81].size() != n) {
    witness_.clear();
    return Sw(kSecurity);
  }
  witness_.clear();
  authenticated = true;
  Bytes answer = *cipher->Encrypt(fields[0x81]);
  return Ok(WriteElement(1, true, 0x1C, WriteElement(2, false, 2, answer)));
}

Bytes CardEmulator::KeyOperation(const APDU& cmd) {
  auto it = keys.find(static_cast<uint8_t>(cmd.param2));
  if (it == keys.end()) return Sw(kNotFound);
  SlotKey& slot = it->second;
  if (cmd.param1 != slot.algorithm) return Sw(kWrongP1P2);
  if (slot.pin_policy != 1 && !pin_verified) return Sw(kSecurity);
  if (slot.pin_policy == 3) pin_verified = false;
  auto outer = ReadElement(cmd.data);
  if (!outer.ok() || cmd.data[0] != 0x7C) return Sw(kWrongData);
  auto fields = Fields(outer->content);
  Bytes result;
  EVP_PKEY* key = slot.key.get();
  int type = EVP_PKEY_get_base_id(key);
  if (fields.count(0x85)) {
    const char* group = slot.algorithm == 0x11 ? "P-256" : "P-384";
    OSSL_PARAM_BLD* bld = OSSL_PARAM_BLD_new();
    OSSL_PARAM_BLD_push_utf8_string(bld, OSSL_PKEY_PARAM_GROUP_NAME, group, 0);
    OSSL_PARAM_BLD_push_octet_string(bld, OSSL_PKEY_PARAM_PUB_KEY, fields[0x85].data(),
                                     fields[0x85].size());
    PKey peer = FromParams("EC", bld, EVP_PKEY_PUBLIC_KEY);
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(key, nullptr);
    size_t len = 0;
    if (!peer || EVP_PKEY_derive_init(ctx) != 1 || EVP_PKEY_derive_set_peer(ctx, peer.get()) != 1 ||
        EVP_PKEY_derive(ctx, nullptr, &len) != 1) {
      EVP_PKEY_CTX_free(ctx);
      return Sw(kWrongData);
    }
    result.resize(len);
    EVP_PKEY_derive(ctx, result.data(), &len);
    EVP_PKEY_CTX_free(ctx);
  } else if (fields.count(0x81)) {
    const Bytes& in = fields[0x81];
    if (type == EVP_PKEY_ED25519) {
      EVP_MD_CTX* md = EVP_MD_CTX_new();
      size_t len = 64;
      result.resize(len);
      EVP_DigestSignInit(md, nullptr, nullptr, nullptr, key);
      EVP_DigestSign(md, result.data(), &len, in.data(), in.size());
      EVP_MD_CTX_free(md);
    } else {
      // ECDSA over the given digest; RSA as the raw private operation.
      EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(key, nullptr);
      size_t len = 0;
      bool ok;
      if (type == EVP_PKEY_RSA) {
        ok = EVP_PKEY_decrypt_init(ctx) == 1 &&
             EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_NO_PADDING) == 1 &&
             EVP_PKEY_decrypt(ctx, nullptr, &len, in.data(), in.size()) == 1;
        result.resize(len);
        ok = ok && EVP_PKEY_decrypt(ctx, result.data(), &len, in.data(), in.size()) == 1;
      } else {
        ok = EVP_PKEY_sign_init(ctx) == 1 &&
             EVP_PKEY_sign(ctx, nullptr, &len, in.data(), in.size()) == 1;
        result.resize(len);
        ok = ok && EVP_PKEY_sign(ctx, result.data(), &len, in.data(), in.size()) == 1;
      }
      EVP_PKEY_CTX_free(ctx);
      if (!ok) return Sw(kWrongData);
      result.resize(len);
    }
  } else {
    return Sw(kWrongData);
  }
  return Ok(WriteElement(1, true, 0x1C, WriteElement(2, false, 2, result)));
}

Bytes CardEmulator::Generate(const APDU& cmd) {
  if (!authenticated) return Sw(kSecurity);
  auto outer = ReadElement(cmd.data);
  if (!outer.ok() || cmd.data[0] != 0xAC) return Sw(kWrongData);
  auto fields = Fields(outer->content);
  if (fields[0x80].size() != 1) return Sw(kWrongData);
  SlotKey slot;
  slot.algorithm = fields[0x80][0];
  slot.pin_policy = fields.count(0xAA) ? fields[0xAA].at(0) : 2;
  slot.touch_policy = fields.count(0xAB) ? fields[0xAB].at(0) : 1;
  slot.generated = true;
  static const std::map<uint8_t, const char*> kKinds = {{0x11, "EC-256"},
                                                        {0x14, "EC-384"},
                                                        {0x22, "ED25519"},
                                                        {0x06, "RSA-1024"},
                                                        {0x07, "RSA-2048"}};
  auto kind = kKinds.find(slot.algorithm);
  if (kind == kKinds.end()) return Sw(kWrongData);
  slot.key = GenerateTestKey(kind->second);
  Bytes answer = PublicTemplate(slot.key);
  keys[cmd.param2] = std::move(slot);
  return Ok(answer);
}

Bytes CardEmulator::Import(const APDU& cmd) {
  if (!authenticated) return Sw(kSecurity);
  std::map<uint8_t, Bytes> fields = Fields(cmd.data);
  SlotKey slot;
  slot.algorithm = cmd.param1;
  slot.pin_policy = fields.count(0xAA) ? fields[0xAA].at(0) : 2;
  slot.touch_policy = fields.count(0xAB) ? fields[0xAB].at(0) : 1;
  if (cmd.param1 == 0x11 || cmd.param1 == 0x14) {
    const char* group = cmd.param1 == 0x11 ? "P-256" : "P-384";
    OSSL_PARAM_BLD* bld = OSSL_PARAM_BLD_new();
    BIGNUM* d = Bn(fields[0x06]);
    OSSL_PARAM_BLD_push_utf8_string(bld, OSSL_PKEY_PARAM_GROUP_NAME, group, 0);
    OSSL_PARAM_BLD_push_BN(bld, OSSL_PKEY_PARAM_PRIV_KEY, d);
    slot.key = FromParams("EC", bld, EVP_PKEY_KEYPAIR);
    BN_free(d);
  } else if (cmd.param1 == 0x06 || cmd.param1 == 0x07) {
    // Rebuild the key from P and Q with the usual public exponent.
    BN_CTX* ctx = BN_CTX_new();
    BIGNUM *p = Bn(fields[0x01]), *q = Bn(fields[0x02]), *n = BN_new(), *e = BN_new(),
           *d = BN_new(), *phi = BN_new(), *p1 = BN_new(), *q1 = BN_new();
    BN_set_word(e, 65537);
    BN_mul(n, p, q, ctx);
    BN_sub(p1, p, BN_value_one());
    BN_sub(q1, q, BN_value_one());
    BN_mul(phi, p1, q1, ctx);
    BN_mod_inverse(d, e, phi, ctx);
    OSSL_PARAM_BLD* bld = OSSL_PARAM_BLD_new();
    OSSL_PARAM_BLD_push_BN(bld, OSSL_PKEY_PARAM_RSA_N, n);
    OSSL_PARAM_BLD_push_BN(bld, OSSL_PKEY_PARAM_RSA_E, e);
    OSSL_PARAM_BLD_push_BN(bld, OSSL_PKEY_PARAM_RSA_D, d);
    slot.key = FromParams("RSA", bld, EVP_PKEY_KEYPAIR);
    for (BIGNUM* b : {p, q, n, e, d, phi, p1, q1}) BN_free(b);
    BN_CTX_free(ctx);
  } else {
    return Sw(kWrongP1P2);
  }
  if (!slot.key) return Sw(kWrongData);
  keys[cmd.param2] = std::move(slot);
  return Ok();
}

namespace {
std::optional<uint32_t> ObjectId(std::span<const uint8_t> data) {
  if (data.size() < 5 || data[0] != 0x5C || data[1] != 0x03) return std::nullopt;
  return uint32_t(data[2]) << 16 | uint32_t(data[3]) << 8 | data[4];
}
}  // namespace

Bytes CardEmulator::GetData(const APDU& cmd) {
  auto id = ObjectId(cmd.data);
  if (!id) return Sw(kWrongData);
  if (*id == 0x5FC109 && !pin_verified) return Sw(kSecurity);
  auto it = objects.find(*id);
  if (it == objects.end()) return Sw(kNotFound);
  return Ok(MarshalASN1(0x53, it->second));
}

Bytes CardEmulator::PutData(const APDU& cmd) {
  auto id = ObjectId(cmd.data);
  if (!id) return Sw(kWrongData);
  if (!authenticated) return Sw(kSecurity);
  auto content = UnmarshalASN1(std::span<const uint8_t>(cmd.data).subspan(5), 1, 0x13);
  if (!content.ok()) return Sw(kWrongData);
  objects[*id] = content->content;
  return Ok();
}

Bytes CardEmulator::Attest(const APDU& cmd) {
  if (!attest_supported) return Sw(kNoInstruction);
  auto it = keys.find(cmd.param1);
  if (it == keys.end() || !it->second.generated) return Sw(kWrongData);
  const SlotKey& slot = it->second;
  Bytes serial_der = {0x02,
                      0x04,
                      static_cast<uint8_t>(serial >> 24),
                      static_cast<uint8_t>(serial >> 16),
                      static_cast<uint8_t>(serial >> 8),
                      static_cast<uint8_t>(serial)};
  Certificate cert =
      MakeCertificate(slot.key, attestation_key,
                      {{"1.3.6.1.4.1.41482.3.3", {version[0], version[1], version[2]}},
                       {"1.3.6.1.4.1.41482.3.7", serial_der},
                       {"1.3.6.1.4.1.41482.3.8", {slot.pin_policy, slot.touch_policy}},
                       {"1.3.6.1.4.1.41482.3.9", {formfactor}}});
  Bytes der = CertificateDer(cert);
  if (wrap_attestation) der = MarshalASN1(0x70, der);
  return Ok(der);
}

Bytes CardEmulator::Metadata(const APDU& cmd) {
  if (version[0] < 5 || (version[0] == 5 && version[1] < 3)) return Sw(kNoInstruction);
  if (cmd.param2 != 0x9B) return Sw(kNotFound);
  return Ok({0x01, 0x01, management_key.algo.Byte(), 0x02, 0x02, 0x00,
             static_cast<uint8_t>(management_key.touch_policy)});
}

Bytes CardEmulator::SetManagementKey(const APDU& cmd) {
  if (!authenticated) return Sw(kSecurity);
  if (cmd.data.size() < 3 || cmd.data[1] != 0x9B || cmd.data[2] != cmd.data.size() - 3) {
    return Sw(kWrongData);
  }
  ManagementKey next;
  next.algo = cmd.data[0];
  next.touch_policy = cmd.param2 == 0xFE ? 2 : 1;
  next.key.assign(cmd.data.begin() + 3, cmd.data.end());
  if (next.key.size() != next.algo.KeyLen()) return Sw(kWrongData);
  management_key = next;
  return Ok();
}

std::unique_ptr<pcsc::Client> NewEmulatorClient(std::shared_ptr<CardEmulator> card,
                                                std::vector<std::string> readers,
                                                std::shared_ptr<EmulatorStats> stats) {
  if (!stats) stats = std::make_shared<EmulatorStats>();
  return std::make_unique<EmulatorClient>(std::move(card), std::move(readers), std::move(stats));
}

}  // namespace tq::fedcreds::piv::testing
