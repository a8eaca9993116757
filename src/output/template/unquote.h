// Go's quoted literals: the template language's strings and character
// constants.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tq::output::tmpl {

// strconv.Unquote: the value of a "..." or `...` literal; none on bad syntax.
std::optional<std::string> Unquote(std::string_view s);

// strconv.UnquoteChar: decodes the first character of `s` inside a literal
// quoted with `quote`. Sets *tail to the rest; false on bad syntax.
bool UnquoteChar(std::string_view s, char quote, char32_t* value, bool* multibyte,
                 std::string_view* tail);

}  // namespace tq::output::tmpl
