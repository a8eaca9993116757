#include "config/yaml_errors.h"

#include <optional>
#include <string>
#include <vector>

#include "lib/yaml/decoder.h"

namespace tq::config {

using lib::yaml::NewYAMLTypeError;
using lib::yaml::YAMLTypeError;

namespace {

bool TrimPrefix(std::string& s, std::string_view prefix) {
  if (s.rfind(prefix, 0) != 0) return false;
  s.erase(0, prefix.size());
  return true;
}

std::optional<std::string> UserWord(std::string type, std::string_view flavour) {
  if (size_t bracket = type.find('['); bracket != std::string::npos) type.resize(bracket);
  size_t dot = type.find('.');
  if (dot == std::string::npos) return std::nullopt;
  std::string package = type.substr(0, dot);
  std::string name = type.substr(dot + 1);
  if (package == "configfile") {
    if (name == "PrivateProfileYAML" || name == "V2ProfileYAML") {
      return std::string(flavour) + ".Profile";
    }
    TrimPrefix(name, "Private");
    TrimPrefix(name, "Public");
    TrimPrefix(name, "V2");
    if (name == "VersionedConfigMap") name = "ConfigMap";
    return std::string(flavour) + "." + name;
  }
  if (package == "endpointconfig") return "endpoints." + name;
  if (package == "format" &&
      (name == "Format" || name == "PublicFormat" || name == "PrivateFormat")) {
    return std::string("encoder.Format");
  }
  return std::nullopt;
}

std::string Translate(const std::string& message, std::string_view flavour) {
  for (std::string_view separator : {" not found in type ", " already set in type ", " into "}) {
    size_t at = message.rfind(separator);
    if (at == std::string::npos) continue;
    std::optional<std::string> word = UserWord(message.substr(at + separator.size()), flavour);
    if (!word) continue;
    return message.substr(0, at + separator.size()) + *word;
  }
  return message;
}

}  // namespace

lib::errors::Error LegacyYAMLError(const lib::errors::Error& err, std::string_view flavour) {
  auto type_error = std::dynamic_pointer_cast<const YAMLTypeError>(err.shared_node());
  if (!type_error) return err;
  std::vector<std::string> messages;
  for (const std::string& m : type_error->messages()) messages.push_back(Translate(m, flavour));
  return NewYAMLTypeError(std::move(messages));
}

}  // namespace tq::config
