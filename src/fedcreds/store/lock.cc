#include "fedcreds/store/lock.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "lib/errors/errors.h"
#include "lib/errors/os_errors.h"

namespace tq::fedcreds::store {

namespace errors = lib::errors;
namespace log = lib::log;
using namespace std::chrono_literals;

namespace {

constexpr auto kRetryEvery = 100ms;
constexpr auto kFirstWait = 1s;
constexpr auto kLongWait = 1h;

Release Unavailable(const log::Logger& logger, errors::Error cause) {
  logger.Debug("token store lock is unavailable, continuing without it",
               {log::ErrorField(std::move(cause))});
  return [] {};
}

}  // namespace

errors::Result<Release> WaitTokenStoreLock(const base::Context& ctx, const std::string& lock_path,
                                           std::chrono::nanoseconds timeout,
                                           const log::Logger& logger, bool* held) {
  if (held != nullptr) *held = false;
  auto [wait_ctx, cancel] = ctx.WithTimeout(timeout);
  int fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    cancel();
    return Unavailable(logger, errors::NewPathError("open", lock_path, errno));
  }
  while (true) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      cancel();
      if (held != nullptr) *held = true;
      return Release([fd] {
        ::flock(fd, LOCK_UN);
        ::close(fd);
      });
    }
    int e = errno;
    if (e != EWOULDBLOCK && e != EINTR) {
      ::close(fd);
      cancel();
      return Unavailable(logger, errors::NewPathError("flock", lock_path, e));
    }
    if (auto err = wait_ctx.Sleep(kRetryEvery)) {
      ::close(fd);
      cancel();
      return err;
    }
  }
}

errors::Result<Release> LockTokenStore(const base::Context& ctx, const std::string& lock_path,
                                       const log::Logger& logger, std::ostream& err_out,
                                       bool* held) {
  auto release = WaitTokenStoreLock(ctx, lock_path, kFirstWait, logger, held);
  if (release.ok()) return release;
  if (!ctx.Err()) {
    err_out << "Another process is authenticating this profile, waiting for it to finish (lock: "
            << lock_path << "). Press Ctrl+C to cancel.\n";
    err_out.flush();
    release = WaitTokenStoreLock(ctx, lock_path, kLongWait, logger, held);
    if (release.ok()) return release;
  }
  errors::Error cause = ctx.Err() ? ctx.Err() : base::Context::DeadlineExceeded();
  return errors::Errorf("%s: %w", "failed to wait for another process to finish authentication",
                        cause);
}

}  // namespace tq::fedcreds::store
