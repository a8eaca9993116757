// The record printed for an operation in place of its response (under --async, or when the
// operation has none): id, description, creation time, creator and the typed metadata, under
// the keys "id", "description", "created_at", "created_by" and "metadata".
#pragma once

#include <optional>
#include <string>

#include "output/result.h"

namespace tq::output {

struct OperationMetadataRecord {
  std::string id;
  std::string description;
  std::string created_at;  // already in its printed form
  std::string created_by;
  std::optional<Result> metadata;  // none: written as null
};

// The record as a result; every key is always written.
Result OperationMetadataResult(OperationMetadataRecord record);

}  // namespace tq::output
