// Checks of the paths of an update mask against the request's schema: each
// path must lead through fields that exist, and fields of the well-known
// wrapper and time types are changed as a whole, never by their inner parts.
// The tree of allowed paths is built once per request type (the factory).
#pragma once

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message_lite.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "lib/errors/result.h"

namespace tq::lib::validate {

struct UpdateMaskOptions {
  // Message types (full names) treated as one field.
  std::vector<std::string> as_one = {
      "google.protobuf.StringValue", "google.protobuf.BytesValue",  "google.protobuf.BoolValue",
      "google.protobuf.Int32Value",  "google.protobuf.Int64Value",  "google.protobuf.UInt32Value",
      "google.protobuf.UInt64Value", "google.protobuf.DoubleValue", "google.protobuf.FloatValue",
      "google.protobuf.Timestamp",   "google.protobuf.Duration",    "google.type.TimeOfDay"};
  bool v2_one_of_handling = false;
  // Top-level fields that a mask may never name.
  std::vector<std::string> excluded_fields;
};

using UpdateMaskOption = std::function<void(UpdateMaskOptions*)>;

// Appends names to the excluded top-level fields.
UpdateMaskOption WithExcludedFields(std::vector<std::string> names);

// "'<path>': there is no field '<segment>'[ in '<prefix>']".
struct PathNotExistViolation {
  std::string field_path;
  std::string valid_prefix;
  std::string invalid_segment;
  std::string String() const;
};

// "'<path>': field can not be updated separate from '<parent>'".
struct PathCannotBeUpdatedSeparatelyFromParent {
  std::string field_path;
  std::string parent_path;
  std::string String() const;
};

using FieldPathViolation =
    std::variant<PathNotExistViolation, PathCannotBeUpdatedSeparatelyFromParent>;
std::string ViolationString(const FieldPathViolation& violation);

// "Invalid update_mask: invalid path <v1>; invalid path <v2>"; answers
// status InvalidArgument with that text.
class InvalidUpdateMaskError final : public errors::Node {
 public:
  explicit InvalidUpdateMaskError(std::vector<FieldPathViolation> violations);
  const std::vector<FieldPathViolation>& violations() const { return violations_; }
  std::optional<errors::StatusInfo> GrpcStatus() const override;

 private:
  std::vector<FieldPathViolation> violations_;
};

class UpdateMaskCheckerFactory {
 public:
  // The factory of a request type (of any pool). Fails when the type has no
  // field 1 or field 1 is neither "id" nor "*_id" and not excluded.
  static errors::Result<std::shared_ptr<const UpdateMaskCheckerFactory>> New(
      const google::protobuf::Descriptor* request,
      const std::vector<UpdateMaskOption>& options = {});
  // The same with the one-of handling of the newer commands switched on.
  static errors::Result<std::shared_ptr<const UpdateMaskCheckerFactory>> NewV2(
      const google::protobuf::Descriptor* request,
      const std::vector<UpdateMaskOption>& options = {});

  // None when every path is valid, else an InvalidUpdateMaskError naming each
  // bad path in order.
  errors::Error ValidatePaths(const std::vector<std::string>& paths) const;

  const std::vector<std::string>& should_be_modified_as_a_whole() const { return as_whole_; }
  bool v2_one_of_handling() const { return v2_one_of_handling_; }

  struct Tree;  // field name -> sub-tree; a leaf has none

  UpdateMaskCheckerFactory(const google::protobuf::Descriptor* request, std::unique_ptr<Tree> tree,
                           std::vector<std::string> as_whole, bool v2);
  ~UpdateMaskCheckerFactory();

 private:
  std::optional<FieldPathViolation> Check(const std::string& path) const;

  const google::protobuf::Descriptor* request_;
  std::unique_ptr<Tree> allowed_paths_;
  std::vector<std::string> as_whole_;
  bool v2_one_of_handling_;
};

// NewUpdateMaskCheckerFactory / ...V2 of a typed request, through its type in
// the schema's pool; a type the pool does not know is an error.
errors::Result<std::shared_ptr<const UpdateMaskCheckerFactory>> NewUpdateMaskCheckerFactory(
    const google::protobuf::MessageLite& request,
    const std::vector<UpdateMaskOption>& options = {});
errors::Result<std::shared_ptr<const UpdateMaskCheckerFactory>> NewUpdateMaskCheckerFactoryV2(
    const google::protobuf::MessageLite& request,
    const std::vector<UpdateMaskOption>& options = {});

}  // namespace tq::lib::validate
