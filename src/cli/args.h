// The standard positional-argument checks and their messages.
#pragma once

#include "cli/command.h"

namespace tq::cli {

// Any arguments.
Error ArbitraryArgs(Command& cmd, const Args& args);
// None: "unknown command \"x\" for \"tq version\"".
Error NoArgs(Command& cmd, const Args& args);
// Only words of the command's valid_args (their descriptions after "\t" ignored):
// "invalid argument \"x\" for \"tq c\"" with suggestions.
Error OnlyValidArgs(Command& cmd, const Args& args);
// "requires at least %d arg(s), only received %d".
PositionalArgs MinimumNArgs(int n);
// "accepts at most %d arg(s), received %d".
PositionalArgs MaximumNArgs(int n);
// "accepts %d arg(s), received %d".
PositionalArgs ExactArgs(int n);
// "accepts between %d and %d arg(s), received %d".
PositionalArgs RangeArgs(int min, int max);
// The first check that fails.
PositionalArgs MatchAll(std::vector<PositionalArgs> checks);
PositionalArgs ExactValidArgs(int n);

}  // namespace tq::cli
