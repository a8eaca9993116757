// The user-facing error: a list of message lines that the error layout prints
// after "ERROR: ".
#pragma once

#include <string>
#include <vector>

#include "lib/errors/errors.h"

namespace tq::lib::errors {

// Message lines, first line first; the text is the lines joined by "\n" (a
// line may itself hold line feeds). It wraps nothing.
class ClientError final : public Node {
 public:
  explicit ClientError(std::vector<std::string> messages);
  const std::vector<std::string>& messages() const { return messages_; }

 private:
  std::vector<std::string> messages_;
};

Error NewClientError(std::vector<std::string> messages);

// A client error of the one formatted line (Go's Sprintf rules).
template <typename... A>
Error ClientErrorf(std::string_view format, const A&... args) {
  return NewClientError({gofmt::Sprintf(format, args...)});
}

// A client error whose first line is `text`, followed by: all lines of `err`
// when `err` itself (not something deeper in its chain) is a ClientError;
// else, for a present error, one line: the status message of
// StatusFromError(err) when it finds a status, otherwise err's text; nothing
// for no error.
Error ClientWithMessage(const Error& err, std::string text);

template <typename... A>
Error ClientWithMessagef(const Error& err, std::string_view format, const A&... args) {
  return ClientWithMessage(err, gofmt::Sprintf(format, args...));
}

}  // namespace tq::lib::errors
