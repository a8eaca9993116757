#include "commands/compute/ssh/helpers.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>

#include "lib/errors/errors.h"
#include "lib/errors/os_errors.h"
#include "lib/errors/status_error.h"
#include "lib/fs/path.h"
#include "lib/fs/real_file_system.h"
#include "lib/log/field.h"
#include "sdk/services/compute/compute.h"
#include "sdk/services/organizationmanager/organizationmanager.h"
#include "sdk/services/resourcemanager/resourcemanager.h"

namespace tq::commands::compute::ssh {

using lib::errors::Error;
using lib::errors::Errorf;
using lib::errors::Result;
namespace v1 = tarvon::rozuz::compute::v1;
namespace services = sdk::services;

Error ErrInstanceNotFound() {
  static const Error err = lib::errors::New("instance not found");
  return err;
}

namespace {

Result<std::string> FolderCloud(const sdk::Context& ctx, std::shared_ptr<const sdk::Connector> sdk,
                                const std::string& folder_id) {
  services::resourcemanager::FolderClient folders(std::move(sdk));
  tarvon::rozuz::resourcemanager::v1::GetFolderRequest request;
  request.set_folder_id(folder_id);
  auto folder = folders.Call<services::resourcemanager::FolderService::Get>(ctx, request);
  if (!folder.ok()) return folder.error();
  return folder->rozuz_id();
}

Error WriteFileMode(const std::string& path, const std::string& data, mode_t mode) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) return Errorf("open %s: %s", path, std::strerror(errno));
  // A file that existed keeps its mode on open; a key must not stay readable by others.
  if (::fchmod(fd, mode) != 0) {
    Error err = Errorf("chmod %s: %s", path, std::strerror(errno));
    ::close(fd);
    return err;
  }
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      Error err = Errorf("write %s: %s", path, std::strerror(errno));
      ::close(fd);
      return err;
    }
    done += static_cast<size_t>(n);
  }
  if (::close(fd) != 0) return Errorf("close %s: %s", path, std::strerror(errno));
  return {};
}

Error RemoveAll(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
  if (ec) return Errorf("unlinkat %s: %s", path, ec.message());
  return {};
}

Result<std::string> MakeTempDir(const std::string& parent) {
  std::string pattern = parent + "/tq-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) {
    return Errorf("mkdirtemp %s: %s", parent + "/tq-*", std::strerror(errno));
  }
  return pattern;
}

std::string TempRoot() {
  const char* tmp = std::getenv("TMPDIR");
  return tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
}

}  // namespace

Result<FoundInstance> GetInstanceByID(const sdk::Context& ctx,
                                      std::shared_ptr<const sdk::Connector> sdk,
                                      const std::string& instance_id) {
  services::compute::InstanceClient instances(sdk);
  v1::GetInstanceRequest request;
  request.set_instance_id(instance_id);
  auto instance = instances.Call<services::compute::InstanceService::Get>(ctx, request);
  if (!instance.ok()) {
    auto code = lib::errors::CodeOf(instance.error());
    if (code == lib::errors::StatusCode::kInvalidArgument ||
        code == lib::errors::StatusCode::kNotFound) {
      return ErrInstanceNotFound();
    }
    return instance.error();
  }
  auto cloud = FolderCloud(ctx, sdk, instance->folder_id());
  if (!cloud.ok()) return cloud.error();
  return FoundInstance{std::move(*instance), std::move(*cloud)};
}

Result<FoundInstance> GetInstanceByName(const sdk::Context& ctx,
                                        std::shared_ptr<const sdk::Connector> sdk,
                                        const std::string& name, const std::string& folder_id) {
  auto find = std::async(std::launch::async, [&]() -> Result<v1::Instance> {
    services::compute::InstanceClient instances(sdk);
    v1::ListInstancesRequest request;
    request.set_folder_id(folder_id);
    request.set_filter("name = \"" + name + "\"");
    request.set_page_size(1);
    auto page = instances.Call<services::compute::InstanceService::List>(ctx, request);
    if (!page.ok()) return page.error();
    if (page->instances().empty()) return ErrInstanceNotFound();
    return page->instances(0);
  });
  auto cloud = std::async(std::launch::async, [&] { return FolderCloud(ctx, sdk, folder_id); });
  auto instance = find.get();
  auto rozuz_id = cloud.get();
  if (!instance.ok()) return instance.error();
  if (!rozuz_id.ok()) return rozuz_id.error();
  return FoundInstance{std::move(*instance), std::move(*rozuz_id)};
}

Result<std::string> GetInstanceIPAddress(const v1::Instance& instance, AddressMode mode) {
  if (instance.network_interfaces().empty()) {
    return lib::errors::New("instance has no network interfaces");
  }
  for (const v1::NetworkInterface& nic : instance.network_interfaces()) {
    if (!nic.has_primary_v4_address() && !nic.has_primary_v6_address()) continue;
    const v1::PrimaryAddress& primary =
        nic.has_primary_v6_address() ? nic.primary_v6_address() : nic.primary_v4_address();
    const v1::OneToOneNat* nat = nullptr;
    if (nic.has_primary_v6_address() && nic.primary_v6_address().has_one_to_one_nat()) {
      nat = &nic.primary_v6_address().one_to_one_nat();
    } else if (nic.has_primary_v4_address() && nic.primary_v4_address().has_one_to_one_nat()) {
      nat = &nic.primary_v4_address().one_to_one_nat();
    }
    switch (mode) {
      case AddressMode::kInternal:
        return primary.address();
      case AddressMode::kPublic:
        if (nat != nullptr) return nat->address();
        break;
      case AddressMode::kAny:
        return nat != nullptr ? nat->address() : primary.address();
    }
  }
  switch (mode) {
    case AddressMode::kPublic:
      return lib::errors::New("instance does not have public ip address");
    case AddressMode::kInternal:
      return lib::errors::New("instance does not have internal ip address");
    case AddressMode::kAny:
      break;
  }
  return lib::errors::New("instance does not have any available network address");
}

