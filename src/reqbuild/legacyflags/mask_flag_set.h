// The update mask of a hand-written update command, from the flags the user
// gave and a table from flag name to field path.
#pragma once

#include <google/protobuf/field_mask.pb.h>
#include <google/protobuf/message_lite.h>

#include <map>
#include <string>
#include <string_view>

#include "cli/flag_set.h"
#include "lib/errors/result.h"
#include "reqbuild/legacyflags/checks.h"

namespace tq::reqbuild::legacyflags {

// The one "no fields to update" error; UpdateMaskFromFlags returns this very
// value, so callers can compare it (lib::errors::Is) when they have other
// changes to send.
const lib::errors::Error& ErrNoFieldsToUpdate();

// Flag name -> dot-separated path of protobuf field names of the request; an
// empty path stands for the flag's own name.
using FlagToPath = std::map<std::string, std::string, std::less<>>;

class MaskFlagSet {
 public:
  // `fs` (the command's flag set) must outlive this set.
  explicit MaskFlagSet(cli::FlagSet* fs) : fs_(fs) {}

  // The embedded flag set: every operation of it is reachable here.
  cli::FlagSet* operator->() const { return fs_; }
  cli::FlagSet& flags() const { return *fs_; }
  bool Changed(std::string_view name) const { return fs_->Changed(name); }
  operator FlagSet() const { return FlagSet(*fs_); }  // NOLINT(runtime/explicit)

  // The paths of the given flags of `flag_to_path`, each once, sorted. Flags
  // the command did not define are skipped. None given: ErrNoFieldsToUpdate()
  // (nothing validated). Otherwise every defined flag's path, given or not,
  // must be a path of `request`'s type: "tq internal error: invalid field
  // mask in update request: %w", or "tq internal error: %w" when no checker
  // can be made for the type.
  lib::errors::Result<google::protobuf::FieldMask> UpdateMaskFromFlags(
      const FlagToPath& flag_to_path, const google::protobuf::MessageLite& request) const;

 private:
  cli::FlagSet* fs_;
};

inline MaskFlagSet NewMaskFlagSet(cli::FlagSet* fs) { return MaskFlagSet(fs); }

}  // namespace tq::reqbuild::legacyflags
