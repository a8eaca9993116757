// The elements of composite PROPERTY=VALUE flags and the collectors that keep them: a list
// collector keeps one element per occurrence in command-line order, a holder the last one.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "flags/keyvalue/flag_set.h"
#include "reqbuild/legacyflags/key_value_flag_set.h"

namespace tq::commands::compute::create {

// One occurrence's properties. An element records itself which of its properties were given,
// so that it never depends on how long the flag binding keeps the property set alive.
class PropertyElement {
 public:
  virtual ~PropertyElement() = default;
  bool Changed(std::string_view name) const { return changed_.count(std::string(name)) > 0; }

 protected:
  // Registers on `fs` what `bind` registers, each property marking itself given here when the
  // user sets it.
  void BindTracked(flags::keyvalue::FlagSet& fs,
                   const std::function<void(flags::keyvalue::FlagSet&)>& bind);

 private:
  std::shared_ptr<std::set<std::string>> changed_set_ = std::make_shared<std::set<std::string>>();
  const std::set<std::string>& changed_ = *changed_set_;
};

// Every occurrence, in order.
template <typename Elem>
class ListCollector final : public reqbuild::legacyflags::KeyValueCallback {
 public:
  void BindFlags(flags::keyvalue::FlagSet& fs) override {
    elem_ = std::make_shared<Elem>();
    elem_->BindFlags(fs);
  }
  void FlagsParsed() override { items_.push_back(elem_); }
  const std::vector<std::shared_ptr<Elem>>& items() const { return items_; }

 private:
  std::shared_ptr<Elem> elem_;
  std::vector<std::shared_ptr<Elem>> items_;
};

// The last occurrence; `coi` is handed to every fresh element before it binds its properties.
template <typename Elem>
class Holder final : public reqbuild::legacyflags::KeyValueCallback {
 public:
  void BindFlags(flags::keyvalue::FlagSet& fs) override {
    elem_ = std::make_shared<Elem>();
    elem_->coi = coi;
    elem_->BindFlags(fs);
  }
  void FlagsParsed() override { parsed_ = elem_; }
  // Absent until the flag is given.
  const std::shared_ptr<Elem>& parsed() const { return parsed_; }

  bool coi = false;

 private:
  std::shared_ptr<Elem> elem_;
  std::shared_ptr<Elem> parsed_;
};

}  // namespace tq::commands::compute::create
