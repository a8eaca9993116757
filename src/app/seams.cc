#include "app/seams.h"

#include <ostream>
#include <span>
#include <string_view>

#include "interactive/history_store.h"
#include "interactive/sanitize.h"

namespace tq::app::seams {

namespace {

bool IsFlagLike(const std::string& arg) { return !arg.empty() && arg[0] == '-' && arg != "--"; }

void MaskFrom(std::vector<std::string>& copy, size_t from) {
  for (size_t i = from; i < copy.size(); ++i) copy[i] = interactive::kSecretMask;
}

// `config set <secret property> VALUE` carries the secret as a positional word, which the
// masking of secret-named flags does not see. `list` and `copy` are parallel tails.
void RedactConfigSetArgs(std::span<const std::string> list, std::vector<std::string>& copy,
                         size_t offset) {
  std::vector<std::string> words(list.begin(), list.end());
  auto [indices, certain] = config::PositionalArgIndices(words);
  if (!indices.empty() && (words[static_cast<size_t>(indices[0])] == "__complete" ||
                           words[static_cast<size_t>(indices[0])] == "__completeNoDesc")) {
    indices.erase(indices.begin());
  }
  auto word = [&](size_t k) -> const std::string& {
    return words[static_cast<size_t>(indices[k])];
  };
  auto pos = [&](size_t k) { return static_cast<size_t>(indices[k]); };
  auto any_flag_between = [&](size_t a, size_t b) {
    for (size_t i = a + 1; i < b; ++i) {
      if (IsFlagLike(words[i])) return true;
    }
    return false;
  };
  if (certain) {
    if (indices.size() >= 4 && word(0) == "config" && word(1) == "set" &&
        interactive::IsSecretName(word(2))) {
      for (size_t k = 3; k < indices.size(); ++k) copy[offset + pos(k)] = interactive::kSecretMask;
    }
    return;
  }
  for (size_t k = 0; k + 1 < indices.size(); ++k) {
    if (word(k) != "config") continue;
    if (word(k + 1) == "set") {
      size_t set = pos(k + 1);
      if (k + 2 >= indices.size()) {
        MaskFrom(copy, offset + set + 1);
      } else if (any_flag_between(set, pos(k + 2))) {
        MaskFrom(copy, offset + set + 1);
      } else if (interactive::IsSecretName(word(k + 2))) {
        MaskFrom(copy, offset + pos(k + 2) + 1);
      }
      return;
    }
    for (size_t j = k + 1; j < indices.size(); ++j) {
      if (word(j) == "set" && any_flag_between(pos(k), pos(j))) {
        MaskFrom(copy, offset + pos(k) + 1);
        return;
      }
    }
  }
}

}  // namespace

std::vector<std::string> RedactHistoryArgs(const std::vector<std::string>& args) {
  std::vector<std::string> copy = interactive::Sanitize(args);
  RedactConfigSetArgs(args, copy, 0);
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "config") RedactConfigSetArgs(std::span(args).subspan(i), copy, i);
  }
  return copy;
}

std::vector<std::string> RedactTraceLogArgs(const std::vector<std::string>& args) {
  std::vector<std::string> redacted = RedactHistoryArgs(args);
  auto [indices, exact] = config::PositionalArgIndices(redacted);
  std::vector<std::string> words;
  for (int i : indices) words.push_back(redacted[static_cast<size_t>(i)]);
  return words;
}

void AppendCommandHistory(Environment& env, const std::vector<std::string>& args, int code) {
  if (args.empty() || !env.build_parameters) return;
  auto store = interactive::Store::New(env.fs, env.clock, env.home_dir,
                                       env.build_parameters->home_config_path);
  if (store) (void)store->Append(args, code);  // the run's outcome does not depend on it
}

}  // namespace tq::app::seams
