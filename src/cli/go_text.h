// Transitional: quoting and white space moved to lib/gofmt (quote.h, space.h, sprintf.h). These
// names only keep code written against the parser's former copy compiling; delete this header
// once nothing includes it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lib/gofmt/space.h"
#include "lib/gofmt/sprintf.h"

namespace tq::cli {

inline std::string TrimRightSpace(std::string_view s) {
  return std::string(lib::gofmt::TrimRightSpace(s));
}
inline std::string FormatListBackquoted(const std::vector<std::string>& items) {
  return lib::gofmt::Sprintf("%#q", items);
}

}  // namespace tq::cli
