#include "app/seams.h"

#include <ostream>

namespace tq::app::seams {

int Process(Environment& env, const std::function<int(Environment&)>& run) { return run(env); }

int WriteAgentFailure(std::ostream& out, const lib::errors::Error& err) {
  out << "ERROR: " << err.Text() << "\n";
  out.flush();
  return 1;
}

std::string ResolveAutoPromptMode(const config::GlobalParams&, const std::string&) { return "off"; }

PromptResult MaybeRunAutoPrompt(const std::vector<std::string>& args) {
  return PromptResult{args, true, "", false};
}

std::vector<std::string> RedactHistoryArgs(const std::vector<std::string>& args) { return args; }

std::vector<std::string> RedactTraceLogArgs(const std::vector<std::string>& args) {
  auto [indices, exact] = config::PositionalArgIndices(RedactHistoryArgs(args));
  std::vector<std::string> words;
  for (int i : indices) words.push_back(args[static_cast<size_t>(i)]);
  return words;
}

void AppendCommandHistory(Environment&, const std::vector<std::string>&, int) {}

lib::errors::Error ExpireCurrentCredentials(Environment&, const std::string& path) {
  return lib::errors::Errorf("file '%s' invalid", path);
}

}  // namespace tq::app::seams
