// How the YAML reader types an untagged plain scalar, and the older YAML 1.1 forms that the
// writer still quotes for the sake of other readers.
#pragma once

#include <string_view>

namespace tq::lib::yaml {

enum class ResolvedType { kString, kNull, kBool, kInt, kFloat, kTimestamp, kMerge };

// The type a plain scalar with this text reads back as: the null forms ("", ~, null, Null,
// NULL), true/false in three casings, decimal/0x/0o/0b/leading-0 integers (underscores
// ignored), floats, the .inf/.nan forms, "<<", and dates/timestamps that start with a
// four-digit year. Everything else is a string; "yes", "on" and "y" are strings here.
ResolvedType Resolve(std::string_view text);

// y, Y, yes, Yes, YES, on, On, ON, n, N, no, No, NO, off, Off, OFF.
bool IsOldBool(std::string_view text);

// Sexagesimal numbers such as 1:30 or -190:20:30.15.
bool IsBase60Float(std::string_view text);

}  // namespace tq::lib::yaml
