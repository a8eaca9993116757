#include "cli/args.h"

#include <algorithm>

#include "lib/gofmt/quote.h"

namespace tq::cli {
namespace {

Error ArgsError(std::string message) { return Error(ErrorKind::kArgs, std::move(message)); }

std::string N(size_t n) { return std::to_string(n); }

}  // namespace

Error ArbitraryArgs(Command&, const Args&) { return Error(); }

Error NoArgs(Command& cmd, const Args& args) {
  if (args.empty()) return Error();
  return ArgsError("unknown command " + lib::gofmt::Quote(args[0]) + " for " +
                   lib::gofmt::Quote(cmd.CommandPath()));
}

Error OnlyValidArgs(Command& cmd, const Args& args) {
  const std::vector<std::string>& valid = cmd.spec().valid_args;
  if (valid.empty()) return Error();
  std::vector<std::string> words;
  for (const std::string& v : valid) words.push_back(v.substr(0, v.find('\t')));
  for (const std::string& arg : args) {
    if (std::find(words.begin(), words.end(), arg) == words.end()) {
      return ArgsError("invalid argument " + lib::gofmt::Quote(arg) + " for " +
                       lib::gofmt::Quote(cmd.CommandPath()) + cmd.FindSuggestions(args[0]));
    }
  }
  return Error();
}

PositionalArgs MinimumNArgs(int n) {
  return [n](Command&, const Args& args) {
    if (args.size() < static_cast<size_t>(n)) {
      return ArgsError("requires at least " + std::to_string(n) + " arg(s), only received " +
                       N(args.size()));
    }
    return Error();
  };
}

PositionalArgs MaximumNArgs(int n) {
  return [n](Command&, const Args& args) {
    if (args.size() > static_cast<size_t>(n)) {
      return ArgsError("accepts at most " + std::to_string(n) + " arg(s), received " +
                       N(args.size()));
    }
    return Error();
  };
}

PositionalArgs ExactArgs(int n) {
  return [n](Command&, const Args& args) {
    if (args.size() != static_cast<size_t>(n)) {
      return ArgsError("accepts " + std::to_string(n) + " arg(s), received " + N(args.size()));
    }
    return Error();
  };
}

PositionalArgs RangeArgs(int min, int max) {
  return [min, max](Command&, const Args& args) {
    if (args.size() < static_cast<size_t>(min) || args.size() > static_cast<size_t>(max)) {
      return ArgsError("accepts between " + std::to_string(min) + " and " + std::to_string(max) +
                       " arg(s), received " + N(args.size()));
    }
    return Error();
  };
}

PositionalArgs MatchAll(std::vector<PositionalArgs> checks) {
  return [checks = std::move(checks)](Command& cmd, const Args& args) {
    for (const PositionalArgs& check : checks) {
      Error err = check(cmd, args);
      if (!err.ok()) return err;
    }
    return Error();
  };
}

PositionalArgs ExactValidArgs(int n) { return MatchAll({ExactArgs(n), OnlyValidArgs}); }

}  // namespace tq::cli
