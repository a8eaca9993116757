// The Unicode classes that identifiers of the template language are made of.
#pragma once

namespace tq::output::tmpl {

// Unicode letters (categories L*).
bool IsLetter(char32_t r);
// Unicode decimal digits (category Nd).
bool IsDigit(char32_t r);

}  // namespace tq::output::tmpl
