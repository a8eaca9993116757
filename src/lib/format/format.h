// The names of the output formats.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tq::lib::format {

// The name of an output format; any text is a Format, the known ones are below.
class Format {
 public:
  Format() = default;
  explicit Format(std::string name) : name_(std::move(name)) {}
  // The name itself.
  const std::string& String() const { return name_; }
  friend bool operator==(const Format&, const Format&) = default;

 private:
  std::string name_;
};

inline constexpr std::string_view kText = "text";
inline constexpr std::string_view kYaml = "yaml";
inline constexpr std::string_view kJson = "json";
inline constexpr std::string_view kTable = "table";
inline constexpr std::string_view kSummary = "summary";

// The known formats in the order the --format help lists them:
// text, yaml, json, table, summary.
const std::vector<Format>& KnownFormats();

}  // namespace tq::lib::format
