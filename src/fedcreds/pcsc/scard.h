// The smart-card service of the system (pcsc-lite's libpcsclite).
#pragma once

#include <memory>

#include "fedcreds/pcsc/transport.h"

namespace tq::fedcreds::pcsc {

// Opens a resource-manager context of the system scope. Without a running
// service the error is the one of code 0x8010001D.
Result<std::unique_ptr<Client>> NewClient();

}  // namespace tq::fedcreds::pcsc
