#include "commands/compute/ssh/ssh_keys.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <cctype>
#include <map>

#include "lib/errors/errors.h"

namespace tq::commands::compute::ssh {
namespace {

using lib::errors::Error;
using lib::errors::Result;

Error OpenSslError(std::string_view what) {
  unsigned long code = ERR_get_error();
  char text[256] = "unknown error";
  if (code != 0) ERR_error_string_n(code, text, sizeof(text));
  ERR_clear_error();
  return lib::errors::Errorf("%s: %s", what, text);
}

void PutUint32(std::string* out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out->push_back(static_cast<char>(v >> shift));
}

void PutString(std::string* out, std::string_view s) {
  PutUint32(out, static_cast<uint32_t>(s.size()));
  out->append(s);
}

// The SSH mpint of a non-negative number: big-endian, with a zero byte where the top bit
// would read as a sign.
void PutMpint(std::string* out, const BIGNUM* n) {
  std::string bytes(BN_num_bytes(n), '\0');
  BN_bn2bin(n, reinterpret_cast<unsigned char*>(bytes.data()));
  if (!bytes.empty() && (static_cast<unsigned char>(bytes[0]) & 0x80)) bytes.insert(0, 1, '\0');
  PutString(out, bytes);
}

// Reads the SSH wire encoding front to back; any overrun sets `bad`.
class Reader {
 public:
  explicit Reader(std::string_view data) : data_(data) {}
  bool bad() const { return bad_; }
  bool empty() const { return data_.empty(); }

  uint32_t Uint32() {
    if (data_.size() < 4) return Fail();
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(data_[i]);
    data_.remove_prefix(4);
    return v;
  }
  uint64_t Uint64() {
    uint64_t hi = Uint32();
    return (hi << 32) | Uint32();
  }
  std::string_view String() {
    uint32_t n = Uint32();
    if (bad_ || data_.size() < n) return Fail(), std::string_view();
    std::string_view s = data_.substr(0, n);
    data_.remove_prefix(n);
    return s;
  }

 private:
  uint32_t Fail() {
    bad_ = true;
    data_ = {};
    return 0;
  }
  std::string_view data_;
  bool bad_ = false;
};

// The number of strings (mpints count as strings) of the public part of each certificate type,
// and the plain key type it certifies.
struct CertShape {
  const char* plain;
  int fields;
};

const std::map<std::string, CertShape, std::less<>>& CertShapes() {
  static const auto* shapes = new std::map<std::string, CertShape, std::less<>>{
      {"ssh-rsa-cert-v01@openssh.com", {"ssh-rsa", 2}},
      {"ssh-dss-cert-v01@openssh.com", {"ssh-dss", 4}},
      {"ecdsa-sha2-nistp256-cert-v01@openssh.com", {"ecdsa-sha2-nistp256", 2}},
      {"ecdsa-sha2-nistp384-cert-v01@openssh.com", {"ecdsa-sha2-nistp384", 2}},
      {"ecdsa-sha2-nistp521-cert-v01@openssh.com", {"ecdsa-sha2-nistp521", 2}},
      {"ssh-ed25519-cert-v01@openssh.com", {"ssh-ed25519", 1}},
      {"sk-ecdsa-sha2-nistp256-cert-v01@openssh.com", {"sk-ecdsa-sha2-nistp256@openssh.com", 3}},
      {"sk-ssh-ed25519-cert-v01@openssh.com", {"sk-ssh-ed25519@openssh.com", 2}},
  };
  return *shapes;
}

bool IsKeyTypeWord(std::string_view word) {
  if (word.empty()) return false;
  for (char c : word) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '@' && c != '.' &&
        c != '_') {
      return false;
    }
  }
  return true;
}

// The key of `type` and `encoded` when the blob decodes and names the same type.
bool TryKey(std::string_view type, std::string_view encoded, PublicKey* out) {
  if (!IsKeyTypeWord(type)) return false;
  std::string blob;
  if (!Base64Decode(encoded, &blob)) return false;
  Reader r(blob);
  std::string_view inner = r.String();
  if (r.bad() || inner != type) return false;
  out->type = std::string(type);
  out->blob = std::move(blob);
  return true;
}

std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    size_t start = i;
    bool quoted = false;
    while (i < line.size() && (quoted || !std::isspace(static_cast<unsigned char>(line[i])))) {
      if (line[i] == '"') quoted = !quoted;
      ++i;
    }
    if (i > start) out.push_back(line.substr(start, i - start));
  }
  return out;
}

