// A node of the validation path tree: the path of a field from the request's
// root plus the part of the update mask that applies below it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "lib/validate/mask.h"

namespace tq::lib::validate {

// A node refers to its parent: keep the parent alive while the child is used.
class MaskedField {
 public:
  // The root node of a request: no name, and the request's mask (may be null).
  static MaskedField Root(const Mask* mask) { return MaskedField(mask); }

  // The node of a message field, or nullopt when a non-empty mask at this
  // node leaves the field out (then nothing of the field is checked).
  std::optional<MaskedField> Field(std::string_view name) const;

  // The node of a oneof (no mask), or nullopt when a non-empty mask at this
  // node names none of the members; the oneof's own name does not count.
  std::optional<MaskedField> OneOf(std::string_view name,
                                   std::span<const std::string> members) const;

  // This node as element `index` of a list, without mask.
  MaskedField Index(int64_t index) const;

  // This node as the entry `key` of a map, without mask.
  MaskedField Key(std::string key) const;

  // "a.b", "items[3].name", "labels[env]"; an empty key adds nothing; the
  // root's path is empty.
  std::string String() const;
  void Write(std::string* out) const;

  bool IsRoot() const { return !name_.has_value(); }
  const Mask* mask() const { return mask_; }

 private:
  explicit MaskedField(const Mask* mask) : mask_(mask) {}

  const MaskedField* parent_ = nullptr;
  std::optional<std::string> name_;
  const Mask* mask_ = nullptr;
  std::optional<int64_t> index_;
  std::string key_;
};

// True for an absent node or the root.
inline bool IsRoot(const MaskedField* node) { return node == nullptr || node->IsRoot(); }

}  // namespace tq::lib::validate
