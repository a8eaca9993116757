// A signer that tells the user to touch the key when signing is slow.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "fedcreds/dpop/authenticator.h"
#include "lib/clock/clock.h"

namespace tq::fedcreds::yubikey {

class TouchAwareSigner final : public dpop::KeySigner {
 public:
  // `time_over` runs on the timer's thread when a signature has not come
  // within `timeout`; `finished` runs on the signing thread when such a slow
  // signing then produced a signature. `clock` must outlive the signer.
  TouchAwareSigner(std::shared_ptr<dpop::KeySigner> inner, lib::clock::Clock* clock,
                   lib::clock::Duration timeout, std::function<void()> time_over,
                   std::function<void()> finished);

  EVP_PKEY* Public() const override { return inner_->Public(); }
  // The wrapped signer's result, unchanged.
  lib::errors::Result<std::string> SignSha256(std::string_view digest) override;

 private:
  std::shared_ptr<dpop::KeySigner> inner_;
  lib::clock::Clock* clock_;
  lib::clock::Duration timeout_;
  std::function<void()> time_over_;
  std::function<void()> finished_;
};

}  // namespace tq::fedcreds::yubikey