std::string_view TrimSpace(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

}  // namespace

Result<PrivateKey> GenerateRsaKey(int bits) {
  PrivateKey key(EVP_RSA_gen(static_cast<unsigned int>(bits)));
  if (!key) return OpenSslError("generate RSA key");
  return key;
}

Result<std::string> EncodeRsaPrivateKeyPem(EVP_PKEY* key) {
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
  if (!bio) return OpenSslError("encode private key");
  // The traditional form of an RSA key is PKCS #1.
  if (PEM_write_bio_PrivateKey_traditional(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) !=
      1) {
    return OpenSslError("encode private key");
  }
  char* data = nullptr;
  long n = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, static_cast<size_t>(n));
}

Result<PublicKey> RsaPublicKey(EVP_PKEY* key) {
  BIGNUM* n = nullptr;
  BIGNUM* e = nullptr;
  if (EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_RSA_N, &n) != 1 ||
      EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_RSA_E, &e) != 1) {
    BN_free(n);
    BN_free(e);
    return OpenSslError("ssh: unsupported key type");
  }
  PublicKey out;
  out.type = "ssh-rsa";
  PutString(&out.blob, out.type);
  PutMpint(&out.blob, e);
  PutMpint(&out.blob, n);
  BN_free(n);
  BN_free(e);
  return out;
}

std::string MarshalAuthorizedKey(const PublicKey& key) {
  return key.type + " " + Base64Encode(key.blob) + "\n";
}

Result<PublicKey> ParseAuthorizedKey(std::string_view line) {
  auto fields = Fields(TrimSpace(line));
  // Either "<type> <key> [comment]" or "<options> <type> <key> [comment]".
  for (size_t start = 0; start < 2 && start + 1 < fields.size(); ++start) {
    PublicKey key;
    if (!TryKey(fields[start], fields[start + 1], &key)) continue;
    for (size_t i = start + 2; i < fields.size(); ++i) {
      if (!key.comment.empty()) key.comment += " ";
      key.comment += fields[i];
    }
    return key;
  }
  return lib::errors::New("ssh: no key found");
}

bool IsCertificateType(std::string_view type) { return CertShapes().count(type) > 0; }

Result<Certificate> ParseCertificate(const PublicKey& key) {
  auto shape = CertShapes().find(key.type);
  if (shape == CertShapes().end()) return lib::errors::New("ssh: not a certificate");
  Reader r(key.blob);
  r.String();  // type
  r.String();  // nonce
  for (int i = 0; i < shape->second.fields; ++i) r.String();
  r.Uint64();  // serial
  r.Uint32();  // certificate type
  r.String();  // key id
  Reader principals(r.String());
  r.Uint64();  // valid after
  r.Uint64();  // valid before
  r.String();  // critical options
  r.String();  // extensions
  r.String();  // reserved
  r.String();  // signature key
  r.String();  // signature
  if (r.bad()) return lib::errors::New("ssh: short read");
  Certificate cert;
  cert.key = key;
  cert.signed_key_type = shape->second.plain;
  while (!principals.empty()) {
    std::string_view p = principals.String();
    if (principals.bad()) return lib::errors::New("ssh: short read");
    cert.valid_principals.emplace_back(p);
  }
  return cert;
}

std::string Base64Encode(std::string_view data) {
  std::string out(4 * ((data.size() + 2) / 3), '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(data.data()),
                          static_cast<int>(data.size()));
  out.resize(static_cast<size_t>(n));
  return out;
}

bool Base64Decode(std::string_view text, std::string* out) {
  if (text.empty() || text.size() % 4 != 0) return false;
  for (char c : text) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '/' && c != '=') {
      return false;
    }
  }
  std::string buf(text.size() / 4 * 3, '\0');
  int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(buf.data()),
                          reinterpret_cast<const unsigned char*>(text.data()),
                          static_cast<int>(text.size()));
  if (n < 0) return false;
  size_t len = static_cast<size_t>(n);
  // EVP_DecodeBlock counts the padding as data.
  if (text.size() >= 1 && text[text.size() - 1] == '=') --len;
  if (text.size() >= 2 && text[text.size() - 2] == '=') --len;
  buf.resize(len);
  *out = std::move(buf);
  return true;
}

}  // namespace tq::commands::compute::ssh
