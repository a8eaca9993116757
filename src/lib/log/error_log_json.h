// The "error_log_json" format: one compact JSON object per entry with the
// entry's own attributes at the top level and every other field nested under
// "fields".
#pragma once

#include <memory>

#include "lib/log/encoder.h"

namespace tq::lib::log {

// Top level, in this order: "level", "timestamp", "name", "caller",
// "message", "unixtime" (lifted from the fields; the last one wins), then
// "fields": the attached fields, the entry's other fields and "stacktrace".
std::unique_ptr<Encoder> NewErrorLogJsonEncoder();

}  // namespace tq::lib::log
