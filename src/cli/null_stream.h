// Streams that go nowhere, for output nobody asked to see.
#pragma once

#include <istream>
#include <ostream>

namespace tq::cli {

// Discards everything written to it.
std::ostream& NullOutput();
// Always at its end.
std::istream& EmptyInput();

}  // namespace tq::cli
