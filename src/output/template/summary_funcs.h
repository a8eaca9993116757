// The functions that summary column templates may call besides the built-in
// ones: joinMapValues, joinMapValuesNonZero, pluckJoin, kvJoin, joinSorted,
// deref and operationResultHasError.
#pragma once

#include "output/template/value.h"

namespace tq::output::tmpl {

// The table, built once. Maps are visited in key order.
const FuncMap& SummaryFuncs();

}  // namespace tq::output::tmpl
