#include "commands/compute/ssh/ssh_command.h"

#include <sys/stat.h>

#include <cerrno>

#include "cli/flag_set.h"
#include "commands/compute/ssh/ssh_runner.h"
#include "commands/compute/ssh/child.h"
#include "commands/compute/ssh/helpers.h"
#include "lib/errors/errors.h"
#include "lib/fs/path.h"
#include "lib/gofmt/sprintf.h"

namespace tq::commands::compute::ssh {

using lib::errors::Error;
using lib::errors::Result;

namespace {

// Go's check of a path: only a missing file counts.
bool FileMissing(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) != 0 && errno == ENOENT;
}

Error Validate(const SSHConnectRequest& r) {
  if (!r.identity_file.empty() && FileMissing(r.identity_file)) {
    return lib::errors::New("identity file does not exist");
  }
  if (r.instance_id.empty() && r.instance_name.empty()) return {};
  if (!r.instance_id.empty() && !r.instance_name.empty()) {
    return lib::errors::New("only one of \"id\" or \"name\"\" should be set");
  }
  if (!r.instance_name.empty() && r.folder_id.empty()) {
    return lib::errors::New("\"folder-id\" is required");
  }
  if (r.internal_addr && r.public_addr) {
    return lib::errors::New("only one ip address type must be specified");
  }
  return {};
}

// Runs `cleanup` when the scope ends.
struct Finally {
  std::function<void()> fn;
  ~Finally() {
    if (fn) fn();
  }
};

std::string JoinArgs(const std::vector<std::string>& args) {
  std::string out = "[";
  for (size_t i = 0; i < args.size(); ++i) out += (i ? " " : "") + args[i];
  return out + "]";
}

}  // namespace

Result<framework::FlagsLoad> SSH::BindFlags(cli::FlagSet& flags, framework::Dependencies*) {
  flags.StringVarP(&request.instance_id, "id", "", "", "Target instance id");
  flags.StringVarP(&request.instance_name, "name", "", "", "Target instance name");
  flags.StringVarP(&request.cert_login, "login", "", "",
                   "Specifies the user to log in as on the remote machine. If not specified the "
                   "certificate is issued to a default OS Login profile.");
  flags.BoolVarP(&request.internal_addr, "internal-address", "", false,
                 "Connect to instance via internal address.");
  flags.BoolVarP(&request.public_addr, "public-address", "", false,
                 "Connect to instance via public address.");
  flags.StringVarP(&request.identity_file, "identity-file", "i", "",
                   "Selects a file from which the identity (private key) for public key "
                   "authentication is read. If not specified a new ssh certificate is issued.");
  return framework::FlagsLoad();
}

Error SSH::RegisterFlagCompletion(cli::Command&, framework::Dependencies*) { return {}; }

Result<framework::Value> SSH::Run(const framework::Context& fctx, framework::Dependencies* deps,
                                  const std::vector<std::string>& args_in) {
  kit::Run run(fctx, deps);
  std::vector<std::string> args = args_in;

  run.PropagateFields({{"folder_id", &request.folder_id}});
  if (Error err = Validate(request)) return err;
  auto sdk = run.SDK();
  if (!sdk.ok()) return sdk.error();
  const sdk::Context ctx = run.call_ctx();

  Result<FoundInstance> found = lib::errors::New("");
  if (!request.instance_id.empty()) {
    found = GetInstanceByID(ctx, *sdk, request.instance_id);
  } else if (!request.instance_name.empty()) {
    found = GetInstanceByName(ctx, *sdk, request.instance_name, request.folder_id);
  } else if (!args.empty()) {
    // A name in the folder wins over an id.
    found = GetInstanceByName(ctx, *sdk, args.front(), request.folder_id);
    if (!found.ok()) found = GetInstanceByID(ctx, *sdk, args.front());
    if (!found.ok()) {
      return lib::errors::Errorf("instance with id or name \"%s\" not found", args.front());
    }
    args.erase(args.begin());
  } else {
    return lib::errors::New("instance is not specified: use --id, --name or a positional argument");
  }
  if (!found.ok()) return found.error();

  AddressMode mode = request.internal_addr ? AddressMode::kInternal
                     : request.public_addr ? AddressMode::kPublic
                                           : AddressMode::kAny;
  auto host = GetInstanceIPAddress(found->instance, mode);
  if (!host.ok()) return host.error();

  std::string key_path = request.identity_file;
  std::string user = request.cert_login;
  Finally cleanup;
  if (request.identity_file.empty()) {
    auto key = GeneratePrivateKey(ctx, *sdk, run.services(), found->rozuz_id, request.cert_login);
    if (!key.ok()) return key.error();
    key_path = key->private_key_path;
    user = key->user;
    cleanup.fn = key->cleanup;
  }

  SshRunner runner{found->instance.id(), key_path, user, *host};
  PreparedCommand cmd = runner.MakeCmd(args);
  run.services().RunLogger().Debug(lib::gofmt::Sprintf("Starting ssh %s", JoinArgs(cmd.args)));
  Child child(cmd.program, cmd.args, run.services().StdinFd(), &run.Stdout());
  if (Error err = child.Start(ctx)) return err;
  // The key and certificate are no longer needed once the session talks.
  if (!child.WaitExitOr(true) && cleanup.fn) cleanup.fn();
  if (Error err = child.Wait()) return err;
  return framework::Value();
}

