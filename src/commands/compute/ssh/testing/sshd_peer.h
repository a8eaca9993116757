// A real OpenSSH server on 127.0.0.1 and a free port, trusting user certificates of a test CA,
// and a search path whose `ssh` reaches it: the system client with the port and no user
// configuration.
#pragma once

#include <sys/types.h>

#include <string>

#include "commands/compute/ssh/testing/ssh_test_util.h"

namespace tq::commands::compute::ssh::testing {

class SshdPeer {
 public:
  // False, with the reason, when sshd is missing or does not come up.
  bool Start(const std::string& ca_public_key_path, std::string* error);
  ~SshdPeer();

  int port() const { return port_; }
  // A folder holding an `ssh` that runs the system client against this server.
  const std::string& bin_dir() const { return bin_.path(); }
  std::string log() const { return ReadFile(dir_ / "sshd.log"); }

 private:
  TempDir dir_;
  TempDir bin_;
  pid_t pid_ = -1;
  int port_ = 0;
};

// The name of the user running the test: the principal sshd asks for.
std::string CurrentUser();

// Sets an environment variable for the scope and restores it afterwards.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, const std::string& value);
  ~ScopedEnv();

 private:
  std::string name_;
  std::string old_;
  bool had_ = false;
};

}  // namespace tq::commands::compute::ssh::testing
