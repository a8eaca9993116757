// Line-oriented console prompts: free text, a numbered choice and yes/no.
// Questions are asked again until the answer is valid; only a failing input
// (its end included) or output ends them with an error.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "lib/errors/result.h"
#include "lib/gofmt/sprintf.h"

namespace tq::interactive {

enum class YesNo { kYes = 1, kNo = 2 };

// The end of the input ("EOF"), the cause inside "read line: %w".
const lib::errors::Error& ErrEof();

class Interactive {
 public:
  // Prompts go to `out` (standard output for the configuration wizard, the
  // error stream for confirmations); answers are read from `in`.
  Interactive(std::istream& in, std::ostream& out) : in_(in), out_(out) {}

  // Prints the prompt unchanged and returns the answer line. A read failure
  // is a client error "input read" followed by the cause.
  lib::errors::Result<std::string> InputString(std::string_view prompt);
  // Prints the prompt and " [n] option" lines and returns the chosen index
  // (from 0). Errors: "InputOption: empty options list", client errors led
  // by "welcome print", "option print" or "read choice".
  lib::errors::Result<int> InputOption(std::string_view prompt,
                                       const std::vector<std::string>& options);
  // As InputOption; an empty answer picks `default_option` (counted from 1).
  lib::errors::Result<int> InputOptionWithDefault(std::string_view prompt,
                                                  const std::vector<std::string>& options,
                                                  int default_option);
  // Prints the prompt with "[y/N] " or "[Y/n] "; "y"/"yes"/"n"/"no" in any
  // case, an empty answer gives the default.
  lib::errors::Result<bool> InputYesOrNo(std::string_view prompt, YesNo default_answer);

  lib::errors::Error Print(std::string_view text);
  lib::errors::Error Println(std::string_view text);
  template <typename... A>
  lib::errors::Error Printf(std::string_view format, const A&... args) {
    return Write(lib::gofmt::Sprintf(format, args...), "interactive printf: %w");
  }

 private:
  // The next line without its trailing "\r" and "\n" characters; a line cut
  // short by the end of the input is lost: "read line: EOF".
  lib::errors::Result<std::string> ReadLine();
  lib::errors::Result<int> ReadChoice(int count);
  lib::errors::Result<int> ReadChoiceWithDefault(int count, int default_option);
  lib::errors::Error PrintOptions(std::string_view prompt, const std::vector<std::string>& options);
  lib::errors::Error Write(std::string_view text, std::string_view wrap);

  std::istream& in_;
  std::ostream& out_;
};

}  // namespace tq::interactive
