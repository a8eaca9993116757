// What a request file says about the update mask, read from its top level
// before the file is decoded.
#pragma once

#include <string_view>

#include "lib/errors/result.h"
#include "reqbuild/updatemask/mask_flag_set.h"

namespace tq::reqbuild::requestfile {

using updatemask::RequestBodyMeta;

// The top-level keys of a JSON object or YAML mapping: "update_mask" sets
// has_update_mask_key, every other key joins top_level_keys. A blank body or
// null gives the zero value. Anything else fails with "unmarshal request body
// meta as yaml: %w".
lib::errors::Result<RequestBodyMeta> ParseRequestBodyMeta(std::string_view body);

}  // namespace tq::reqbuild::requestfile
