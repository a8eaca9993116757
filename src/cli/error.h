// The parser's error value: the exact text users see, a kind for callers that branch on it, and
// an optional cause that hooks attach so their own error travels through the parser unchanged.
#pragma once

#include <any>
#include <string>
#include <utility>

namespace tq::cli {

enum class ErrorKind {
  kNone,
  kHelpRequested,   // -h/--help, or a hook asking for the command's help
  kFlag,            // flag parsing: unknown flag, missing or invalid value, bad syntax
  kArgs,            // a positional-argument check refused the arguments
  kUnknownCommand,  // a word names no command
  kRequiredFlags,   // a flag marked required was not given
  kOther,           // anything a hook or value returned
};

class Error {
 public:
  // No error.
  Error() = default;
  Error(ErrorKind kind, std::string message, std::any cause = {})
      : kind_(kind), message_(std::move(message)), cause_(std::move(cause)) {}

  // A plain failure with this text.
  static Error Failure(std::string message, std::any cause = {}) {
    return Error(ErrorKind::kOther, std::move(message), std::move(cause));
  }
  // The help-requested signal; the parser then prints the command's help and succeeds.
  static Error HelpRequested() { return Error(ErrorKind::kHelpRequested, "pflag: help requested"); }

  bool ok() const { return kind_ == ErrorKind::kNone; }
  ErrorKind kind() const { return kind_; }
  const std::string& message() const { return message_; }
  // What the code that made the error attached, untouched by the parser.
  const std::any& cause() const { return cause_; }

 private:
  ErrorKind kind_ = ErrorKind::kNone;
  std::string message_;
  std::any cause_;
};

}  // namespace tq::cli
