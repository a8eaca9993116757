#include "commands/compute/serial/serial_command.h"

#include <curl/curl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cli/args.h"
#include "cli/flag_set.h"
#include "commands/compute/serial/console_rules.h"
#include "commands/compute/serial/gateway_client.h"
#include "commands/compute/ssh/helpers.h"
#include "framework/clierrors.h"
#include "framework/opwait.h"
#include "lib/errors/errors.h"
#include "lib/fs/file_system.h"
#include "lib/gofmt/sprintf.h"
#include "lib/log/field.h"
#include "commands/kit/home_file.h"
#include "sdk/discovery.h"
#include "sdk/services/compute/compute.h"
#include "sdk/services/resourcemanager/resourcemanager.h"

namespace tq::commands::compute::serial {

using lib::errors::Error;
using lib::errors::Result;
namespace v1 = tarvon::rozuz::compute::v1;
namespace services = sdk::services;

namespace {

constexpr char kDefaultKey[] = ".ssh/tq_serialssh_key";
constexpr char kKnownHostsFile[] = ".ssh/tq_serialssh_knownhosts";
constexpr char kDefaultUser[] = "tq-serialssh";
constexpr char kKnownHostsObject[] = "serialssh-certs/serialssh-knownhosts";

struct Endpoints {
  std::string ssh_address;
  std::string storage_address;
  std::string oslogin_rozuz_id;
  bool oslogin = false;
};

struct Signer {
  SshKey key;
  ssh::PublicKey public_key;  // the plain key, for the instance's metadata
};

// The operation of a metadata update as the framework's waiter sees it.
class UpdateOperation final : public framework::AbstractOperation {
 public:
  UpdateOperation(sdk::operation::Operation* op, sdk::Context ctx)
      : op_(op), ctx_(std::move(ctx)) {}
  std::string ID() const override { return op_->ID(); }
  framework::Value Metadata() const override { return {}; }
  Error Wait(const framework::Context&) override {
    auto done = op_->Wait(ctx_);
    return done.ok() ? Error() : done.error();
  }
  framework::Value Result() const override { return {}; }

