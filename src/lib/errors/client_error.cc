#include "lib/errors/client_error.h"

#include "lib/errors/status_error.h"

namespace tq::lib::errors {
namespace {

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text.push_back('\n');
    text += lines[i];
  }
  return text;
}

}  // namespace

ClientError::ClientError(std::vector<std::string> messages)
    : Node(JoinLines(messages)), messages_(std::move(messages)) {}

Error NewClientError(std::vector<std::string> messages) {
  return Make<ClientError>(std::move(messages));
}

Error ClientWithMessage(const Error& err, std::string text) {
  std::vector<std::string> lines{std::move(text)};
  if (const auto* client = dynamic_cast<const ClientError*>(err.node())) {
    lines.insert(lines.end(), client->messages().begin(), client->messages().end());
  } else if (err) {
    auto [status, found] = StatusFromError(err);
    lines.push_back(found ? status.message : err.Text());
  }
  return NewClientError(std::move(lines));
}

}  // namespace tq::lib::errors
