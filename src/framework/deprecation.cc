#include "framework/deprecation.h"

#include <map>
#include <nlohmann/json.hpp>

#include "lib/fs/path.h"
#include "lib/gofmt/time_format.h"

namespace tq::framework {
namespace {

using lib::errors::Error;
using lib::errors::Field;

void LogDebug(Dependencies& deps, std::string_view message, const std::string& error) {
  if (framework::Logger* log = deps.Logger()) {
    log->Debug(message, {Field::String("error", error)});
  }
}

std::string CachePath(Dependencies& deps) {
  return lib::fs::Join({deps.ConfigDir(), kDeprecationCacheFile});
}

std::map<std::string, std::string> ReadCache(Dependencies& deps) {
  std::map<std::string, std::string> stamps;
  auto data = deps.Filesystem().ReadFile(CachePath(deps));
  if (!data.ok()) {
    LogDebug(deps, "unable to read deprecation cache file", data.error().Text());
    return stamps;
  }
  nlohmann::json doc = nlohmann::json::parse(*data, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    LogDebug(deps, "unable to unmarshal deprecation cache file", "invalid JSON");
    return stamps;
  }
  auto it = doc.find("timestamps");
  if (it == doc.end() || it->is_null()) return stamps;
  if (!it->is_object()) {
    LogDebug(deps, "unable to unmarshal deprecation cache file", "timestamps is not an object");
    return stamps;
  }
  for (auto& [path, stamp] : it->items()) {
    if (!stamp.is_string()) {
      LogDebug(deps, "unable to unmarshal deprecation cache file", "timestamp is not a string");
      return {};
    }
    stamps[path] = stamp.get<std::string>();
  }
  return stamps;
}

bool ShouldShow(const std::map<std::string, std::string>& stamps, const std::string& path,
                lib::clock::WallTime now) {
  auto it = stamps.find(path);
  if (it == stamps.end()) return true;
  lib::gofmt::ZonedTime last;
  std::string error;
  if (!lib::gofmt::ParseRfc3339(it->second, &last, &error)) return true;
  return last.instant + std::chrono::hours(24) < now;
}

void Save(Dependencies& deps, const std::map<std::string, std::string>& stamps) {
  nlohmann::json doc;
  doc["timestamps"] = nlohmann::json::object();
  for (const auto& [path, stamp] : stamps) doc["timestamps"][path] = stamp;
  const std::string data = doc.dump();
  if (Error err = deps.Filesystem().MkdirAll(deps.ConfigDir(), 0755)) {
    LogDebug(deps, "unable to create config dir for deprecation cache", err.Text());
    return;
  }
  if (Error err = deps.Filesystem().WriteFile(CachePath(deps), data, 0600)) {
    LogDebug(deps, "unable to write deprecation cache file", err.Text());
  }
}

}  // namespace

void ShowDeprecationWarning(Dependencies& deps, const std::string& command_path,
                            const std::string& message) {
  if (message.empty()) return;
  if (deps.Getenv("TQ_CLI_DEPRECATION_WARNING") == "false") return;
  std::map<std::string, std::string> stamps = ReadCache(deps);
  const lib::clock::WallTime now = deps.Clock().Now().Wall();
  if (!ShouldShow(stamps, command_path, now)) return;
  deps.Stderr() << "WARNING: " << message
                << "\nYou can turn off this warning by setting env "
                   "TQ_CLI_DEPRECATION_WARNING=false\n";
  stamps[command_path] = lib::gofmt::FormatTime(
      lib::gofmt::InUtc(std::chrono::floor<std::chrono::seconds>(now)), lib::gofmt::kRfc3339);
  Save(deps, stamps);
}

}  // namespace tq::framework
