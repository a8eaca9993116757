#include "lib/validate/masked_field.h"

namespace tq::lib::validate {

std::optional<MaskedField> MaskedField::Field(std::string_view name) const {
  const Mask* sub = nullptr;
  if (mask_ != nullptr) {
    sub = mask_->Field(name);
    if (sub == nullptr && !mask_->empty()) return std::nullopt;
  }
  MaskedField child(sub);
  child.parent_ = this;
  child.name_ = std::string(name);
  return child;
}

std::optional<MaskedField> MaskedField::OneOf(std::string_view name,
                                              std::span<const std::string> members) const {
  if (mask_ != nullptr && !mask_->empty()) {
    bool named = false;
    for (const std::string& m : members) named = named || mask_->Check(m);
    if (!named) return std::nullopt;
  }
  MaskedField child(nullptr);
  child.parent_ = this;
  child.name_ = std::string(name);
  return child;
}

MaskedField MaskedField::Index(int64_t index) const {
  MaskedField copy = *this;
  copy.mask_ = nullptr;
  copy.index_ = index;
  return copy;
}

MaskedField MaskedField::Key(std::string key) const {
  MaskedField copy = *this;
  copy.mask_ = nullptr;
  copy.key_ = std::move(key);
  return copy;
}

std::string MaskedField::String() const {
  std::string out;
  Write(&out);
  return out;
}

void MaskedField::Write(std::string* out) const {
  if (!name_) return;
  if (parent_ != nullptr && parent_->name_) {
    parent_->Write(out);
    out->push_back('.');
  }
  out->append(*name_);
  if (index_) {
    out->append("[").append(std::to_string(*index_)).append("]");
  } else if (!key_.empty()) {
    out->append("[").append(key_).append("]");
  }
}

}  // namespace tq::lib::validate
