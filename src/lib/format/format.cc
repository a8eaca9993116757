#include "lib/format/format.h"

namespace tq::lib::format {

const std::vector<Format>& KnownFormats() {
  static const std::vector<Format>* const kFormats = new std::vector<Format>{
      Format(std::string(kText)),  Format(std::string(kYaml)),    Format(std::string(kJson)),
      Format(std::string(kTable)), Format(std::string(kSummary)),
  };
  return *kFormats;
}

}  // namespace tq::lib::format
