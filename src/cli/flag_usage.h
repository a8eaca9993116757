// How flags describe themselves in help: the value name ("string", "int", "strings" or the
// back-quoted word of the usage), implied values ("[=\"on\"]"), defaults that are not the zero
// value ("(default 5)") and deprecation notes, aligned in one column.
#pragma once

#include <string>
#include <utility>

#include "cli/flag.h"

namespace tq::cli {

class FlagSet;

// The value name and the usage: the first back-quoted word of the usage (then shown without the
// quotes), else the short name of the value's type: "" for bool, "float" for float64, "int" for
// int64, "uint" for uint64, "strings", "ints", "uints", "bools" for the lists.
std::pair<std::string, std::string> UnquoteUsage(const Flag& flag);

// The flag's name column: "  -s, --name" (or "      --name"), the value name, and the implied
// value of a flag that may stand alone ("[=\"on\"]"). The usage text is returned beside it.
std::pair<std::string, std::string> FlagNameColumn(const Flag& flag);

// Whether the flag's default is its type's zero value, which help leaves out.
bool DefaultIsZeroValue(const Flag& flag);

// The usage lines of the set's visible flags, wrapped at `cols` columns (0: no wrapping).
std::string FlagUsagesWrapped(const FlagSet& flags, int cols);

}  // namespace tq::cli
