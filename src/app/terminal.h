// Questions about the terminal behind a descriptor.
#pragma once

#include <utility>

#include "lib/errors/result.h"

namespace tq::app::terminal {

// Width and height in character cells; the system's error when `fd` is no terminal.
lib::errors::Result<std::pair<int, int>> GetSize(int fd);

// True when `fd` is an interactive terminal; false for a negative descriptor.
bool IsTerminal(int fd);

}  // namespace tq::app::terminal
