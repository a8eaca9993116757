// tq's help: the help text of a command (sections, groups and commands, flags split from the
// request-file flags), the flag usage layout for the terminal width, the type renaming of list
// and map flags, the help command, and the pager.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/command.h"
#include "cli/flag_set.h"
#include "framework/dependencies.h"

namespace tq::framework {

// Flag values that give their own usage text in help.
class HelpProvider {
 public:
  virtual ~HelpProvider() = default;
  virtual std::string Help() const = 0;
};

struct Help {
  cli::Command* cmd = nullptr;  // the converted root
  int row_size = 0;             // terminal width; <= 0 when unknown
  bool interactive = false;
  bool no_pager = false;
  Dependencies* deps = nullptr;

  // The help text of `c`.
  std::string HelpText(cli::Command& c) const;
  // "\nGlobal Flags:\n" and the visible inherited flags, or "".
  std::string HelpInheritedFlagsText(cli::Command& c) const;
  // The parser's help function: shows HelpText.
  void HelpFunc(cli::Command& c, const std::vector<std::string>& args) const;
  // The help command's output: HelpText and the global flags.
  void HelpCommand(cli::Command& c, const std::vector<std::string>& args) const;

  struct PagerChoice {
    std::string path;
    std::vector<std::string> args;
    bool found = false;
  };
  PagerChoice Pager() const;
  // Shows `text` through the pager, or writes it to the root's output.
  void Out(const std::string& text) const;
};

// The width of the terminal behind the descriptor, or nullopt.
std::optional<int> TerminalWidth(int fd);

// A Help for the converted root; the width is that of the terminal on standard output unless
// `width` gives one.
std::shared_ptr<Help> NewHelp(cli::Command* root, Dependencies* deps,
                              std::optional<int> width = std::nullopt);

// The help command for the converted root.
std::shared_ptr<cli::Command> MakeHelpCommand(cli::Command* root, std::shared_ptr<Help> help);

// The usage lines of the set's visible flags laid out for `width` (<= 0: unknown).
std::string FlagUsagesWrapped(const cli::FlagSet& flags, int width);

// One entry per visible flag: the flag part and the usage; and the widest flag part plus one.
std::pair<std::vector<std::pair<std::string, std::string>>, int> SeparatingLines(
    const cli::FlagSet& flags);

// One line of a children listing.
std::string ShortCommandUsage(cli::Command& c, int width);

std::string SplitRows(std::string_view text, int room, int indentation);
std::string Rpad(std::string_view text, int width);
std::string FitSpace(std::string_view row, int spare, int gaps);
std::string MakeIndentation(int width, std::string_view usage);

// Renames the shown types of list and map flags of the persistent set ("[]integer",
// "map<string><string>").
void ChangeTypeNameFlags(cli::Command& c);

// Wrappers that change only the type name a flag value reports.
class StringSliceValue final : public cli::Value, public cli::SliceValue {
 public:
  StringSliceValue(std::shared_ptr<cli::Value> value, std::string value_type);
  std::string String() const override { return value_->String(); }
  cli::Error Set(std::string_view text) override { return value_->Set(text); }
  std::string Type() const override { return "[]" + value_type_; }
  std::optional<bool> DefaultIsZero(std::string_view d) const override {
    return value_->DefaultIsZero(d);
  }
  cli::Error Append(std::string_view text) override;
  cli::Error Replace(const std::vector<std::string>& items) override;
  std::vector<std::string> GetSlice() const override;
  const std::shared_ptr<cli::Value>& wrapped() const { return value_; }

 private:
  std::shared_ptr<cli::Value> value_;
  std::string value_type_;
};

class StringMapValue final : public cli::Value {
 public:
  StringMapValue(std::shared_ptr<cli::Value> value, std::string value_type);
  std::string String() const override { return value_->String(); }
  cli::Error Set(std::string_view text) override { return value_->Set(text); }
  std::string Type() const override { return "map<string><" + value_type_ + ">"; }
  std::optional<bool> DefaultIsZero(std::string_view d) const override {
    return value_->DefaultIsZero(d);
  }
  const std::shared_ptr<cli::Value>& wrapped() const { return value_; }

 private:
  std::shared_ptr<cli::Value> value_;
  std::string value_type_;
};

}  // namespace tq::framework
