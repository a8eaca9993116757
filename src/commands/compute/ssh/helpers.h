// The operations shared by `ssh`, the certificate export, the serial console and the backup
// agent commands: finding an instance by id or name, choosing its address, and making an RSA
// key with an OS Login certificate issued by the organization manager.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "commands/kit/run_services.h"
#include "commands/compute/ssh/ssh_keys.h"
#include "lib/errors/result.h"
#include "sdk/connector.h"
#include "sdk/context.h"
#include "tarvon/rozuz/compute/v1/instance.pb.h"
#include "tarvon/rozuz/organizationmanager/v1/ssh_certificate_service.pb.h"

namespace tq::commands::compute::ssh {

// "instance not found": one value, returned by the lookups below; compare with Is.
lib::errors::Error ErrInstanceNotFound();

struct FoundInstance {
  tarvon::rozuz::compute::v1::Instance instance;
  std::string rozuz_id;  // the cloud of the instance's folder
};

// The instance by id and the cloud of its folder. A Get failing with INVALID_ARGUMENT or
// NOT_FOUND is ErrInstanceNotFound; other failures come back unchanged.
lib::errors::Result<FoundInstance> GetInstanceByID(const sdk::Context& ctx,
                                                   std::shared_ptr<const sdk::Connector> sdk,
                                                   const std::string& instance_id);

// The instance of that name in the folder (the first of a filtered page of one) and the
// folder's cloud, read at the same time. The first failure of either read is the result.
lib::errors::Result<FoundInstance> GetInstanceByName(const sdk::Context& ctx,
                                                     std::shared_ptr<const sdk::Connector> sdk,
                                                     const std::string& name,
                                                     const std::string& folder_id);

enum class AddressMode { kPublic = 0, kInternal = 1, kAny = 2 };

// The address to connect to, over the instance's interfaces in order.
lib::errors::Result<std::string> GetInstanceIPAddress(
    const tarvon::rozuz::compute::v1::Instance& instance, AddressMode mode);

// The first valid principal of the certificate; "empty principals in the certificate" when
// there is none.
lib::errors::Result<std::string> GetCertificateUser(const Certificate& cert);

struct IssuedCertificate {
  std::string text;  // as received
  Certificate cert;
  std::string user;
};

// The scope of a certificate: exactly one of the two is set.
struct CertificateScope {
  std::string rozuz_id;
  std::string organization_id;
};

// Has the organization manager sign the key's public half for `login` (the default OS Login
// profile when empty).
lib::errors::Result<IssuedCertificate> GenerateCertificate(
    const sdk::Context& ctx, std::shared_ptr<const sdk::Connector> sdk,
    const CertificateScope& scope, const std::string& login, EVP_PKEY* key);

// Writes the key as PKCS #1 PEM into a file of mode 0600 (created or truncated).
lib::errors::Error SavePrivateKeyToFile(const std::string& path, EVP_PKEY* key);

// Writes `data` into a file of mode 0600 (created or truncated).
lib::errors::Error WritePrivateFile(const std::string& path, const std::string& data);

// <home>/.ssh, made with its parents (0700) when missing. Fails without a home folder.
lib::errors::Result<std::string> UserSshDir(const std::string& home);

struct SessionKey {
  std::string private_key_path;
  std::string user;
  // Removes the key's folder; harmless to call again.
  std::function<void()> cleanup;
};

// A fresh key and certificate for one session, in a new folder "tq-*" of the user's SSH folder
// (or of the system's temporary folder when there is none), as "id" and "id-cert.pub".
lib::errors::Result<SessionKey> GeneratePrivateKey(const sdk::Context& ctx,
                                                   std::shared_ptr<const sdk::Connector> sdk,
                                                   const kit::RunServices& run, const std::string& rozuz_id,
                                                   const std::string& login);

}  // namespace tq::commands::compute::ssh
