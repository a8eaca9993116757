// The parser of the template language: text into trees of nodes, with the
// error texts "template: NAME:LINE: MESSAGE".
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "output/template/error.h"
#include "output/template/node.h"

namespace tq::output::tmpl {

using TreeSet = std::map<std::string, std::shared_ptr<Tree>, std::less<>>;

// Whether a name may be called as a function.
using FunctionCheck = std::function<bool(std::string_view name)>;

// Parses `text` as the template `name` into *trees: the template itself and
// one tree per "define" or "block". A name in function position that
// `has_function` refuses is an error. Returns the first error, for example
// "template: :1: bad character U+005B '['"; *trees is then incomplete.
std::optional<Error> ParseTemplates(std::string_view name, std::string_view text,
                                    std::string_view left_delim, std::string_view right_delim,
                                    const FunctionCheck& has_function, TreeSet* trees);

}  // namespace tq::output::tmpl
