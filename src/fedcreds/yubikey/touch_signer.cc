#include "fedcreds/yubikey/touch_signer.h"

#include <atomic>
#include <utility>

namespace tq::fedcreds::yubikey {

TouchAwareSigner::TouchAwareSigner(std::shared_ptr<dpop::KeySigner> inner, lib::clock::Clock* clock,
                                   lib::clock::Duration timeout, std::function<void()> time_over,
                                   std::function<void()> finished)
    : inner_(std::move(inner)),
      clock_(clock),
      timeout_(timeout),
      time_over_(std::move(time_over)),
      finished_(std::move(finished)) {}

lib::errors::Result<std::string> TouchAwareSigner::SignSha256(std::string_view digest) {
  auto fired = std::make_shared<std::atomic<bool>>(false);
  auto timer = clock_->AfterFunc(timeout_, [fired, cb = time_over_] {
    fired->store(true);
    if (cb) cb();
  });
  auto sig = inner_->SignSha256(digest);
  timer->Stop();
  // Destroying the timer waits for a notice that is still being written, so
  // the confirmation never overtakes it.
  timer.reset();
  if (fired->load() && sig.ok() && !sig->empty() && finished_) finished_();
  return sig;
}

}  // namespace tq::fedcreds::yubikey
