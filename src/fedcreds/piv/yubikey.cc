#include "fedcreds/piv/yubikey.h"

#include "fedcreds/pcsc/scard.h"
#include "fedcreds/piv/tlv.h"
#include "lib/gofmt/sprintf.h"

namespace tq::fedcreds::piv {

using lib::errors::As;
using lib::errors::Errorf;
using lib::errors::New;
using pcsc::APDU;

namespace internal {

const Bytes kPIVAID = {0xA0, 0x00, 0x00, 0x03, 0x08};
const Bytes kYubikeyAID = {0xA0, 0x00, 0x00, 0x05, 0x27, 0x20, 0x01, 0x01};

Error SelectApplication(pcsc::Tx& tx, const Bytes& aid) {
  auto r = tx.Transmit(APDU{0xA4, 0x04, 0x00, aid});
  if (!r.ok()) return Errorf("command failed: %w", r.error());
  return {};
}

Result<Bytes> EncodePIN(const std::string& pin) {
  if (pin.empty()) return New("pin cannot be empty");
  if (pin.size() > 8) return New("pin longer than 8 bytes");
  Bytes out(pin.begin(), pin.end());
  out.resize(8, 0xFF);
  return out;
}

Error Login(pcsc::Tx& tx, const std::string& pin) {
  auto data = EncodePIN(pin);
  if (!data.ok()) return data.error();
  auto r = tx.Transmit(APDU{0x20, 0x00, 0x80, *data});
  if (!r.ok()) return Errorf("verify pin: %w", r.error());
  return {};
}

// CHANGE REFERENCE DATA / RESET RETRY COUNTER with two encoded values.
Error ChangeReference(pcsc::Tx& tx, uint8_t ins, uint8_t p2, const std::string& first,
                      const char* first_name, const std::string& second, const char* second_name) {
  auto a = EncodePIN(first);
  if (!a.ok()) return Errorf("encoding %s: %v", std::string(first_name), a.error());
  auto b = EncodePIN(second);
  if (!b.ok()) return Errorf("encoding %s: %v", std::string(second_name), b.error());
  Bytes data = *a;
  data.insert(data.end(), b->begin(), b->end());
  auto r = tx.Transmit(APDU{ins, 0x00, p2, data});
  return r.ok() ? Error() : r.error();
}

Error ChangePUK(pcsc::Tx& tx, const std::string& old_puk, const std::string& new_puk) {
  return ChangeReference(tx, 0x24, 0x81, old_puk, "old puk", new_puk, "new puk");
}

}  // namespace internal

namespace {

// A uniform number from 0 to 99,999,999 in decimal.
Result<std::string> RandomCode(const RandSource& rand) {
  constexpr uint32_t kLimit = 100000000;
  constexpr uint32_t kBound = (0xFFFFFFFFu / kLimit) * kLimit;
  for (;;) {
    uint8_t b[4];
    if (Error err = rand(b)) return err;
    uint32_t v = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
    if (v < kBound) return std::to_string(v % kLimit);
  }
}

}  // namespace

VersionErr::VersionErr(std::string cur_version, std::string min_version)
    : Node(lib::gofmt::Sprintf("required %s version, but used yubikey of version %s", min_version,
                               cur_version)),
      cur_version_(std::move(cur_version)),
      min_version_(std::move(min_version)) {}

std::string Version::String() const { return lib::gofmt::Sprintf("%d.%d.%d", major, minor, patch); }

Result<std::vector<std::string>> Cards(const Opener& opener) {
  auto client = opener.new_client ? opener.new_client() : pcsc::NewClient();
  if (!client.ok()) return Errorf("connecting to pscs: %w", client.error());
  auto readers = (*client)->ListReaders();
  (*client)->Close();
  return readers;
}

Result<std::unique_ptr<YubiKey>> Open(const std::string& reader, const Opener& opener) {
  auto client = opener.new_client ? opener.new_client() : pcsc::NewClient();
  if (!client.ok()) return Errorf("connecting to smart card daemon: %w", client.error());
  auto handle = (*client)->Connect(reader);
  if (!handle.ok()) {
    (*client)->Close();
    return Errorf("connecting to smart card: %w", handle.error());
  }
  std::unique_ptr<YubiKey> yk(new YubiKey(std::move(*client), std::move(*handle),
                                          opener.rand ? opener.rand : SystemRand()));
  Error err =
      yk->InTx([](pcsc::Tx& tx) { return internal::SelectApplication(tx, internal::kPIVAID); });
  if (err) {
    yk->Close();
    return Errorf("selecting piv applet: %w", err);
  }
  err = yk->InTx([&](pcsc::Tx& tx) -> Error {
    auto r = tx.Transmit(APDU{0xFD, 0, 0, {}});
    if (!r.ok()) return Errorf("command failed: %w", r.error());
    if (r->size() != 3) return Errorf("expected response to have 3 bytes, got: %d", r->size());
    std::copy(r->begin(), r->end(), yk->version_);
    return {};
  });
  if (err) {
    yk->Close();
    return Errorf("getting yubikey version: %w", err);
  }
  return yk;
}

YubiKey::~YubiKey() { Close(); }

Error YubiKey::Close() {
  if (closed_) return {};
  closed_ = true;
  Error handle_err = handle_->Close();
  Error client_err = client_->Close();
  return handle_err ? handle_err : client_err;
}

Error YubiKey::InTx(const std::function<Error(pcsc::Tx&)>& fn) {
  auto tx = handle_->Begin();
  if (!tx.ok()) return Errorf("begin transaction: %w", tx.error());
  Error err = fn(**tx);
  (*tx)->Close();
  return err;
}

piv::Version YubiKey::Version() const { return {version_[0], version_[1], version_[2]}; }

bool YubiKey::AtLeast(int major, int minor) const {
  return version_[0] > major || (version_[0] == major && version_[1] >= minor);
}

Result<uint32_t> YubiKey::Serial() {
  Bytes answer;
  bool old_firmware = version_[0] < 5;
  Error err = InTx([&](pcsc::Tx& tx) -> Error {
    APDU cmd{0xF8, 0, 0, {}};
    if (old_firmware) {
      if (Error e = internal::SelectApplication(tx, internal::kYubikeyAID)) {
        return Errorf("selecting yubikey applet: %w", e);
      }
      cmd = APDU{0x01, 0x10, 0x00, {}};
    }
    auto r = tx.Transmit(cmd);
    if (!r.ok()) return Errorf("smart card command: %w", r.error());
    answer = std::move(*r);
    return {};
  });
  if (old_firmware) {
    InTx([](pcsc::Tx& tx) { return internal::SelectApplication(tx, internal::kPIVAID); });
  }
  if (err) return err;
  if (answer.size() != 4) return Errorf("expected 4 byte serial number, got %d", answer.size());
  return uint32_t(answer[0]) << 24 | uint32_t(answer[1]) << 16 | uint32_t(answer[2]) << 8 |
         answer[3];
}

Error YubiKey::Login(const std::string& pin) {
  return InTx([&](pcsc::Tx& tx) { return internal::Login(tx, pin); });
}

Error YubiKey::AuthPIN(const std::string& pin) { return Login(pin); }

bool YubiKey::LoginNeeded() {
  Error err = InTx([](pcsc::Tx& tx) -> Error {
    auto r = tx.Transmit(APDU{0x20, 0x00, 0x80, {}});
    return r.ok() ? Error() : r.error();
  });
  return static_cast<bool>(err);
}

Result<int> YubiKey::Retries() {
  int retries = 0;
  Error err = InTx([&](pcsc::Tx& tx) -> Error {
    auto r = tx.Transmit(APDU{0x20, 0x00, 0x80, {}});
    if (r.ok()) return New("expected error code from empty pin");
    if (auto auth = As<pcsc::AuthErr>(r.error())) {
      retries = auth->retries();
      return {};
    }
    return Errorf("invalid response: %w", r.error());
  });
  if (err) return err;
  return retries;
}

Error YubiKey::SetPIN(const std::string& old_pin, const std::string& new_pin) {
  return InTx([&](pcsc::Tx& tx) {
    return internal::ChangeReference(tx, 0x24, 0x80, old_pin, "old pin", new_pin, "new pin");
  });
}

Error YubiKey::Unblock(const std::string& puk, const std::string& new_pin) {
  return InTx([&](pcsc::Tx& tx) {
    return internal::ChangeReference(tx, 0x2C, 0x80, puk, "puk", new_pin, "new pin");
  });
}

Error YubiKey::SetPUK(const std::string& old_puk, const std::string& new_puk) {
  return InTx([&](pcsc::Tx& tx) { return internal::ChangePUK(tx, old_puk, new_puk); });
}

Error YubiKey::Reset() {
  return InTx([&](pcsc::Tx& tx) -> Error {
    auto pin = RandomCode(rand_);
    if (!pin.ok()) return Errorf("generating random pin: %v", pin.error());
    auto puk = RandomCode(rand_);
    if (!puk.ok()) return Errorf("generating random puk: %v", puk.error());
    for (;;) {
      Error err = internal::Login(tx, *pin);
      if (!err) return New("expected error with random pin");
      auto auth = As<pcsc::AuthErr>(err);
      if (!auth) return Errorf("blocking pin: %w", err);
      if (auth->retries() == 0) break;
    }
    for (;;) {
      Error err = internal::ChangePUK(tx, *puk, *puk);
      if (!err) return New("expected error with random puk");
      auto auth = As<pcsc::AuthErr>(err);
      if (!auth) return Errorf("blocking puk: %w", err);
      if (auth->retries() == 0) break;
    }
    auto r = tx.Transmit(APDU{0xFB, 0, 0, {}});
    if (!r.ok()) return Errorf("reseting yubikey: %w", r.error());
    return {};
  });
}

Error YubiKey::Authenticate(pcsc::Tx& tx, const ManagementKey& key, const RandSource& rand) {
  const uint8_t algo = key.algo.Byte();
  const size_t n = key.algo.ChallengeLen();
  auto witness = tx.Transmit(APDU{0x87, algo, 0x9B, {0x7C, 0x02, 0x80, 0x00}});
  if (!witness.ok()) return Errorf("get auth challenge: %w", witness.error());
  if (witness->size() < n + 4) {
    return Errorf("challenge didn't return enough bytes: %d", witness->size());
  }
  const Bytes header(witness->begin(), witness->begin() + 4);
  if (header != Bytes{0x7C, static_cast<uint8_t>(n + 2), 0x80, static_cast<uint8_t>(n)}) {
    return Errorf(
        "invalid authentication object header: %s",
        lib::gofmt::Sprintf("%02x%02x%02x%02x", header[0], header[1], header[2], header[3]));
  }
  auto cipher = key.Cipher();
  if (!cipher.ok()) return Errorf("creating triple des block cipher: %v", cipher.error());
  auto clear = cipher->Decrypt(std::span<const uint8_t>(*witness).subspan(4, n));
  if (!clear.ok()) return clear.error();
  Bytes challenge(n);
  if (Error err = rand(challenge)) return Errorf("reading rand data: %v", err);
  auto expected = cipher->Encrypt(challenge);
  if (!expected.ok()) return expected.error();

  Bytes data = {0x7C, static_cast<uint8_t>(2 * n + 4), 0x80, static_cast<uint8_t>(n)};
  data.insert(data.end(), clear->begin(), clear->end());
  data.push_back(0x81);
  data.push_back(static_cast<uint8_t>(n));
  data.insert(data.end(), challenge.begin(), challenge.end());
  auto resp = tx.Transmit(APDU{0x87, algo, 0x9B, data});
  if (!resp.ok()) return Errorf("auth challenge: %w", resp.error());
  if (resp->size() < n + 4) {
    return Errorf("challenge response didn't return enough bytes: %d", resp->size());
  }
  const Bytes rheader(resp->begin(), resp->begin() + 4);
  if (rheader != Bytes{0x7C, static_cast<uint8_t>(n + 2), 0x82, static_cast<uint8_t>(n)}) {
    return Errorf(
        "response invalid authentication object header: %s",
        lib::gofmt::Sprintf("%02x%02x%02x%02x", rheader[0], rheader[1], rheader[2], rheader[3]));
  }
  if (!std::equal(expected->begin(), expected->end(), resp->begin() + 4)) {
    return New("challenge failed");
  }
  return {};
}

Error YubiKey::CheckManagementKey(const ManagementKey& key) {
  return InTx([&](pcsc::Tx& tx) { return Authenticate(tx, key, rand_); });
}

Result<ManagementKeyMetadata> YubiKey::ManagementKeyMetadataFromCard() {
  ManagementKeyMetadata meta;
  Error err = InTx([&](pcsc::Tx& tx) -> Error {
    auto r = tx.Transmit(APDU{0xF7, 0x00, 0x9B, {}});
    if (!r.ok()) return Errorf("command failed: %w", r.error());
    std::span<const uint8_t> rest(*r);
    while (!rest.empty()) {
      auto e = ReadElement(rest);
      if (!e.ok()) return Errorf("unmarshal failed: %w", e.error());
      rest = e->rest;
      if (e->tag == 1) {
        auto algo = ParseManagementKeyType(e->content);
        if (!algo.ok()) return Errorf("unable to parse algo: %w", algo.error());
        meta.algo = *algo;
      } else if (e->tag == 2) {
        if (e->content.size() != 2) {
          return Errorf("expected 2 bytes from key policy, got: %d", e->content.size());
        }
        uint8_t touch = e->content[1];
        if (touch <= 1) {
          meta.touch_policy = kTouchPolicyNever;
        } else if (touch <= 3) {
          meta.touch_policy = kTouchPolicyAlways;
        } else {
          return Errorf("unrecognized touch policy: 0x%x", touch);
        }
      }
    }
    return {};
  });
  if (err) return err;
  return meta;
}

Result<ManagementKey> YubiKey::DefaultManagementKey() {
  ManagementKey key;
  key.algo = ManagementKeyAlgo::kTDES;
  key.touch_policy = kTouchPolicyNever;
  if (AtLeast(5, 3)) {
    auto meta = ManagementKeyMetadataFromCard();
    if (!meta.ok()) return meta.error();
    static_cast<ManagementKeyMetadata&>(key) = *meta;
  }
  key.key = FactoryDefaultManagementKey();
  return key;
}

Result<ManagementKeyAlgo> YubiKey::GetManagementKeyAlgo() {
  if (!AtLeast(5, 3)) return ManagementKeyAlgo(ManagementKeyAlgo::kTDES);
  auto meta = ManagementKeyMetadataFromCard();
  if (!meta.ok()) return meta.error();
  return meta->algo;
}

Error YubiKey::SetManagementKey(const ManagementKey& old_key, const ManagementKey& new_key) {
  if (new_key.algo != ManagementKeyAlgo::kTDES && !AtLeast(5, 4)) {
    return Errorf("unable to use %s key algo: %w", new_key.algo.String(),
                  lib::errors::Make<VersionErr>(Version().String(), "5.4.0"));
  }
  if (new_key.key.size() != new_key.algo.KeyLen()) {
    return Errorf("invalid key: expected %d bytes but got %d", new_key.algo.KeyLen(),
                  new_key.key.size());
  }
  return InTx([&](pcsc::Tx& tx) -> Error {
    if (Error err = Authenticate(tx, old_key, rand_)) {
      return Errorf("authenticating with old key: %w", err);
    }
    bool touch =
        new_key.touch_policy == kTouchPolicyAlways || new_key.touch_policy == kTouchPolicyCached;
    Bytes data = {new_key.algo.Byte(), 0x9B, static_cast<uint8_t>(new_key.key.size())};
    data.insert(data.end(), new_key.key.begin(), new_key.key.end());
    auto r = tx.Transmit(APDU{0xFF, 0xFF, static_cast<uint8_t>(touch ? 0xFE : 0xFF), data});
    if (!r.ok()) return Errorf("command failed: %w", r.error());
    return {};
  });
}

Result<Bytes> YubiKey::RunCommand(const APDU& apdu) {
  Bytes answer;
  Error err = InTx([&](pcsc::Tx& tx) -> Error {
    auto r = tx.Transmit(apdu);
    if (!r.ok()) return Errorf("command failed: %w", r.error());
    answer = std::move(*r);
    return {};
  });
  if (err) return err;
  return answer;
}

}  // namespace tq::fedcreds::piv
