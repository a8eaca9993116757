// The two word splitters of the composer: the lenient one that reads the line at the cursor,
// and the one that reads a submitted line the way a shell would (without running anything).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/errors/result.h"

namespace tq::autoprompt {

// Quotes and backslashes honoured, nothing expanded; nullopt on an unclosed quote or a
// trailing backslash.
std::optional<std::vector<std::string>> ShellwordsParse(std::string_view text);

// The words of a submitted line: quotes and backslashes as a POSIX shell reads them; an
// unquoted ";", "&", "|", "<" or ">" ends the line (a digit word right before ">" is dropped);
// `...` and $(...) stay literally in their word. Failure: "invalid command line string".
lib::errors::Result<std::vector<std::string>> SplitCommandLine(std::string_view text);

}  // namespace tq::autoprompt
