// Load steps: what bound flags write into the request once the command line
// has been parsed.
#pragma once

#include <google/protobuf/message.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/errors/errors.h"
#include "view/view.h"

namespace tq::flags {

using LoadStep = std::function<lib::errors::Error()>;

// Runs its steps in binding order; the first error stops the rest.
class FlagsLoad {
 public:
  void Add(LoadStep step) { steps_.push_back(std::move(step)); }
  lib::errors::Error operator()() const {
    for (const LoadStep& s : steps_) {
      if (lib::errors::Error err = s()) return err;
    }
    return nullptr;
  }

 private:
  std::vector<LoadStep> steps_;
};

// What a JSON-or-shorthand flag fills: a message-typed field, a list or map
// field, or a oneof member, of `message` (whose view is `view`).
struct ShorthandTarget {
  google::protobuf::Message* message = nullptr;
  const view::MessageView* view = nullptr;
  const view::FieldView* field = nullptr;
  const view::Views* views = nullptr;
};

// Decodes shorthand text into a target; failures carry the parser's message
// lines (a client error).
using ShorthandParseFn = std::function<lib::errors::Error(
    std::string_view text, const ShorthandTarget& target, std::string_view flag_name)>;

// Records, for update masks, what a structured flag value sets: `paths` are
// the top-level keys of a JSON object given to a message flag; empty for a
// list or map flag, which sets its whole field.
using UpdateRecordFn =
    std::function<void(std::string_view flag_name, const std::vector<std::string>& paths)>;

struct BindOptions {
  const view::Views* views = nullptr;  // null: view::Global()
  ShorthandParseFn shorthand;          // null: the shorthand syntax of reqbuild
  UpdateRecordFn record;               // null: nothing recorded
};

}  // namespace tq::flags
