// Filling a request's empty scope ids (organization, cloud, folder) from the active profile,
// asking the instance-metadata service for a missing cloud or folder id.
#pragma once

#include <google/protobuf/message.h>

#include <functional>
#include <string>

#include "config/v2_spec.h"
#include "lib/errors/result.h"
#include "lib/log/logger.h"

namespace tq::deps {

struct ScopeSources {
  config::V2Profile* profile = nullptr;
  // The once-only look-ups; they store what they find in the profile. Either may be empty.
  std::function<lib::errors::Result<std::string>()> resolve_rozuz_id;
  std::function<lib::errors::Result<std::string>()> resolve_folder_id;
  lib::log::Logger logger;
};

// Sets every empty string field organization_id, rozuz_id and folder_id of `request` and of
// its singular sub-messages (lists and maps are not entered; a type met again on one path is
// not walked twice). Each write logs "Propagated request scope" with its source.
void Propagate(google::protobuf::Message* request, const ScopeSources& sources);

}  // namespace tq::deps
