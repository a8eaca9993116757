// The argument list of the system's `ssh` client for reaching a compute instance: our own
// known-hosts file, host keys recorded under the instance id instead of the changing address,
// only the given identity, and RSA certificates accepted.
#pragma once

#include <string>
#include <vector>

#include "lib/fs/file_system.h"

namespace tq::commands::compute::ssh {

// A process prepared but not started: the program (found through the search path) and its
// arguments after the program name.
struct PreparedCommand {
  std::string program;
  std::vector<std::string> args;
};

struct SshRunner {
  std::string instance_id;
  std::string private_key_path;
  std::string username;  // may be empty
  std::string host;

  // The ssh arguments followed by `extra` unchanged. `home` is the user's home folder ("" when
  // unknown); the known-hosts option is left out when it is unknown or its ".ssh" folder can
  // neither be found nor created (0700) through `fs`.
  std::vector<std::string> GenSSHArgs(const std::vector<std::string>& extra,
                                      lib::fs::FileSystem& fs, const std::string& home) const;

  // `ssh` with GenSSHArgs over the real file system and $HOME; nothing runs.
  PreparedCommand MakeCmd(const std::vector<std::string>& extra) const;
};

}  // namespace tq::commands::compute::ssh
