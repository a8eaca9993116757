#include "interactive/history_entry.h"

#include <nlohmann/json.hpp>

#include "lib/gofmt/time_format.h"
#include "output/go_json.h"

namespace tq::interactive {
namespace {

bool KeyIs(const std::string& key, std::string_view name) {
  if (key.size() != name.size()) return false;
  for (size_t i = 0; i < key.size(); ++i) {
    char c = key[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != name[i]) return false;
  }
  return true;
}

}  // namespace

std::string EncodeEntry(const Entry& entry) {
  std::string out = "{\"ts\":";
  output::AppendGoString(
      &out, lib::gofmt::FormatTime(lib::gofmt::InUtc(entry.timestamp), lib::gofmt::kRfc3339Nano),
      true);
  out += ",\"argv\":";
  if (entry.argv.empty()) {
    out += "[]";
  } else {
    out += '[';
    for (size_t i = 0; i < entry.argv.size(); ++i) {
      if (i > 0) out += ',';
      output::AppendGoString(&out, entry.argv[i], true);
    }
    out += ']';
  }
  if (entry.exit != 0) out += ",\"exit\":" + std::to_string(entry.exit);
  out += '}';
  return out;
}

std::optional<Entry> ParseEntry(std::string_view line) {
  nlohmann::json doc = nlohmann::json::parse(line, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded() || !doc.is_object()) return std::nullopt;
  Entry entry;
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    const nlohmann::json& value = it.value();
    if (value.is_null()) continue;
    if (KeyIs(it.key(), "ts")) {
      if (!value.is_string()) return std::nullopt;
      lib::gofmt::ZonedTime zoned;
      std::string error;
      if (!lib::gofmt::ParseRfc3339(value.get<std::string>(), &zoned, &error)) {
        return std::nullopt;
      }
      entry.timestamp = zoned.instant;
    } else if (KeyIs(it.key(), "argv")) {
      if (!value.is_array()) return std::nullopt;
      entry.argv.clear();
      for (const nlohmann::json& arg : value) {
        if (arg.is_null()) {
          entry.argv.emplace_back();
        } else if (arg.is_string()) {
          entry.argv.push_back(arg.get<std::string>());
        } else {
          return std::nullopt;
        }
      }
    } else if (KeyIs(it.key(), "exit")) {
      if (!value.is_number_integer()) return std::nullopt;
      if (value.is_number_unsigned()
              ? value.get<uint64_t>() > INT32_MAX
              : (value.get<int64_t>() < INT32_MIN || value.get<int64_t>() > INT32_MAX)) {
        return std::nullopt;
      }
      entry.exit = static_cast<int>(value.get<int64_t>());
    }
  }
  return entry;
}

}  // namespace tq::interactive
