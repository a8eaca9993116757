// The tree of field names that an update mask makes: validation of an update
// request looks only at the fields that its mask names.
#pragma once

#include <google/protobuf/message.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tq::lib::validate {

// A name that ends a path maps to an empty Mask. An absent mask (nullptr) and
// an empty one both restrict nothing.
class Mask {
 public:
  bool empty() const { return children_.empty(); }

  // True when the name is in the mask.
  bool Check(std::string_view name) const { return children_.find(name) != children_.end(); }

  // The sub-mask of the name, or nullptr when the name is absent.
  const Mask* Field(std::string_view name) const;

  // Adds one dotted path, name by name; shared prefixes share nodes.
  void Insert(std::string_view path);

 private:
  std::map<std::string, std::unique_ptr<Mask>, std::less<>> children_;
};

// The mask of the paths. Never fails; an empty path adds the empty name.
std::unique_ptr<Mask> ParsePaths(const std::vector<std::string>& paths);

// The mask of a request's `update_mask` (a google.protobuf.FieldMask field of
// that name), or nullptr when the request has no such field, or it is unset or
// holds no paths.
std::unique_ptr<Mask> GetMask(const google::protobuf::Message& request);

}  // namespace tq::lib::validate
