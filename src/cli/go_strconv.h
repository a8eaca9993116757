// Transitional: the conversions moved to lib/gofmt/strconv.h. These names only keep code written
// against the parser's former copy compiling; delete this header once nothing includes it.
#pragma once

#include "lib/gofmt/strconv.h"

namespace tq::cli {

using lib::gofmt::ParseFloat;
using lib::gofmt::ParseInt;

}  // namespace tq::cli
