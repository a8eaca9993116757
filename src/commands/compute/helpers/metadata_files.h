// Metadata values read from files (--metadata-from-file), with environment variables substituted
// in the shell's style.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "commands/kit/run_services.h"
#include "lib/errors/result.h"

namespace tq::commands::compute::helpers {

// The shell's expansion of $NAME and ${NAME} with ${NAME-x}, ${NAME:-x}, ${NAME=x}, ${NAME:=x},
// ${NAME+x} and ${NAME:+x} (":" also treats an empty value as unset; "=" forms assign for the
// rest of the text); "$$" is one dollar sign; an unset variable is empty; a "$" that starts no
// reference stays as written. An unclosed "${" fails.
lib::errors::Result<std::string> ExpandEnv(
    std::string_view text,
    const std::function<std::optional<std::string>(const std::string&)>& lookup);

// `metadata` with each entry of `files` set to the expanded text of its file (read through the
// run's file system, variables from the run's environment), replacing an entry of the same key.
// A file that cannot be read or expanded: "unable to read file '<path>': <cause>".
lib::errors::Result<std::map<std::string, std::string>> JoinMetadata(
    kit::Run& run, const std::map<std::string, std::string>& metadata,
    const std::map<std::string, std::string>& files);

}  // namespace tq::commands::compute::helpers
