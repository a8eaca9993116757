#include "fedcreds/store/lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <sstream>

#include "fedcreds/base/test_logger.h"
#include "lib/fs/test_dir.h"

namespace tq::fedcreds::store {
namespace {

using namespace std::chrono_literals;

// Holds the flock through an open file description of its own, as another
// process would.
class Holder {
 public:
  explicit Holder(const std::string& path) : fd_(::open(path.c_str(), O_RDWR | O_CREAT, 0600)) {
    EXPECT_EQ(::flock(fd_, LOCK_EX | LOCK_NB), 0);
  }
  ~Holder() { ::close(fd_); }

 private:
  int fd_;
};

TEST(LockTest, AcquireReleaseAndReacquire) {
  lib::fs::TestDir dir;
  base::TestLogger log;
  std::string path = dir / "default.lock";
  auto r = WaitTokenStoreLock(base::Context::Background(), path, 1s, log.logger);
  ASSERT_TRUE(r.ok());
  auto busy = WaitTokenStoreLock(base::Context::Background(), path, 0ns, log.logger);
  ASSERT_FALSE(busy.ok());
  EXPECT_EQ(busy.error().Text(), "context deadline exceeded");
  (*r)();
  auto again = WaitTokenStoreLock(base::Context::Background(), path, 0ns, log.logger);
  ASSERT_TRUE(again.ok());
  (*again)();
  EXPECT_EQ(log.Text(), "");
}

TEST(LockTest, UnusableLockFileContinuesWithoutIt) {
  lib::fs::TestDir dir;
  base::TestLogger log;
  auto r =
      WaitTokenStoreLock(base::Context::Background(), dir / "missing/default.lock", 1s, log.logger);
  ASSERT_TRUE(r.ok());
  (*r)();
  EXPECT_TRUE(log.Has("token store lock is unavailable, continuing without it")) << log.Text();
  EXPECT_NE(log.Text().find("no such file or directory"), std::string::npos);
}

TEST(LockTest, CallerCancelledBeforeTheFirstWaitEnds) {
  lib::fs::TestDir dir;
  base::TestLogger log;
  std::string path = dir / "default.lock";
  Holder holder(path);
  auto [ctx, cancel] = base::Context::Background().WithCancel();
  cancel();
  std::ostringstream err_out;
  auto r = LockTokenStore(ctx, path, log.logger, err_out);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().Text(),
            "failed to wait for another process to finish authentication: context canceled");
  EXPECT_TRUE(lib::errors::Is(r.error(), base::Context::Canceled()));
  EXPECT_EQ(err_out.str(), "");
}

}  // namespace
}  // namespace tq::fedcreds::store
