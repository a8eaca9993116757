// Type names of the reader's messages turned into the words users see ("public.Config").
#pragma once

#include <string_view>

#include "lib/errors/errors.h"

namespace tq::config {

// An error that is no YAMLTypeError is returned unchanged. Otherwise a new YAMLTypeError whose
// messages name records as `flavour` + "." + name, "endpoints.<T>" and "encoder.Format".
lib::errors::Error LegacyYAMLError(const lib::errors::Error& err, std::string_view flavour);

}  // namespace tq::config
