// What the container reads of the process: streams, files, variables, clock and the build's
// constants. The front end owns the record and keeps it alive for the container's life.
#pragma once

#include <functional>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "lib/clock/clock.h"
#include "lib/fs/file_system.h"

namespace tq::deps {

struct BuildConstants {
  std::string bin_name = "tq";
  std::string version_tag;
  std::string application_path;
  std::string home_config_path;
  std::string update_source_base_url;
  std::string default_region;
  std::string override_zone;
  // The user agent's parts: base version, operating system and architecture of the build.
  std::string base_version;
  std::string os;
  std::string arch;
};

struct RunEnv {
  std::istream* in = nullptr;
  // Slots of the front end's output streams: the container reads them at every use and points
  // them at the trace log's mirrors while the log is open.
  std::ostream** out = nullptr;
  std::ostream** err = nullptr;
  std::shared_ptr<lib::fs::FileSystem> fs;
  std::shared_ptr<lib::clock::Clock> clock;
  // Variable lookup; "" when unset.
  std::function<std::string(std::string_view)> getenv;
  std::string home_dir;
  bool agent_mode = false;
  bool legacy_public_cli = false;
  BuildConstants build;

  std::string Getenv(std::string_view name) const { return getenv ? getenv(name) : ""; }
};

}  // namespace tq::deps
