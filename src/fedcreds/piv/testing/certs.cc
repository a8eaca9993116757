#include "fedcreds/piv/testing/certs.h"

#include <openssl/ec.h>
#include <openssl/rsa.h>
#include <openssl/x509v3.h>

#include <cstdlib>

namespace tq::fedcreds::piv::testing {

PKey GenerateTestKey(const std::string& kind) {
  EVP_PKEY* key = nullptr;
  if (kind == "ED25519") {
    key = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
  } else if (kind.rfind("EC-", 0) == 0) {
    int bits = std::atoi(kind.c_str() + 3);
    const char* curve = bits == 256 ? "P-256" : bits == 384 ? "P-384" : "P-224";
    key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", curve);
  } else if (kind.rfind("RSA-", 0) == 0) {
    key = EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA",
                            static_cast<size_t>(std::atoi(kind.c_str() + 4)));
  }
  return WrapPKey(key);
}

PKey PublicOf(const PKey& key) {
  unsigned char* der = nullptr;
  int n = i2d_PUBKEY(key.get(), &der);
  const unsigned char* p = der;
  EVP_PKEY* pub = d2i_PUBKEY(nullptr, &p, n);
  OPENSSL_free(der);
  return WrapPKey(pub);
}

Certificate MakeCertificate(const PKey& subject, const PKey& issuer,
                            const std::vector<Extension>& extensions,
                            const std::string& common_name) {
  const PKey& signer = issuer ? issuer : subject;
  Certificate cert = WrapCertificate(X509_new());
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), 0);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 3600L * 24 * 365);
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(common_name.c_str()), -1, -1,
                             0);
  X509_set_issuer_name(cert.get(), name);
  X509_set_pubkey(cert.get(), subject.get());
  for (const auto& ext : extensions) {
    ASN1_OBJECT* obj = OBJ_txt2obj(ext.oid.c_str(), 1);
    ASN1_OCTET_STRING* data = ASN1_OCTET_STRING_new();
    ASN1_OCTET_STRING_set(data, ext.value.data(), static_cast<int>(ext.value.size()));
    X509_EXTENSION* e = X509_EXTENSION_create_by_OBJ(nullptr, obj, 0, data);
    X509_add_ext(cert.get(), e, -1);
    X509_EXTENSION_free(e);
    ASN1_OCTET_STRING_free(data);
    ASN1_OBJECT_free(obj);
  }
  int type = EVP_PKEY_get_base_id(signer.get());
  X509_sign(cert.get(), signer.get(), type == EVP_PKEY_ED25519 ? nullptr : EVP_sha256());
  return cert;
}

}  // namespace tq::fedcreds::piv::testing
