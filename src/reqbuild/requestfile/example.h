// Request templates: a document holding one example value per field, printed
// for --example-json and --example-yaml.
#pragma once

#include <string>
#include <string_view>

#include "lib/errors/result.h"
#include "view/json_doc.h"
#include "view/view.h"

namespace tq::reqbuild::requestfile {

// The example of `view`'s message: every field with a JSON key that is not
// kept out of templates, under that key. Lists hold one element, maps one
// entry (an empty key for text keys), a message already being expanded on
// the current path is an empty object, enums list their names " | ".
view::JsonValue GenerateExampleRequest(const view::MessageView& view, const view::Views& views);

// The template as JSON: two-space indentation, keys sorted, no final line feed.
std::string ExampleJson(const view::JsonValue& doc);

// The template as YAML: block style, two-space indentation, keys in natural
// order (digit runs by value), ending with a line feed. Failures read
// "marshal example yaml: %w".
lib::errors::Result<std::string> ExampleYaml(const view::JsonValue& doc);

// The key order of the YAML writer: character by character, a non-letter
// before a letter, runs of digits compared by their value.
bool NaturalLess(std::string_view a, std::string_view b);

}  // namespace tq::reqbuild::requestfile
