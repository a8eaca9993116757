// How to spell the value of a structured flag: the shorthand help and the JSON
// help of the field's type, made on first request for a type and kept for the
// life of the process (safe for concurrent use).
#pragma once

#include <string>
#include <string_view>

#include "view/view.h"

namespace tq::reqbuild::syntaxhelp {

// The root of a structured flag: a message field, a list or a map field, or
// a oneof member of a message type (the member's message itself).
std::string GenerateSyntaxHelp(const view::FieldView& field, const view::Views& views);
std::string GenerateJSONSyntaxHelp(const view::FieldView& field, const view::Views& views);

// The help of a structured flag: the usage, then "\nShorthand Syntax:\n%s",
// "\nJSON Syntax:\n\"%s\"" and "\nFields:\n%s" for the parts that are not empty.
std::string ComposeFlagHelp(std::string_view usage, std::string_view shorthand,
                            std::string_view json, std::string_view fields);

}  // namespace tq::reqbuild::syntaxhelp
