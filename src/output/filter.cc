#include "output/filter.h"

#include "output/jq.h"
#include "output/json_encoder.h"

namespace tq::output {

using lib::errors::Errorf;

lib::errors::Result<Result> FilterResult(const Result& value, const std::string& query) {
  if (query.empty()) return value;
  auto json = MarshalToJSONValue(value);
  if (!json.ok()) return Errorf("can't marshal for query: %v", json.error());
  auto compiled = CompileJq(query);
  if (!compiled.ok()) return Errorf("invalid jq (%s): %v", query, compiled.error());
  auto results = (*compiled)->Run(*json);
  if (!results.ok()) return Errorf("runtime error jq: %w", results.error());
  if (results->size() == 1) return Result::Generic(std::move(results->front()));
  return Result::Generic(nlohmann::json(std::move(results).value()));
}

}  // namespace tq::output
