// Go's fmt printing of template values, done by the program's one printf
// engine (lib/gofmt) through an adapter: the default text form (%v), Sprint,
// Sprintln and Sprintf with Go's verbs, flags, widths, precisions, argument
// indexes and its texts for bad formats ("%!d(string=x)", "%!d(MISSING)",
// "%!(EXTRA int=1)").
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "output/template/value.h"

namespace tq::output::tmpl {

// The default text form: FormatValue(2.5e6) == "2.5e+06", a list prints as
// "[a b]", a map as "map[k:v]" in key order, a nil value as "<nil>".
std::string FormatValue(const Value& v);

// fmt.Sprint: the default forms joined, with a space between two neighbours
// when neither is a string.
std::string Sprint(std::span<const Value> args);

// fmt.Sprintln: the default forms separated by spaces, with a newline.
std::string Sprintln(std::span<const Value> args);

// fmt.Sprintf.
std::string Sprintf(std::string_view format, std::span<const Value> args);

// Go's strconv.Quote of `s` (the %q form).
std::string QuoteString(std::string_view s);

}  // namespace tq::output::tmpl
