// Tests: a logger that keeps its entries as JSON lines {"l":..,"m":..,...}.
#pragma once

#include <memory>
#include <string>

#include "lib/log/core.h"
#include "lib/log/encoder.h"
#include "lib/log/logger.h"
#include "lib/log/test_writer.h"

namespace tq::fedcreds::base {

struct TestLogger {
  std::shared_ptr<lib::log::StringWriter> out = std::make_shared<lib::log::StringWriter>();
  lib::log::Logger logger;

  TestLogger() {
    lib::log::EncoderConfig c;
    c.message_key = "m";
    c.level_key = "l";
    logger = lib::log::Logger(
        lib::log::NewCore(lib::log::NewJsonEncoder(c), out, lib::log::Level::kDebug));
  }
  std::string Text() { return out->Text(); }
  // True when an entry with this message was written.
  bool Has(const std::string& message) {
    return Text().find("\"m\":\"" + message + "\"") != std::string::npos;
  }
};

}  // namespace tq::fedcreds::base
