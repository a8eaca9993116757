// Desktop notifications for touch notices. This build shows none: every
// operation succeeds and does nothing, so the console notice is the only one.
#pragma once

#include <string>

#include "lib/clock/time.h"
#include "lib/errors/errors.h"

namespace tq::fedcreds::yubikey {

class Notifier {
 public:
  // Would show `message` under `title` for `duration` (60 s when zero).
  lib::errors::Error Notify(const std::string& /*title*/, const std::string& /*message*/,
                            lib::clock::Duration /*duration*/) {
    return nullptr;
  }
  lib::errors::Error Close() { return nullptr; }
};

}  // namespace tq::fedcreds::yubikey
