// The order in which templates and printing visit the entries of a map.
#pragma once

#include <utility>
#include <vector>

#include "output/template/value.h"

namespace tq::output::tmpl {

// The entries of map `m` sorted by key, stably: numbers by value (NaN first),
// texts byte for byte, false before true, pointers by address with nil first,
// records field by field and arrays element by element. Keys of different
// types keep their relative order. A value that is not a map gives no entries.
std::vector<std::pair<Value, Value>> SortMap(const Value& m);

// The key comparison behind SortMap: negative, zero or positive.
int CompareKeys(const Value& a, const Value& b);

}  // namespace tq::output::tmpl
