// The update mask of an update command, from the first source that has
// something to say: --update-mask, the request file's update_mask, the request
// file's top-level keys, then the fields set on the command line (changed
// flags and the paths recorded by structured flag values).
#pragma once

#include <google/protobuf/message.h>

#include <string>
#include <string_view>
#include <vector>

#include "cli/flag_set.h"
#include "lib/errors/result.h"
#include "reqbuild/updatemask/field_update_set.h"
#include "view/view.h"

namespace tq::reqbuild::updatemask {

inline constexpr char kUpdateMaskFlag[] = "update-mask";
inline constexpr char kUpdateMaskUsage[] =
    "Field paths for FieldMask: each segment may be proto snake_case or CLI kebab-case (e.g. "
    "name, labels, network-interface). Repeat the flag or use comma-separated values. When set "
    "and non-empty, takes precedence over update_mask in the request body/file and over mask "
    "inferred from -r. If omitted or empty, the mask is built from the fields you pass (changed "
    "flags, JSON/shorthand, and request file when update_mask is absent there).";

// What a request file said about the mask; the zero value when there is none.
struct RequestBodyMeta {
  bool has_update_mask_key = false;
  std::vector<std::string> top_level_keys;
};

// The request of an update command as the mask generation reads it: the
// request loaded so far (its values decide which nested fields are walked,
// its update_mask is the file's mask) and its view.
struct MaskRequest {
  const google::protobuf::Message* message = nullptr;
  const view::MessageView* view = nullptr;
  const view::Views* views = nullptr;
};

class MaskFlagSet {
 public:
  // `fs` and `recorded` must outlive this set.
  MaskFlagSet(cli::FlagSet* fs, FieldUpdateSet* recorded) : fs_(fs), recorded_(recorded) {}

  cli::FlagSet* flags() const { return fs_; }

  // Defines --update-mask on the flag set.
  void BindUpdateMaskFlag();

  // Paths relative to the request; the paths it derives itself pass the
  // update-mask checker, explicit and file-carried ones are sent unchecked.
  lib::errors::Result<std::vector<std::string>> GenerateUpdateMask(const MaskRequest& request,
                                                                   const RequestBodyMeta& meta);

  // Paths relative to the request field `resource_field` (a message), each
  // checked against that message's fields.
  lib::errors::Result<std::vector<std::string>> GenerateAIP134UpdateMask(
      const MaskRequest& request, std::string_view resource_field, const RequestBodyMeta& meta);

 private:
  bool ExplicitGiven(const std::vector<std::string>& explicit_paths) const;
  // The recorded, changed-flag and explicit paths, mapped, sorted, unique.
  std::vector<std::string> FromCommandLine(const class PathMap& map,
                                           const std::vector<std::string>& explicit_paths);

  cli::FlagSet* fs_;
  FieldUpdateSet* recorded_;
  std::vector<std::string> update_mask_paths_;
};

// The paths of the request's `update_mask` field (a FieldMask); none when
// the field is absent or unset.
std::vector<std::string> FileMaskPaths(const google::protobuf::Message& request);

// Stores `paths` as the request's `update_mask` (replacing it); false when
// the request has no such field.
bool StoreUpdateMask(google::protobuf::Message* request, const std::vector<std::string>& paths);

}  // namespace tq::reqbuild::updatemask
