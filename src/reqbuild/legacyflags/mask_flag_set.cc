#include "reqbuild/legacyflags/mask_flag_set.h"

#include <set>
#include <vector>

#include "lib/validate/update_mask_checker.h"

namespace tq::reqbuild::legacyflags {

namespace errors = lib::errors;

const errors::Error& ErrNoFieldsToUpdate() {
  static const errors::Error err = errors::New("no fields to update");
  return err;
}

errors::Result<google::protobuf::FieldMask> MaskFlagSet::UpdateMaskFromFlags(
    const FlagToPath& flag_to_path, const google::protobuf::MessageLite& request) const {
  std::vector<std::string> all;
  std::set<std::string> changed;  // byte order, each once
  for (const auto& [flag, path] : flag_to_path) {
    const cli::Flag* f = fs_->Lookup(flag);
    if (f == nullptr) continue;
    const std::string p = path.empty() ? flag : path;
    all.push_back(p);
    if (f->changed) changed.insert(p);
  }
  if (changed.empty()) return ErrNoFieldsToUpdate();

  auto checker = lib::validate::NewUpdateMaskCheckerFactory(request);
  if (!checker.ok()) return errors::Errorf("tq internal error: %w", checker.error());
  if (errors::Error err = (*checker)->ValidatePaths(all)) {
    return errors::Errorf("tq internal error: invalid field mask in update request: %w", err);
  }
  google::protobuf::FieldMask mask;
  for (const std::string& p : changed) mask.add_paths(p);
  return mask;
}

}  // namespace tq::reqbuild::legacyflags
