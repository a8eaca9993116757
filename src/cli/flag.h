// One flag of a command line: its names, help, value, and what parsing recorded about it.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cli/shell_comp.h"
#include "cli/value.h"

namespace tq::cli {

// Annotation keys that the parser itself reads.
inline constexpr char kAnnotationRequired[] = "cobra_annotation_bash_completion_one_required_flag";
inline constexpr char kAnnotationFilenameExt[] =
    "cobra_annotation_bash_completion_filename_extensions";
inline constexpr char kAnnotationSubdirsInDir[] = "cobra_annotation_bash_completion_subdirs_in_dir";
inline constexpr char kAnnotationSetByParser[] = "cobra_annotation_flag_set_by_cobra";

struct Flag {
  std::string name;
  std::string shorthand;  // one ASCII character, or empty
  std::string usage;
  std::shared_ptr<Value> value;  // replaceable, e.g. by a wrapper that renames the type
  std::string def_value;         // the value's text when the flag was defined
  bool changed = false;          // given on the command line
  // The value a bare --flag (or -f) stands for: "true" for booleans, "+1" for counts.
  std::string no_opt_def_val;
  std::string deprecated;  // when set, using the flag prints a warning with this text
  bool hidden = false;
  std::string shorthand_deprecated;
  std::map<std::string, std::vector<std::string>> annotations;
  CompletionFunc completion;  // candidates for the flag's value
};

}  // namespace tq::cli
