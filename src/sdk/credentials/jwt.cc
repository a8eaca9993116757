#include "sdk/credentials/jwt.h"

#include <openssl/decoder.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <cctype>
#include <vector>

namespace tq::sdk::credentials {
namespace {

using lib::errors::Error;
using lib::errors::New;
using lib::errors::Result;

// The most recent OpenSSL reason, or `fallback`; clears the queue.
std::string OpenSSLReason(std::string_view fallback) {
  unsigned long code = ERR_peek_last_error();
  std::string out(fallback);
  if (code != 0) {
    const char* reason = ERR_reason_error_string(code);
    if (reason != nullptr) out += std::string(": ") + reason;
  }
  ERR_clear_error();
  return out;
}

// The body of the first PEM block (between BEGIN and END lines), decoded;
// false when there is none or it is not base64.
bool FirstPemBlock(std::string_view text, std::string* der) {
  const size_t begin = text.find("-----BEGIN ");
  if (begin == std::string_view::npos) return false;
  const size_t label_end = text.find("-----", begin + 11);
  if (label_end == std::string_view::npos) return false;
  const std::string_view label = text.substr(begin + 11, label_end - begin - 11);
  if (label.find('\n') != std::string_view::npos) return false;
  size_t body = text.find('\n', label_end);
  if (body == std::string_view::npos) return false;
  const std::string end_line = "-----END " + std::string(label) + "-----";
  const size_t end = text.find(end_line, body);
  if (end == std::string_view::npos) return false;
  std::string_view lines = text.substr(body + 1, end - body - 1);
  // Skip RFC 1421 headers ("Key: value" lines up to a blank line).
  if (lines.find(':') != std::string_view::npos) {
    const size_t blank = lines.find("\n\n");
    if (blank == std::string_view::npos) return false;
    lines = lines.substr(blank + 2);
  }
  std::string b64;
  for (char c : lines) {
    if (!std::isspace(static_cast<unsigned char>(c))) b64 += c;
  }
  if (b64.size() % 4 != 0) return false;
  der->assign(b64.size() / 4 * 3, '\0');
  const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(der->data()),
                                reinterpret_cast<const unsigned char*>(b64.data()),
                                static_cast<int>(b64.size()));
  if (n < 0) return false;
  size_t pad = 0;
  if (!b64.empty() && b64.back() == '=') ++pad;
  if (b64.size() > 1 && b64[b64.size() - 2] == '=') ++pad;
  der->resize(static_cast<size_t>(n) - pad);
  return true;
}

EVP_PKEY* DecodePkcs1(const std::string& der) {
  EVP_PKEY* pkey = nullptr;
  OSSL_DECODER_CTX* ctx = OSSL_DECODER_CTX_new_for_pkey(&pkey, "DER", "type-specific", "RSA",
                                                        EVP_PKEY_KEYPAIR, nullptr, nullptr);
  if (ctx == nullptr) return nullptr;
  const unsigned char* data = reinterpret_cast<const unsigned char*>(der.data());
  size_t len = der.size();
  if (OSSL_DECODER_from_data(ctx, &data, &len) != 1) pkey = nullptr;
  OSSL_DECODER_CTX_free(ctx);
  ERR_clear_error();
  return pkey;
}

}  // namespace

std::string Base64UrlEncode(std::string_view data) {
  std::string out(4 * ((data.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(data.data()),
                                static_cast<int>(data.size()));
  out.resize(static_cast<size_t>(n));
  while (!out.empty() && out.back() == '=') out.pop_back();
  for (char& c : out) {
    if (c == '+') c = '-';
    if (c == '/') c = '_';
  }
  return out;
}

Result<RSAPrivateKey> ParseRSAPrivateKeyFromPEM(std::string_view pem) {
  std::string der;
  if (!FirstPemBlock(pem, &der)) {
    return New("invalid key: Key must be a PEM encoded PKCS1 or PKCS8 key");
  }
  EVP_PKEY* pkey = DecodePkcs1(der);
  if (pkey == nullptr) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(der.data());
    PKCS8_PRIV_KEY_INFO* info = d2i_PKCS8_PRIV_KEY_INFO(nullptr, &p, static_cast<long>(der.size()));
    if (info == nullptr) {
      return New(OpenSSLReason("x509: failed to parse private key"));
    }
    pkey = EVP_PKCS82PKEY(info);
    PKCS8_PRIV_KEY_INFO_free(info);
    if (pkey == nullptr) return New(OpenSSLReason("x509: failed to parse private key"));
  }
  RSAPrivateKey key(pkey, EVP_PKEY_free);
  ERR_clear_error();
  if (EVP_PKEY_get_base_id(pkey) != EVP_PKEY_RSA) return New("key is not a valid RSA private key");
  return key;
}

Result<std::string> SignPS256(std::string_view header_json, std::string_view claims_json,
                              const RSAPrivateKey& key) {
  const std::string signing_input =
      Base64UrlEncode(header_json) + "." + Base64UrlEncode(claims_json);
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> md(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  EVP_PKEY_CTX* pctx = nullptr;  // owned by `md`
  std::vector<unsigned char> sig;
  size_t sig_len = 0;
  const bool ok = md != nullptr &&
                  EVP_DigestSignInit(md.get(), &pctx, EVP_sha256(), nullptr, key.get()) == 1 &&
                  EVP_PKEY_CTX_set_rsa_padding(pctx, RSA_PKCS1_PSS_PADDING) == 1 &&
                  EVP_PKEY_CTX_set_rsa_pss_saltlen(pctx, RSA_PSS_SALTLEN_DIGEST) == 1 &&
                  EVP_PKEY_CTX_set_rsa_mgf1_md(pctx, EVP_sha256()) == 1 &&
                  EVP_DigestSign(md.get(), nullptr, &sig_len,
                                 reinterpret_cast<const unsigned char*>(signing_input.data()),
                                 signing_input.size()) == 1 &&
                  (sig.resize(sig_len), true) &&
                  EVP_DigestSign(md.get(), sig.data(), &sig_len,
                                 reinterpret_cast<const unsigned char*>(signing_input.data()),
                                 signing_input.size()) == 1;
  if (!ok) return New(OpenSSLReason("crypto/rsa: signing failed"));
  return signing_input + "." +
         Base64UrlEncode(std::string_view(reinterpret_cast<const char*>(sig.data()), sig_len));
}

}  // namespace tq::sdk::credentials
