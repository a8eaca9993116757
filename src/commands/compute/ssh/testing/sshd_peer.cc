#include "commands/compute/ssh/testing/sshd_peer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

extern char** environ;

namespace tq::commands::compute::ssh::testing {
namespace {

int FreePort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof(addr);
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
    port = ntohs(addr.sin_port);
  }
  ::close(fd);
  return port;
}

bool Accepts(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

std::string CurrentUser() {
  struct passwd* pw = ::getpwuid(::getuid());
  return pw != nullptr ? pw->pw_name : "";
}

bool SshdPeer::Start(const std::string& ca_public_key_path, std::string* error) {
  const std::string sshd = "/usr/sbin/sshd";
  if (::access(sshd.c_str(), X_OK) != 0) {
    *error = "no " + sshd + " (package openssh-server)";
    return false;
  }
  // sshd running as root wants its privilege separation folder.
  if (::getuid() == 0) ::mkdir("/run/sshd", 0755);
  if (RunProgram({"ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", dir_ / "host"}) != 0) {
    *error = "ssh-keygen failed";
    return false;
  }
  port_ = FreePort();
  WriteFile(dir_ / "sshd_config", "Port " + std::to_string(port_) +
                                      "\n"
                                      "ListenAddress 127.0.0.1\n"
                                      "HostKey " +
                                      dir_ / "host" +
                                      "\n"
                                      "PidFile " +
                                      dir_ / "sshd.pid" +
                                      "\n"
                                      "TrustedUserCAKeys " +
                                      ca_public_key_path +
                                      "\n"
                                      "AuthorizedKeysFile none\n"
                                      "PubkeyAuthentication yes\n"
                                      "PasswordAuthentication no\n"
                                      "KbdInteractiveAuthentication no\n"
                                      "PermitRootLogin yes\n"
                                      "UsePAM no\n"
                                      "StrictModes no\n"
                                      "LogLevel VERBOSE\n");
  WriteFile(bin_ / "ssh",
            "#!/bin/sh\nexec /usr/bin/ssh -F /dev/null -p " + std::to_string(port_) +
                " -o BatchMode=yes \"$@\"\n",
            0755);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const std::string log = dir_ / "sshd.log";
  posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<std::string> argv = {sshd, "-D", "-e", "-f", dir_ / "sshd_config"};
  std::vector<char*> args;
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  int rc = ::posix_spawn(&pid_, sshd.c_str(), &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    pid_ = -1;
    *error = "cannot start sshd";
    return false;
  }
  // Waits for the listener; bounded so that a broken sshd fails the test instead of hanging.
  for (int i = 0; i < 2000; ++i) {
    if (Accepts(port_)) return true;
    int status;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      *error = "sshd exited: " + ReadFile(log);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  *error = "sshd does not listen: " + ReadFile(log);
  return false;
}

SshdPeer::~SshdPeer() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    int status;
    ::waitpid(pid_, &status, 0);
  }
}

ScopedEnv::ScopedEnv(std::string name, const std::string& value) : name_(std::move(name)) {
  if (const char* old = std::getenv(name_.c_str())) {
    had_ = true;
    old_ = old;
  }
  ::setenv(name_.c_str(), value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
  if (had_) {
    ::setenv(name_.c_str(), old_.c_str(), 1);
  } else {
    ::unsetenv(name_.c_str());
  }
}

}  // namespace tq::commands::compute::ssh::testing
