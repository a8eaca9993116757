// The forms under which a request's fields can be named in an update mask
// source (flag-style name paths, protobuf paths, and under oneof groups the
// forms with "-" turned into "_"), mapped to protobuf field paths.
#pragma once

#include <google/protobuf/message.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "view/view.h"

namespace tq::reqbuild::updatemask {

// "network-interface.ip-address" -> "network_interface.ip_address".
std::string NormalizeFieldMaskPath(std::string_view path);

class PathMap {
 public:
  // Walks `view` over the current values of `request`: set nested messages and
  // the set member of each oneof add their fields; fields marked
  // no_update_mask are left out.
  static PathMap Build(const google::protobuf::Message& request, const view::MessageView& view,
                       const view::Views& views);

  // The protobuf path that `key` names, or "" when none. A key that is not
  // held as written is looked up in its normalised form, so that mixed forms
  // ("disk-spec.size_gb") still find their field.
  std::string Lookup(std::string_view key) const;

  const std::map<std::string, std::string>& entries() const { return entries_; }

 private:
  std::map<std::string, std::string> entries_;
  std::map<std::string, std::string> normalized_;
};

// The schema names of the top-level fields marked no_update_mask, in view order.
std::vector<std::string> ExcludedFields(const view::MessageView& view);

}  // namespace tq::reqbuild::updatemask