 private:
  sdk::operation::Operation* op_;
  sdk::Context ctx_;
};

std::map<std::string, std::string> MetadataOf(const v1::Instance& instance) {
  return {instance.metadata().begin(), instance.metadata().end()};
}

Result<v1::Instance> GetFull(const sdk::Context& ctx, std::shared_ptr<const sdk::Connector> sdk,
                             const std::string& id) {
  services::compute::InstanceClient instances(std::move(sdk));
  v1::GetInstanceRequest request;
  request.set_instance_id(id);
  request.set_view(v1::FULL);
  return instances.Call<services::compute::InstanceService::Get>(ctx, request);
}

Error StrError(int err) { return lib::errors::New(std::strerror(err)); }

// The public key of a wire encoding, its type read from the encoding itself.
ssh::PublicKey PublicKeyOfBlob(const std::string& blob) {
  ssh::PublicKey key;
  key.blob = blob;
  if (blob.size() >= 4) {
    uint32_t n = (uint32_t(uint8_t(blob[0])) << 24) | (uint32_t(uint8_t(blob[1])) << 16) |
                 (uint32_t(uint8_t(blob[2])) << 8) | uint32_t(uint8_t(blob[3]));
    if (blob.size() >= 4 + n) key.type = blob.substr(4, n);
  }
  return key;
}

// A line typed without echo on the terminal `fd`.
Result<std::string> ReadPassword(int fd) {
  termios old;
  if (::tcgetattr(fd, &old) != 0) return StrError(errno);
  termios quiet = old;
  quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  quiet.c_lflag |= ICANON | ISIG;
  quiet.c_iflag |= ICRNL;
  if (::tcsetattr(fd, TCSANOW, &quiet) != 0) return StrError(errno);
  std::string line;
  Error err;
  for (;;) {
    char c;
    ssize_t n = ::read(fd, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      err = StrError(errno);
      break;
    }
    if (n == 0) {
      if (line.empty()) err = lib::errors::New("EOF");
      break;
    }
    if (c == '\n' || c == '\r') break;
    line.push_back(c);
  }
  ::tcsetattr(fd, TCSANOW, &old);
  if (err) return err;
  return line;
}

std::string StatusText(long code, const std::string& status_line) {
  // "HTTP/1.1 404 Not Found" -> "404 Not Found"; HTTP/2 carries no reason.
  size_t space = status_line.find(' ');
  std::string rest = space == std::string::npos ? "" : status_line.substr(space + 1);
  while (!rest.empty() && (rest.back() == '\r' || rest.back() == '\n')) rest.pop_back();
  if (rest.find(' ') != std::string::npos) return rest;
  static const std::map<long, std::string> kReasons = {
      {400, "Bad Request"},        {401, "Unauthorized"},          {403, "Forbidden"},
      {404, "Not Found"},          {500, "Internal Server Error"}, {502, "Bad Gateway"},
      {503, "Service Unavailable"}};
  auto it = kReasons.find(code);
  return std::to_string(code) + (it == kReasons.end() ? "" : " " + it->second);
}

struct Download {
  const sdk::Context* ctx;
  std::string body;
  std::string status_line;
};

size_t OnBody(char* data, size_t size, size_t n, void* user) {
  static_cast<Download*>(user)->body.append(data, size * n);
  return size * n;
}

size_t OnHeader(char* data, size_t size, size_t n, void* user) {
  auto* d = static_cast<Download*>(user);
  std::string line(data, size * n);
  if (line.rfind("HTTP/", 0) == 0) d->status_line = line;
  return size * n;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<Download*>(user)->ctx->Done() ? 1 : 0;
}

// GET of the known-hosts list, bounded by 20 seconds.
Result<std::string> Fetch(const sdk::Context& ctx, const std::string& url,
                          const std::string& ca_file) {
  static const bool init = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  (void)init;
  CURL* curl = curl_easy_init();
  if (curl == nullptr) return lib::errors::New("cannot start an HTTP transfer");
  Download d{&ctx, {}, {}};
  char error_buffer[CURL_ERROR_SIZE] = {0};
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 20L);
  if (!ca_file.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, ca_file.c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &d);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &d);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &d);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_buffer);
  CURLcode code = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(curl);
  if (code != CURLE_OK) {
    std::string detail = error_buffer[0] != '\0' ? error_buffer : curl_easy_strerror(code);
    return lib::errors::Errorf("Get %q: %s", url, detail);
  }
  if (status != 200) {
    return framework::Newf("non-OK response from storage: %s, %s",
                           StatusText(status, d.status_line), d.body);
  }
  return d.body;
}

bool FileExists(const std::string& path, Error* err) {
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) return true;
  if (errno != ENOENT) *err = lib::errors::Errorf("stat %s: %s", path, std::strerror(errno));
  return false;
}

}  // namespace

Result<framework::FlagsLoad> SerialPortConnect::BindFlags(cli::FlagSet& flags,
                                                          framework::Dependencies*) {
  flags.StringVarP(&request.id, "instance-id", "", "", "Instance ID");
  flags.StringVarP(&request.name, "instance-name", "", "", "Instance name");
  flags.StringVarP(&request.user, "user", "", "", "User login name.");
  flags.IntVarP(&request.port, "port", "", 1, "Serial port number.");
  flags.StringVarP(&request.ssh_key, "ssh-key", "", "", "Path to SSH private key.");
  return framework::FlagsLoad();
}

Error SerialPortConnect::RegisterFlagCompletion(cli::Command&, framework::Dependencies*) {
  return {};
}

