// Metadata of older-style commands given inline (KEY=VALUE) and from files
// (KEY=PATH, the file's text with environment variables substituted).
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "lib/errors/result.h"
#include "lib/fs/file_system.h"

namespace tq::reqbuild::metadata {

using Map = std::map<std::string, std::string>;
// Variable lookup; nullopt when unset.
using LookupEnv = std::function<std::optional<std::string>(std::string_view)>;

// A copy of `values` with each key of `files` set to the substituted text of
// its file (a file's text beats an inline value of the same key). The first
// failure: the client error "unable to read file '<path>'" above the cause's
// lines. `env` defaults to the process environment.
lib::errors::Result<Map> JoinMetadata(const Map& values, const Map& files, lib::fs::FileSystem& fs,
                                      const LookupEnv& env = nullptr);

// The shell's parameter expansion without command substitution: $NAME,
// ${NAME}, ${NAME-d} ${NAME=d} ${NAME:-d} ${NAME:=d} ${NAME+d} ${NAME:+d},
// "$$" for "$"; unset variables give "". An unclosed brace fails with a text
// holding "closing brace expected".
lib::errors::Result<std::string> ExpandEnv(std::string_view text, const LookupEnv& env);

}  // namespace tq::reqbuild::metadata