Result<framework::FlagsLoad> CertExport::BindFlags(cli::FlagSet& flags, framework::Dependencies*) {
  flags.StringVarP(&request.directory, "directory", "", "",
                   "Path to directory with exported credentials.");
  flags.StringVarP(&request.login, "login", "", "", "Certificate owner login.");
  flags.StringVarP(&request.organization_id, "organization-id", "", "",
                   "Set the ID of the organization to use.");
  flags.StringVarP(&request.rozuz_id, "cloud-id", "", "", "Set the ID of the cloud to use.");
  return framework::FlagsLoad();
}

Error CertExport::RegisterFlagCompletion(cli::Command&, framework::Dependencies*) { return {}; }

Result<framework::Value> CertExport::Run(const framework::Context& fctx,
                                         framework::Dependencies* deps,
                                         const std::vector<std::string>& args) {
  kit::Run run(fctx, deps);

  if (!args.empty()) request.organization_id = args.front();
  run.PropagateFields({{"organization_id", &request.organization_id}, {"rozuz_id", &request.rozuz_id}});
  CertificateScope scope;
  std::string label;
  if (!request.organization_id.empty()) {
    scope.organization_id = request.organization_id;
    label = "organization-id-" + request.organization_id;
  } else if (!request.rozuz_id.empty()) {
    scope.rozuz_id = request.rozuz_id;
    label = "rozuz-id-" + request.rozuz_id;
  } else {
    return lib::errors::New("\"organization-id\" or \"rozuz-id\" should be set");
  }

  auto sdk = run.SDK();
  if (!sdk.ok()) return sdk.error();
  std::string dir = request.directory;
  if (dir.empty()) {
    auto ssh_dir = UserSshDir(run.HomeDir());
    if (!ssh_dir.ok()) return ssh_dir.error();
    dir = *ssh_dir;
  }

  auto key = GenerateRsaKey(2048);
  if (!key.ok()) return key.error();
  auto issued = GenerateCertificate(run.call_ctx(), *sdk, scope, request.login, key->get());
  if (!issued.ok()) return issued.error();

  const std::string base = lib::fs::Join({dir, "tq-" + label + "-" + issued->user});
  const std::string cert_path = base + "-cert.pub";
  if (Error err = SavePrivateKeyToFile(base, key->get())) return err;
  if (Error err = WritePrivateFile(cert_path, issued->text)) return err;
  return framework::Value(lib::gofmt::Sprintf("IDentity: %s\nCertificate: %s", base, cert_path));
}

framework::CommandPtr NewSshCommand() {
  auto export_cmd = std::make_shared<framework::Command>();
  export_cmd->use = "export";
  export_cmd->short_help = "Export certificate";
  export_cmd->bind_runner = std::make_shared<CertExport>();

  auto certificate = std::make_shared<framework::Command>();
  certificate->use = "certificate";
  certificate->short_help = "Manage certificates";
  certificate->sub_commands = {export_cmd};

  auto ssh = std::make_shared<framework::Command>();
  ssh->use = "ssh";
  ssh->short_help = "Connect to instance. By default uses any available ip address";
  ssh->bind_runner = std::make_shared<SSH>();
  ssh->sub_commands = {certificate};
  return ssh;
}

}  // namespace tq::commands::compute::ssh
