// Quoting of arguments so that a shell reads them back as the same words.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tq::interactive {

enum class ShellKind { kBash, kZsh, kFish, kOther };

// "bash", "zsh" or "fish" after trimming blanks and lower-casing; anything
// else (a path such as /bin/zsh too) is kOther, which is quoted as bash.
ShellKind ShellByName(std::string_view name);

// Letters, digits and "@%+=:,./_-" only.
bool IsBareSafe(std::string_view s);

// '' for the empty text, ANSI-C $'...' when it holds a control byte, the
// text itself when bare-safe, else '...' with each ' written '\''.
std::string PosixQuote(std::string_view s);
// $'...' with \\, \', \n, \t, \r and \xHH for other control bytes.
std::string AnsiCQuote(std::string_view s);
// '' for the empty text, the text itself when bare-safe, else '...' with \
// and ' escaped by a backslash.
std::string FishQuote(std::string_view s);

std::string QuoteArg(ShellKind kind, std::string_view arg);

// The program's name, then every argument quoted for `kind`, joined by blanks.
std::string CommandLine(ShellKind kind, std::string_view program,
                        const std::vector<std::string>& args);

}  // namespace tq::interactive
