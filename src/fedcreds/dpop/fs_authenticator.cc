#include "fedcreds/dpop/fs_authenticator.h"

#include <openssl/rand.h>

#include <utility>
#include <vector>

#include "fedcreds/crypto/aes.h"
#include "fedcreds/crypto/machine_key.h"
#include "fedcreds/dpop/proof.h"
#include "fedcreds/dpop/rsa_keys.h"
#include "lib/errors/errors.h"
#include "lib/fs/path.h"
#include "lib/fs/real_file_system.h"

namespace tq::fedcreds::dpop {

namespace errors = lib::errors;

namespace {

class FsAuthenticator final : public Authenticator {
 public:
  FsAuthenticator(std::shared_ptr<EVP_PKEY> private_key, std::shared_ptr<EVP_PKEY> public_key)
      : private_key_(std::move(private_key)), public_key_(std::move(public_key)) {}

  // File keys need no attestation: the id alone, no request.
  errors::Result<std::string> Attest(const std::string&, const std::string&) override {
    return CredIDFromPublic(public_key_.get());
  }
  errors::Error Close() override { return nullptr; }
  errors::Result<std::shared_ptr<KeySigner>> Signer() override {
    return NewRsaSigner(private_key_);
  }

 private:
  std::shared_ptr<EVP_PKEY> private_key_;
  std::shared_ptr<EVP_PKEY> public_key_;
};

// Writes each file to a fresh temporary name in its folder (mode exactly
// 0600, flushed), then renames them all; on failure the temporaries go.
errors::Error WriteSecretFiles(lib::fs::FileSystem& fs,
                               const std::vector<std::pair<std::string, std::string>>& files) {
  std::vector<std::string> temps;
  auto cleanup = [&] {
    for (const auto& t : temps) fs.Remove(t);
  };
  for (const auto& [path, data] : files) {
    unsigned char rnd[8];
    RAND_bytes(rnd, sizeof rnd);
    char suffix[17];
    for (int i = 0; i < 8; ++i) snprintf(suffix + 2 * i, 3, "%02x", rnd[i]);
    std::string temp =
        lib::fs::Join({lib::fs::Dir(path), "." + lib::fs::Base(path) + ".tmp-" + suffix});
    auto file = fs.OpenFile(temp, O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (!file.ok()) {
      cleanup();
      return file.error();
    }
    temps.push_back(temp);
    errors::Error err = fs.Chmod(temp, 0600);
    if (!err) err = (*file)->Write(data);
    if (!err) err = (*file)->Sync();
    if (errors::Error close_err = (*file)->Close(); !err) err = close_err;
    if (err) {
      cleanup();
      return err;
    }
  }
  for (size_t i = 0; i < files.size(); ++i) {
    if (auto err = fs.Rename(temps[i], files[i].first)) {
      for (size_t j = i; j < temps.size(); ++j) fs.Remove(temps[j]);
      return err;
    }
  }
  return nullptr;
}

}  // namespace

errors::Result<std::unique_ptr<Authenticator>> LoadFS(const std::string& config_dir) {
  auto key = crypto::AesKey256FromMachineID();
  if (!key.ok()) return errors::Errorf("failed to generate AES key: %w", key.error());
  lib::fs::RealFileSystem fs;
  auto pub_data = fs.ReadFile(lib::fs::Join({config_dir, kPublicKeyFile}));
  if (!pub_data.ok()) return errors::Errorf("read pub key: %w", pub_data.error());
  auto pub_pem = crypto::AesDecrypt(*pub_data, *key);
  if (!pub_pem.ok()) return errors::Errorf("failed to decrypt public key: %w", pub_pem.error());
  auto pub = ParsePkcs1PublicPem(*pub_pem);
  if (!pub.ok()) return errors::Errorf("parse pub key: %w", pub.error());
  auto priv_data = fs.ReadFile(lib::fs::Join({config_dir, kPrivateKeyFile}));
  if (!priv_data.ok()) return errors::Errorf("read priv key: %w", priv_data.error());
  auto priv_pem = crypto::AesDecrypt(*priv_data, *key);
  if (!priv_pem.ok()) return errors::Errorf("failed to decrypt private key: %w", priv_pem.error());
  auto priv = ParsePkcs1PrivatePem(*priv_pem);
  if (!priv.ok()) return errors::Errorf("parse priv key: %w", priv.error());
  return std::unique_ptr<Authenticator>(std::make_unique<FsAuthenticator>(
      std::shared_ptr<EVP_PKEY>(std::move(*priv)), std::shared_ptr<EVP_PKEY>(std::move(*pub))));
}

errors::Error InitFSAuth(const std::string& config_dir) {
  auto rsa = GenerateRsaKey(2048);
  if (!rsa.ok()) return rsa.error();
  auto key = crypto::AesKey256FromMachineID();
  if (!key.ok()) return errors::Errorf("failed to generate AES Key: %w", key.error());
  auto priv_pem = EncodePkcs1PrivatePem(rsa->get());
  if (!priv_pem.ok()) return priv_pem.error();
  auto priv = crypto::AesEncrypt(*priv_pem, *key);
  if (!priv.ok()) return errors::Errorf("failed to encrypt private key: %w", priv.error());
  auto pub_pem = EncodePkcs1PublicPem(rsa->get());
  if (!pub_pem.ok()) return pub_pem.error();
  auto pub = crypto::AesEncrypt(*pub_pem, *key);
  if (!pub.ok()) return errors::Errorf("failed to encrypt public key: %w", pub.error());
  lib::fs::RealFileSystem fs;
  return WriteSecretFiles(fs, {{lib::fs::Join({config_dir, kPrivateKeyFile}), *priv},
                               {lib::fs::Join({config_dir, kPublicKeyFile}), *pub}});
}

}  // namespace tq::fedcreds::dpop
