// The credentials' Logger over the structured logger, so that the providers
// of this package (the instance-metadata provider among them) log to the run's
// log: levels map one to one, fields become string fields.
#pragma once

#include <memory>

#include "lib/log/logger.h"
#include "sdk/credentials/logger.h"

namespace tq::sdk::credentials {

std::shared_ptr<Logger> LogAdapter(lib::log::Logger logger);

}  // namespace tq::sdk::credentials
