#include "components/update_check.h"

#include <fcntl.h>

#include <nlohmann/json.hpp>

#include "components/http_get.h"
#include "components/source.h"
#include "lib/errors/structured.h"
#include "lib/fs/file_system.h"
#include "lib/gofmt/time_format.h"

namespace tq::components {
namespace {

using lib::errors::Error;
using lib::errors::Field;

void Debug(framework::Logger* logger, std::string_view message, framework::LogFields fields = {}) {
  if (logger != nullptr) logger->Debug(message, fields);
}

std::string Trim(std::string_view text) {
  const char* kSpace = " \t\n\v\f\r";
  size_t start = text.find_first_not_of(kSpace);
  if (start == std::string_view::npos) return "";
  size_t end = text.find_last_not_of(kSpace);
  return std::string(text.substr(start, end - start + 1));
}

}  // namespace

bool Cache::ShouldCheckVersion(lib::clock::WallTime now) const {
  return check_timestamp + std::chrono::hours(24) < now;
}

std::string MarshalCache(const Cache& cache) {
  const std::string stamp =
      lib::gofmt::FormatTime(lib::gofmt::InUtc(cache.check_timestamp), lib::gofmt::kRfc3339);
  nlohmann::json doc = nlohmann::json::object();
  doc["check-timestamp"] = stamp;
  return doc.dump();
}

lib::errors::Result<Cache> UnmarshalCache(const std::string& text) {
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    return lib::errors::New("invalid JSON: not an object");
  }
  Cache cache;
  auto it = doc.find("check-timestamp");
  if (it == doc.end() || it->is_null()) return cache;
  if (!it->is_string()) {
    return lib::errors::Errorf("unmarshaling cache timestamp: %w",
                               lib::errors::New("value is not a string"));
  }
  lib::gofmt::ZonedTime parsed;
  std::string parse_error;
  if (!lib::gofmt::ParseRfc3339(it->get<std::string>(), &parsed, &parse_error)) {
    return lib::errors::Errorf("parsing cache timestamp: %w", lib::errors::New(parse_error));
  }
  cache.check_timestamp = parsed.instant;
  return cache;
}

Cache ReadCache(framework::Logger* logger, lib::fs::FileSystem& fs, const std::string& path) {
  auto file = fs.Open(path);
  if (!file.ok()) {
    Debug(logger, "Unable to open update-check cache file",
          {Field::NamedError("error", file.error())});
    return Cache();
  }
  auto text = lib::fs::ReadAll(**file);
  if (!text.ok()) {
    Debug(logger, "Unable to read update-check cache file",
          {Field::NamedError("error", text.error())});
    return Cache();
  }
  auto cache = UnmarshalCache(*text);
  if (!cache.ok()) {
    Debug(logger, "Unable to unmarshal update-check cache file",
          {Field::NamedError("error", cache.error())});
    return Cache();
  }
  return *cache;
}

void Cache::Save(framework::Logger* logger, lib::fs::FileSystem& fs,
                 const std::string& path) const {
  const std::string data = MarshalCache(*this);
  auto file = fs.OpenFile(path, O_RDWR | O_CREAT | O_TRUNC, 0600);
  if (!file.ok()) {
    Debug(logger, "Unable to write update-check file", {Field::NamedError("error", file.error())});
    return;
  }
  if (Error err = (*file)->Write(data)) {
    Debug(logger, "Unable to write update-check file", {Field::NamedError("error", err)});
    return;
  }
  (*file)->Close();
}

lib::errors::Result<lib::semver::Version> DoPerformCheck(const framework::Context& ctx,
                                                         const std::string& update_source) {
  const std::string url = update_source + "/release/stable";
  GetOptions options;
  options.no_proxy = true;
  options.connect_timeout_seconds = 10;
  std::string body;
  auto response = HttpGet(ctx, url, options, HeadFunc(), [&](std::string_view data) {
    body.append(data);
    return Error();
  });
  if (!response.ok()) {
    return lib::errors::Errorf("executing version check request: %w", response.error());
  }
  if (response->status != 200) {
    return lib::errors::NewStructured(
        "error making a request",
        {Field::String("url", url), Field::String("status", response->status_line),
         Field::String("body", body)});
  }
  const std::string text = Trim(body);
  auto version = lib::semver::Parse(text);
  if (!version.ok()) {
    return lib::errors::Errorf("parsing version string %q: %w", text, version.error());
  }
  return *version;
}

lib::errors::Result<CheckResult> PerformCheck(const framework::Context& ctx,
                                              const CheckParams& params) {
  Cache cache = ReadCache(params.logger, *params.fs, params.cache_path);
  const lib::clock::WallTime now = params.now();
  if (!cache.ShouldCheckVersion(now) && !params.force) {
    Debug(params.logger, "Update check cached.",
          {Field::String("last_update_check",
                         lib::gofmt::FormatTime(lib::gofmt::InLocal(cache.check_timestamp),
                                                "2006-01-02 15:04:05.999999999 -0700 MST"))});
    return CheckResult();
  }
  Debug(params.logger, "Update check started.");
  // Recorded before any network access, so that a failed check counts as well.
  cache.Put(now);
  cache.Save(params.logger, *params.fs, params.cache_path);
  if (Error err = CheckSource(params.update_source)) return err;

  if (!params.target_version.empty()) {
    auto target = lib::semver::Parse(params.target_version);
    if (!target.ok()) {
      return lib::errors::Errorf("invalid target version %q: %w", params.target_version,
                                 target.error());
    }
    return CheckResult{true, ForPlatform(params.bin_name, params.update_source, target->String(),
                                         params.os, params.arch)};
  }
  auto latest = DoPerformCheck(ctx, params.update_source);
  if (!latest.ok()) {
    Debug(params.logger, "Failed to perform update check",
          {Field::NamedError("error", latest.error())});
    return lib::errors::Errorf("perform version check: %w", latest.error());
  }
  if (latest->Compare(params.current) > 0) {
    Debug(params.logger, "Update check finished. Current version is outdated.");
    return CheckResult{true, ForPlatform(params.bin_name, params.update_source, latest->String(),
                                         params.os, params.arch)};
  }
  Debug(params.logger, "Update check finished. Current version is up to date.");
  return CheckResult();
}

}  // namespace tq::components
