// The flag value of a structured field (a message, a list or map of
// messages, a list of enums, a oneof member of message or enum type): the
// user writes the value in shorthand syntax or as JSON inside an extra pair of
// double quotes.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "cli/flag.h"
#include "cli/flag_set.h"
#include "cli/value.h"
#include "flags/load.h"

namespace tq::flags {

// True when `text` is non-empty, begins and ends with a double quote, and what
// remains after stripping every leading and trailing double quote is JSON.
bool LooksLikeJson(std::string_view text);

// Decodes one occurrence into `target`. JSON (see LooksLikeJson) goes to the
// view's JSON reader (unknown keys ignored); failure: a client error "invalid
// JSON" + the reader's message. Other text goes to `options.shorthand`;
// failure: "invalid shorthand element" + the parser's lines.
lib::errors::Error ParseJsonOrShorthand(std::string_view text, const ShorthandTarget& target,
                                        std::string_view flag_name, const BindOptions& options);

class ShorthandValue final : public cli::Value {
 public:
  ShorthandValue(std::string name, std::string usage, ShorthandTarget target, BindOptions options)
      : name_(std::move(name)),
        usage_(std::move(usage)),
        target_(target),
        options_(std::move(options)) {}

  std::string String() const override { return ""; }
  // A message field gets an (empty) message first, even when decoding fails.
  cli::Error Set(std::string_view text) override;
  std::string Type() const override { return "shorthand/json"; }
  // The usage followed by "\nFields:\n" and the field tree; built once.
  std::string Help() const;

  const ShorthandTarget& target() const { return target_; }

 private:
  std::string name_;
  std::string usage_;
  ShorthandTarget target_;
  BindOptions options_;
  mutable std::once_flag help_once_;
  mutable std::string help_;
};

// Registers a JSON-or-shorthand flag for `target` on `fs` and records it for
// ShorthandType. `target.view` and `target.views` must outlive the flag.
cli::Flag* ShorthandVar(cli::FlagSet* fs, const ShorthandTarget& target, std::string_view name,
                        std::string_view usage, const BindOptions& options);

// The field behind a flag registered by ShorthandVar; null for other flags.
const view::FieldView* ShorthandType(const cli::Flag* flag);

}  // namespace tq::flags
