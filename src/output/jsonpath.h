// JSONPath templates in the dialect of the Kubernetes client tools, for the
// older style's "jsonpath=" output: text outside braces is copied; inside
// braces a path (.a.b, ..name, [*], [0], [-1], [1:3], ['k'], [?(@.x=="y")],
// unions with ","), a quoted literal, or range ... end. Results of one action
// are joined by single blanks; texts print bare, other values in Go's default
// form. A missing key is an error.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "lib/errors/result.h"

namespace tq::output {

lib::errors::Result<std::string> ExecuteJsonPath(const std::string& tmpl,
                                                 const nlohmann::json& data);

}  // namespace tq::output
