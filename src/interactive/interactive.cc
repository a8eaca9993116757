#include "interactive/interactive.h"

#include <charconv>
#include <istream>
#include <ostream>

#include "lib/errors/client_error.h"

namespace tq::interactive {

using lib::errors::Error;
using lib::errors::Result;

namespace {

// Go's strconv.Atoi: an optional sign and decimal digits, nothing else, in range.
bool ParseDecimal(std::string_view s, int* out) {
  if (!s.empty() && s[0] == '+')
    s.remove_prefix(1);
  else if (s.size() > 1 && s[0] == '-' && s[1] == '+')
    return false;
  if (s.empty() || s == "-") return false;
  const char* end = s.data() + s.size();
  auto [ptr, ec] = std::from_chars(s.data(), end, *out);
  return ec == std::errc() && ptr == end;
}

}  // namespace

const Error& ErrEof() {
  static const Error kEof = lib::errors::New("EOF");
  return kEof;
}

Error Interactive::Write(std::string_view text, std::string_view wrap) {
  out_.write(text.data(), static_cast<std::streamsize>(text.size()));
  out_.flush();  // the prompt must be visible before the answer is read
  if (!out_) {
    return lib::errors::Errorf(wrap, lib::errors::New("write error"));
  }
  return {};
}

Error Interactive::Print(std::string_view text) { return Write(text, "interactive print: %w"); }

Error Interactive::Println(std::string_view text) {
  return Write(std::string(text) + "\n", "interactive println: %w");
}

Result<std::string> Interactive::ReadLine() {
  std::string line;
  std::getline(in_, line);
  if (in_.bad()) return lib::errors::Errorf("read line: %w", lib::errors::New("read error"));
  if (in_.eof() || in_.fail()) return lib::errors::Errorf("read line: %w", ErrEof());
  size_t end = line.find_last_not_of("\r\n");
  line.erase(end == std::string::npos ? 0 : end + 1);
  return line;
}

Result<std::string> Interactive::InputString(std::string_view prompt) {
  if (Error err = Print(prompt)) return err;
  auto line = ReadLine();
  if (!line.ok()) return lib::errors::ClientWithMessage(line.error(), "input read");
  return line;
}

Error Interactive::PrintOptions(std::string_view prompt, const std::vector<std::string>& options) {
  if (Error err = Println(prompt)) return lib::errors::ClientWithMessage(err, "welcome print");
  for (size_t i = 0; i < options.size(); ++i) {
    if (Error err = Printf(" [%d] %s\n", i + 1, options[i])) {
      return lib::errors::ClientWithMessage(err, "option print");
    }
  }
  return {};
}

Result<int> Interactive::InputOption(std::string_view prompt,
                                     const std::vector<std::string>& options) {
  if (options.empty()) return lib::errors::New("InputOption: empty options list");
  if (Error err = PrintOptions(prompt, options)) return err;
  auto choice = ReadChoice(static_cast<int>(options.size()));
  if (!choice.ok()) return lib::errors::ClientWithMessage(choice.error(), "read choice");
  return choice;
}

Result<int> Interactive::InputOptionWithDefault(std::string_view prompt,
                                                const std::vector<std::string>& options,
                                                int default_option) {
  if (options.empty()) return lib::errors::New("InputOptionWithDefault: empty options list");
  if (default_option < 1 || default_option > static_cast<int>(options.size())) {
    return lib::errors::Errorf("InputOptionWithDefault: invalid default option parameter %d",
                               default_option);
  }
  if (Error err = PrintOptions(prompt, options)) return err;
  auto choice = ReadChoiceWithDefault(static_cast<int>(options.size()), default_option);
  if (!choice.ok()) return lib::errors::ClientWithMessage(choice.error(), "read choice");
  return choice;
}

Result<int> Interactive::ReadChoice(int count) {
  if (Error err = Print("Please enter your numeric choice: ")) return err;
  for (;;) {
    auto line = ReadLine();
    if (!line.ok()) return line.error();
    int value = 0;
    if (ParseDecimal(*line, &value) && value >= 1 && value <= count) return value - 1;
    if (Error err = Printf("Please enter a value between 1 and %d: ", count)) return err;
  }
}

Result<int> Interactive::ReadChoiceWithDefault(int count, int default_option) {
  if (default_option < 1 || default_option > count) {
    return lib::errors::Errorf("invalid default value %d", default_option);
  }
  if (Error err = Printf("Please enter your numeric choice (%d default): ", default_option)) {
    return err;
  }
  for (;;) {
    auto line = ReadLine();
    if (!line.ok()) return line.error();
    int value = default_option;
    if (!line->empty() && !ParseDecimal(*line, &value)) value = 0;
    if (value >= 1 && value <= count) return value - 1;
    if (Error err = Printf("Please enter a value between 1 and %d: ", count)) return err;
  }
}

Result<bool> Interactive::InputYesOrNo(std::string_view prompt, YesNo default_answer) {
  std::string text(prompt);
  text += default_answer == YesNo::kYes ? "[Y/n] " : "[y/N] ";
  if (Error err = Print(text)) return err;
  for (;;) {
    auto line = ReadLine();
    if (!line.ok()) return line.error();
    if (line->empty()) return default_answer == YesNo::kYes;
    std::string lower = *line;
    for (char& c : lower) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    if (lower == "y" || lower == "yes") return true;
    if (lower == "n" || lower == "no") return false;
    if (Error err = Printf("Please enter 'yes' or 'no': ")) return err;
  }
}

}  // namespace tq::interactive
