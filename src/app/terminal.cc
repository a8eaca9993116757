#include "app/terminal.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

#include "lib/errors/os_errors.h"

namespace tq::app::terminal {

lib::errors::Result<std::pair<int, int>> GetSize(int fd) {
  winsize ws{};
  if (::ioctl(fd, TIOCGWINSZ, &ws) != 0) return lib::errors::NewErrnoError(errno);
  return std::pair<int, int>(ws.ws_col, ws.ws_row);
}

bool IsTerminal(int fd) { return fd >= 0 && ::isatty(fd) == 1; }

}  // namespace tq::app::terminal
