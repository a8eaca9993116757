// A console prompt that reads one line without echo.
#pragma once

#include <string>

#include "lib/errors/result.h"

namespace tq::fedcreds::yubikey {

// Writes `prompt` to standard output, reads one line from the console on
// standard input with echo off, then writes a newline. One trailing "\n" and
// then one trailing "\r" are dropped. Fails when standard input is no
// terminal. Ctrl+C during the prompt restores the console and ends the
// process with exit code 130.
lib::errors::Result<std::string> AskSecurely(const std::string& prompt);

// The same on explicit descriptors (`in_fd` must be a terminal).
lib::errors::Result<std::string> AskSecurelyOn(int in_fd, int out_fd, const std::string& prompt);

}  // namespace tq::fedcreds::yubikey