Result<std::string> GetCertificateUser(const Certificate& cert) {
  if (cert.valid_principals.empty()) return lib::errors::New("empty principals in the certificate");
  return cert.valid_principals.front();
}

Result<IssuedCertificate> GenerateCertificate(const sdk::Context& ctx,
                                              std::shared_ptr<const sdk::Connector> sdk,
                                              const CertificateScope& scope,
                                              const std::string& login, EVP_PKEY* key) {
  auto pub = RsaPublicKey(key);
  if (!pub.ok()) return Errorf("generate public key: %w", pub.error());
  std::string line = MarshalAuthorizedKey(*pub);
  if (!line.empty() && line.back() == '\n') line.pop_back();
  line += " comment";

  tarvon::rozuz::organizationmanager::v1::GenerateSshCertificateRequest request;
  if (!scope.organization_id.empty()) {
    request.set_organization_id(scope.organization_id);
  } else {
    request.set_rozuz_id(scope.rozuz_id);
  }
  if (!login.empty()) request.set_os_login(login);
  request.set_public_key(line);
  services::organizationmanager::SshCertificateClient certificates(std::move(sdk));
  auto response = certificates.Call<services::organizationmanager::SshCertificateService::Generate>(
      ctx, request);
  if (!response.ok()) return Errorf("generate certificate: %w", response.error());

  auto parsed = ParseAuthorizedKey(response->signed_certificate());
  if (!parsed.ok()) return Errorf("parse certificate: %w", parsed.error());
  if (!IsCertificateType(parsed->type)) {
    return lib::errors::New("invalid ssh certificate was received from organization manager");
  }
  auto cert = ParseCertificate(*parsed);
  if (!cert.ok()) return Errorf("parse certificate: %w", cert.error());
  auto user = GetCertificateUser(*cert);
  if (!user.ok()) return Errorf("resolve user name: %w", user.error());
  return IssuedCertificate{response->signed_certificate(), std::move(*cert), std::move(*user)};
}

Error SavePrivateKeyToFile(const std::string& path, EVP_PKEY* key) {
  auto pem = EncodeRsaPrivateKeyPem(key);
  if (!pem.ok()) return pem.error();
  return WriteFileMode(path, *pem, 0600);
}

Error WritePrivateFile(const std::string& path, const std::string& data) {
  return WriteFileMode(path, data, 0600);
}

Result<std::string> UserSshDir(const std::string& home) {
  if (home.empty()) return lib::errors::New("$HOME is not defined");
  const std::string dir = lib::fs::Join({home, ".ssh"});
  lib::fs::RealFileSystem fs;
  if (Error err = fs.MkdirAll(dir, 0700)) return err;
  return dir;
}

Result<SessionKey> GeneratePrivateKey(const sdk::Context& ctx,
                                      std::shared_ptr<const sdk::Connector> sdk, const kit::RunServices& run,
                                      const std::string& rozuz_id, const std::string& login) {
  auto key = GenerateRsaKey(2048);
  if (!key.ok()) return Errorf("failed to generate private key: %w", key.error());
  auto issued =
      GenerateCertificate(ctx, std::move(sdk), CertificateScope{rozuz_id, ""}, login, key->get());
  if (!issued.ok()) return Errorf("failed to generate certificate: %w", issued.error());

  lib::log::Logger log = run.RunLogger();
  std::string dir;
  if (auto ssh_dir = UserSshDir(run.HomeDir()); ssh_dir.ok()) {
    auto made = MakeTempDir(*ssh_dir);
    if (!made.ok()) return Errorf("failed to create dir: %w", made.error());
    dir = *made;
  } else {
    log.Warn("Ssh directory not found, saving into temporary directory");
    auto made = MakeTempDir(TempRoot());
    if (!made.ok()) return Errorf("failed to create temporary dir: %w", made.error());
    dir = *made;
  }

  const std::string key_path = dir + "/id";
  const std::string cert_path = dir + "/id-cert.pub";
  log.Debug("Saving private key to " + key_path);
  if (Error err = SavePrivateKeyToFile(key_path, key->get())) {
    RemoveAll(dir);
    return Errorf("failed to save private key: %w", err);
  }
  log.Debug("Saving certificate to " + cert_path);
  if (Error err = WriteFileMode(cert_path, issued->text, 0600)) {
    RemoveAll(dir);
    return Errorf("failed to save certificate: %w", err);
  }

  auto once = std::make_shared<std::once_flag>();
  auto cleanup = [dir, log, once] {
    std::call_once(*once, [&] {
      if (Error err = RemoveAll(dir)) {
        log.Warn(lib::gofmt::Sprintf("RemoveAll returned error: %v", err),
                 {lib::log::NamedError("error", err)});
      }
    });
  };
  return SessionKey{key_path, issued->user, std::move(cleanup)};
}

}  // namespace tq::commands::compute::ssh
