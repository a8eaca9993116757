// The result filter of --query/--jq: the result's JSON value run through a
// jq query.
#pragma once

#include <string>

#include "lib/errors/result.h"
#include "output/result.h"

namespace tq::output {

// An empty query gives the value unchanged. Otherwise the results of the query
// on MarshalToJSONValue(value): exactly one result as itself, else the list of
// them (empty when none). Fails with "can't marshal for query: %v",
// "invalid jq (%s): %v" or "runtime error jq: %w".
lib::errors::Result<Result> FilterResult(const Result& value, const std::string& query);

}  // namespace tq::output
