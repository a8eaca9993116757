// Call stacks as text for log entries and error fields.
#pragma once

#include <string>

#include "lib/errors/field.h"

namespace tq::lib::log {

// The calling thread's stack, innermost frame first, without TakeStacktrace's
// own frame and the `skip` frames above it. Each frame is two lines: the
// function's name, then a tab and the code address; frames are joined by a
// line feed and the text does not end in one.
std::string TakeStacktrace(int skip = 0);

// A field "stacktrace" holding the caller's stack with the first `skip`
// frames above the caller dropped: StackSkip(0) starts at the function that
// calls StackSkip.
errors::Field StackSkip(int skip);

}  // namespace tq::lib::log
