#include "commands/compute/ssh/ssh_runner.h"

#include <cstdlib>

#include "lib/fs/path.h"
#include "lib/fs/real_file_system.h"

namespace tq::commands::compute::ssh {

std::vector<std::string> SshRunner::GenSSHArgs(const std::vector<std::string>& extra,
                                               lib::fs::FileSystem& fs,
                                               const std::string& home) const {
  std::vector<std::string> args;
  if (!home.empty()) {
    const std::string ssh_dir = lib::fs::Join({home, ".ssh"});
    if (!fs.MkdirAll(ssh_dir, 0700)) {
      args.push_back("-o");
      args.push_back("UserKnownHostsFile=" + lib::fs::Join({ssh_dir, "tq_known_hosts"}));
    }
  }
  // Addresses of an instance change; its host key is kept under its id. The user name and the
  // address come from the platform's answers: "--" keeps one that starts with "-" from being
  // read as an option of ssh (such as a proxy command).
  args.insert(args.end(), {"-o", "HostKeyAlias=compute." + instance_id, "-o",
                           "StrictHostKeyChecking=accept-new", "-o", "IdentitiesOnly=yes", "-o",
                           "PubkeyAcceptedKeyTypes=+ssh-rsa-cert-v01@openssh.com", "-i",
                           private_key_path, "--",
                           username.empty() ? host : username + "@" + host});
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

PreparedCommand SshRunner::MakeCmd(const std::vector<std::string>& extra) const {
  lib::fs::RealFileSystem fs;
  const char* home = std::getenv("HOME");
  return PreparedCommand{"ssh", GenSSHArgs(extra, fs, home != nullptr ? home : "")};
}

}  // namespace tq::commands::compute::ssh
