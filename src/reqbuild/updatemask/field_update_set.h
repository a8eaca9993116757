// The field paths that structured flag values (JSON or shorthand) set during
// one parse of a command line. One set per command run: the values add up,
// and the mask generation takes and empties it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "flags/load.h"

namespace tq::reqbuild::updatemask {

class FieldUpdateSet {
 public:
  // Records `prefix`.k for every key k (k alone for an empty prefix); an
  // empty key list with a non-empty prefix records the prefix itself (the
  // whole field is set). Never fails.
  void RecordKeys(std::string_view prefix, const std::vector<std::string>& keys);

  // Records the top-level keys of a JSON object; text that is not a JSON
  // object (null, an array, a scalar, not JSON) records nothing.
  void RecordJson(std::string_view text, std::string_view prefix);

  // The recorded paths in recording order; the set is empty afterwards.
  std::vector<std::string> Take();

  const std::vector<std::string>& paths() const { return paths_; }

  // The hook for flags::BindOptions::record; the set must outlive the flags.
  flags::UpdateRecordFn Recorder();

 private:
  std::vector<std::string> paths_;
};

}  // namespace tq::reqbuild::updatemask