Result<framework::Value> SerialPortConnect::Run(const framework::Context& fctx,
                                                framework::Dependencies* deps,
                                                const std::vector<std::string>&) {
  if (request.port < 1 || request.port > 4) {
    return framework::Newf("port value must be one of 1, 2, 3, 4");
  }
  kit::Run run(fctx, deps);
  auto sdk_or = run.SDK();
  if (!sdk_or.ok()) return sdk_or.error();
  std::shared_ptr<const sdk::Connector> sdk = *sdk_or;
  run.PropagateFields({{"folder_id", &request.folder_id}});
  const sdk::Context ctx = run.call_ctx();
  lib::log::Logger log = run.services().RunLogger();
  auto notify = [&run](const std::string& text) { run.Stderr() << text << "\n" << std::flush; };

  // The instance.
  Result<ssh::FoundInstance> found = lib::errors::New("");
  if (!request.id.empty()) {
    found = ssh::GetInstanceByID(ctx, sdk, request.id);
  } else if (!request.name.empty()) {
    found = ssh::GetInstanceByName(ctx, sdk, request.name, request.folder_id);
  } else {
    return framework::Newf("one of --instance-id or --instance-name should be set");
  }
  if (!found.ok()) return found.error();
  request.id = found->instance.id();

  // Resolve: the gateway, the known-hosts list and how the instance authorises keys.
  Endpoints ep;
  {
    Error err;
    sdk::ApiEndpointClient endpoints(sdk);
    tarvon::rozuz::endpoint::GetApiEndpointRequest get;
    get.set_api_endpoint_id("serialssh");
    auto gateway = endpoints.Get(ctx, get);
    if (!gateway.ok()) {
      err = framework::WithMessagef(gateway.error(), "unable to get serialssh endpoint");
    } else {
      ep.ssh_address = gateway->address();
      get.set_api_endpoint_id("storage");
      auto storage = endpoints.Get(ctx, get);
      if (!storage.ok()) {
        err = framework::WithMessagef(storage.error(), "unable to get storage endpoint");
      } else {
        ep.storage_address =
            lib::gofmt::Sprintf("https://%s/%s", storage->address(), kKnownHostsObject);
      }
    }
    if (!err) {
      services::compute::InstanceClient instances(sdk);
      v1::GetInstanceRequest request_get;
      request_get.set_instance_id(request.id);
      auto instance = instances.Call<services::compute::InstanceService::Get>(ctx, request_get);
      if (!instance.ok()) {
        err = framework::WithMessagef(instance.error(), "unable to get instance configuration");
      } else {
        ep.oslogin = instance->serial_port_settings().ssh_authorization() ==
                     v1::SerialPortSettings::OS_LOGIN;
        if (ep.oslogin) {
          services::resourcemanager::FolderClient folders(sdk);
          tarvon::rozuz::resourcemanager::v1::GetFolderRequest folder_get;
          folder_get.set_folder_id(instance->folder_id());
          auto folder =
              folders.Call<services::resourcemanager::FolderService::Get>(ctx, folder_get);
          if (!folder.ok()) {
            err = framework::WithMessagef(
                folder.error(), "unable to determine cloud ID for the specified instance");
          } else {
            ep.oslogin_rozuz_id = folder->rozuz_id();
          }
        }
      }
    }
    if (err) return framework::WithMessagef(err, "failed to resolve additional endpoints");
    if (!ep.oslogin && request.user.empty()) request.user = kDefaultUser;
  }

  // The switches of the instance's metadata.
  {
    auto instance = GetFull(ctx, sdk, request.id);
    if (!instance.ok()) return instance.error();
    auto metadata = MetadataOf(*instance);
    if (!IsEnabledMetadataFlag(metadata, "serial-port-enable")) {
      return framework::Newf("serial-port-enable metadata flag is not set");
    }
    if (ep.oslogin && !IsEnabledMetadataFlag(metadata, "enable-oslogin")) {
      return framework::Newf("enable-oslogin metadata flag is not set");
    }
  }

  // The signer.
  Signer signer;
  {
    std::string key_path = request.ssh_key;
    if (key_path.empty() && !ep.oslogin) {
      auto default_path = commands::kit::HomePathIn(run.HomeDir(), kDefaultKey);
      if (!default_path.ok()) return default_path.error();
      Error stat_err;
      if (FileExists(*default_path, &stat_err)) key_path = *default_path;
      if (stat_err) return stat_err;
    }
    if (!key_path.empty()) {
      auto text = run.deps()->Filesystem().ReadFile(key_path);
      if (!text.ok()) {
        return framework::WithMessagef(text.error(), "failed to load private key %s", key_path);
      }
      size_t begin = text->find("-----BEGIN ");
      if (begin == std::string::npos) return lib::errors::New("ssh: no key found");
      size_t head_end = text->find('\n', begin);
      size_t body = text->find("\n\n", begin);
      std::string passphrase;
      // An encrypted PEM block announces itself in its headers.
      if (body != std::string::npos && head_end != std::string::npos && body > head_end &&
          text->substr(head_end, body - head_end).find("Proc-Type:") != std::string::npos &&
          text->substr(head_end, body - head_end).find("ENCRYPTED") != std::string::npos) {
        run.Stdout() << "Enter private key password: " << std::flush;
        auto typed = ReadPassword(run.services().StdinFd());
        if (!typed.ok()) return typed.error();
        passphrase = *typed;
      }
      auto key = ImportPrivateKey(*text, passphrase);
      if (!key.ok()) return key.error();
      auto blob = PublicBlob(key->get());
      if (!blob.ok()) return blob.error();
      signer.public_key = PublicKeyOfBlob(*blob);
      if (ep.oslogin) {
        const std::string cert_path = key_path + "-cert.pub";
        auto cert_text = run.deps()->Filesystem().ReadFile(cert_path);
        if (!cert_text.ok()) {
          return framework::WithMessagef(cert_text.error(), "failed to load certificate %s",
                                         cert_path);
        }
        auto parsed = ssh::ParseAuthorizedKey(*cert_text);
        if (!parsed.ok()) {
          return framework::WithMessagef(parsed.error(), "failed to parse certificate %s",
                                         cert_path);
        }
        if (!ssh::IsCertificateType(parsed->type)) {
          return framework::Newf("invalid certificate content");
        }
        auto cert = ssh::ParseCertificate(*parsed);
        if (!cert.ok()) {
          return framework::WithMessagef(cert.error(), "failed to parse certificate %s", cert_path);
        }
        auto user = ssh::GetCertificateUser(*cert);
        if (!user.ok()) return user.error();
        request.user = *user;
        if (Error err = AttachCertificate(*cert_text, key->get())) return err;
      }
      signer.key = std::move(*key);
    } else {
      notify("Some of default SSH keys are missing, Recreating...");
      auto rsa = ssh::GenerateRsaKey(2048);
      if (!rsa.ok()) return framework::WithMessagef(rsa.error(), "failed to generate default key");
      auto pem = ssh::EncodeRsaPrivateKeyPem(rsa->get());
      if (!pem.ok()) {
        return framework::WithMessagef(pem.error(), "failed to use generated default key");
      }
      auto key = ImportPrivateKey(*pem, "");
      if (!key.ok()) {
        return framework::WithMessagef(key.error(), "failed to use generated default key");
      }
      auto pub = ssh::RsaPublicKey(rsa->get());
      if (!pub.ok()) {
        return framework::WithMessagef(pub.error(), "failed to use generated public key");
      }
      signer.public_key = *pub;
      if (ep.oslogin) {
        auto issued =
            ssh::GenerateCertificate(ctx, sdk, {ep.oslogin_rozuz_id, ""}, request.user, rsa->get());
        if (!issued.ok()) return issued.error();
        request.user = issued->user;
        if (Error err = AttachCertificate(issued->text, key->get())) return err;
      } else {
        notify(lib::gofmt::Sprintf("Saving private key to %s", kDefaultKey));
        if (Error err = commands::kit::SaveHomeFile(run.deps(), kDefaultKey, *pem)) {
          return framework::WithMessagef(err, "failed to save generated default key %s",
                                         kDefaultKey);
        }
        const std::string pub_path = std::string(kDefaultKey) + ".pub";
        if (Error err = commands::kit::SaveHomeFile(run.deps(), pub_path,
                                                           ssh::MarshalAuthorizedKey(*pub))) {
          return framework::WithMessagef(err, "failed to save generated public key %s", pub_path);
        }
      }
      signer.key = std::move(*key);
    }
  }

  // Without OS Login the instance learns the key through its metadata.
  if (!ep.oslogin) {
    Error err;
    auto instance = GetFull(ctx, sdk, request.id);
    if (!instance.ok()) {
      err = instance.error();
    } else {
      auto metadata = MetadataOf(*instance);
      auto keys = AppendSSHKeys(metadata["ssh-keys"], request.user, signer.public_key);
      if (!keys.ok()) {
        err = keys.error();
      } else if (keys->changed) {
        metadata["ssh-keys"] = keys->value;
        v1::UpdateInstanceRequest update;
        update.set_instance_id(request.id);
        update.mutable_update_mask()->add_paths("metadata");
        update.mutable_metadata()->insert(metadata.begin(), metadata.end());
        services::compute::InstanceClient instances(sdk);
        auto op = instances.Call<services::compute::InstanceService::Update>(ctx, update);
        if (!op.ok()) {
          err = op.error();
        } else {
          UpdateOperation waitable(&op->Abstract(), ctx);
          auto waited = syncer_.Sync(fctx, run.deps()).Wait(waitable);
          if (!waited.ok()) err = waited.error();
        }
      }
    }
    if (err) return framework::WithMessagef(err, "failed to update instance metadata");
  }

  // The gateway's host keys.
  log.Info("Loading known hosts", {lib::log::String("url", ep.storage_address)});
  auto list = Fetch(ctx, ep.storage_address, storage_ca_file);
  if (!list.ok()) {
    log.Error(lib::gofmt::Sprintf("Failed to load known hosts from storage: %v", list.error()));
    return list.error();
  }
  auto host_keys = KnownHostsKeys(*list, ep.ssh_address);
  if (!host_keys.ok()) {
    return framework::WithMessagef(host_keys.error(), "failed process known hosts file");
  }
  if (Error err = commands::kit::SaveHomeFile(run.deps(), kKnownHostsFile, *list)) {
    return framework::WithMessagef(err, "failed to save known hosts file");
  }

  // The session.
  const std::string user =
      lib::gofmt::Sprintf("%s.%s.port=%d", request.id, request.user, request.port);
  log.Info("Connecting to SSH",
           {lib::log::String("user", user), lib::log::String("url", ep.ssh_address)});
  GatewayClient client;
  if (Error err = client.Open(ep.ssh_address, user, signer.key.get(), *host_keys)) {
    return framework::WithMessagef(err, "failed to open SSH connection");
  }
  if (Error err = client.OpenSession()) {
    return framework::WithMessagef(err, "failed to open SSH session");
  }
  notify("To exit terminal press Enter, and then '~' and '.' buttons");

  const int in_fd = run.services().StdinFd();
  termios old;
  if (::tcgetattr(in_fd, &old) != 0) {
    Error cause = StrError(errno);
    client.Close();
    return framework::WithMessagef(cause, "failed to switch terminal to raw mode");
  }
  termios raw = old;
  ::cfmakeraw(&raw);
  if (::tcsetattr(in_fd, TCSANOW, &raw) != 0) {
    Error cause = StrError(errno);
    client.Close();
    return framework::WithMessagef(cause, "failed to switch terminal to raw mode");
  }
  Error outcome = client.Relay(in_fd, run.Stdout());
  if (Error err = client.Close()) {
    log.Error(lib::gofmt::Sprintf("Failed to close ssh client: %v", err));
  }
  if (::tcsetattr(in_fd, TCSANOW, &old) != 0) {
    return framework::WithMessagef(StrError(errno), "failed to restore terminal to normal state");
  }
  if (outcome) return outcome;
  return framework::Value();
}

framework::CommandPtr NewConnectToSerialPortCommand() {
  auto cmd = std::make_shared<framework::Command>();
  cmd->use = "connect-to-serial-port";
  cmd->short_help = "Connect to serial port";
  cmd->args = cli::NoArgs;
  cmd->bind_runner = std::make_shared<SerialPortConnect>();
  return cmd;
}

}  // namespace tq::commands::compute::serial
