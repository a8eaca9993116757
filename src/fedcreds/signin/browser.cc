#include "fedcreds/signin/browser.h"

#include <spawn.h>
#include <sys/wait.h>

#include "lib/errors/os_errors.h"

extern char** environ;

namespace tq::fedcreds::signin {

namespace errors = lib::errors;

errors::Error OpenURL(const std::string& url) {
  std::string program = "xdg-open";
  char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
  if (rc != 0) return errors::Errorf("exec: %q: %v", program, errors::NewErrnoError(rc));
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return errors::NewErrnoError(errno);
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
    return errors::Errorf("exit status %d", WEXITSTATUS(status));
  }
  if (WIFSIGNALED(status)) return errors::Errorf("signal: %d", WTERMSIG(status));
  return nullptr;
}

errors::Error CheckOpenInBrowserAvailability() { return nullptr; }

}  // namespace tq::fedcreds::signin
