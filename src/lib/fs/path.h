// Go's slash-separated path helpers (path/filepath on Unix).
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace tq::lib::fs {

// The shortest equivalent path: repeated slashes, "." elements and "x/.."
// pairs removed; "" gives "."; a rooted "/.." gives "/".
std::string Clean(std::string_view path);

// The non-empty elements joined by "/" and cleaned; "" when all are empty.
std::string Join(std::initializer_list<std::string_view> elems);

// The last element, trailing slashes ignored: Base("a/b/") == "b",
// Base("") == ".", Base("///") == "/".
std::string Base(std::string_view path);

// All but the last element, cleaned: Dir("a/b") == "a", Dir("b") == ".",
// Dir("/b") == "/".
std::string Dir(std::string_view path);

bool IsAbs(std::string_view path);

}  // namespace tq::lib::fs
