// Request data as a generic document: JSON, else YAML read by YAML 1.1 rules
// (y/yes/on and n/no/off are booleans; keys that are not text become text).
#pragma once

#include <string_view>

#include "lib/errors/result.h"
#include "view/json_doc.h"

namespace tq::reqbuild::requestfile {

// The document of JSON text when it parses, else of YAML; fails with the
// YAML reader's error when neither does.
lib::errors::Result<view::JsonValue> ParseRequestDocument(std::string_view data);

// The document of YAML text alone.
lib::errors::Result<view::JsonValue> ParseYamlDocument(std::string_view data);

}  // namespace tq::reqbuild::requestfile
