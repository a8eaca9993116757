// Re-encodes JSON text as readable YAML: block style, texts plain where YAML reads them back
// unchanged, multi-line texts as literal blocks, numbers as the JSON spelled them.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "lib/errors/result.h"

namespace tq::lib::yaml {

struct MarshalOptions {
  int intend = 4;  // indentation width in spaces
};

// An option of NewMarshaler.
struct MarshalOption {
  void (*apply)(MarshalOptions*, int);
  int value;
};

// Sets the indentation to n spaces. A negative n stops the process when the marshaler is made
// ("yaml: cannot indent to a negative number of spaces").
MarshalOption Indent(int n);

// A reusable JSON-to-YAML converter. It holds only its settings: each conversion returns its
// own text, and one marshaler may serve several threads.
class Marshaler {
 public:
  // The YAML of `json`: one document without a start marker, ending with a line feed. Fails
  // with the reader's error as it is (the input is not JSON), or with the writer's error
  // wrapped as "marshal formated: %w".
  errors::Result<std::string> JSONToYAML(std::string_view json) const;

  int indent() const { return indent_; }

 private:
  friend Marshaler NewMarshaler(std::initializer_list<MarshalOption> options);
  explicit Marshaler(int indent) : indent_(indent) {}

  int indent_;
};

// A marshaler with indentation 4 unless an option says otherwise.
Marshaler NewMarshaler(std::initializer_list<MarshalOption> options = {});

// JSONToYAML of a fresh marshaler with the default indentation.
errors::Result<std::string> JSONToYAML(std::string_view json);

}  // namespace tq::lib::yaml
