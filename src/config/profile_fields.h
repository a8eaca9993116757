// Every field of a profile in one table: where it sits in the in-memory profile (V2Profile) and
// in the older stored record (PublicConfig), its key in each file, and the property name by
// which `config get` and `config set` reach it. The file readers and writers, the property
// setter, the stored-file updater, the conversion of the older record and the filling of empty
// fields all read this table.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "config/public_profiles.h"
#include "config/v2_spec.h"
#include "lib/yaml/decoder.h"
#include "lib/yaml/node.h"

namespace tq::config {

struct ProfileField {
  enum class Kind {
    kText,
    kFlag,
    kInt,
    kKey,         // an authorized key
    kList,        // an optional list of texts
    kBoundaries,  // resource_boundaries
    kS3,          // the s3 record (see S3Fields)
    kExtensions,  // extensions
    kEndpoints,   // merged_prefix_endpoints
  };
  // Setting one field of a group clears every field of the group first.
  enum class Group { kNone, kCredential, kFolder };

  Kind kind;
  const char* key = nullptr;         // key in the profile file; null: not written there
  const char* property = nullptr;    // property name; null: none
  const char* public_key = nullptr;  // key in the older file; null: not stored there
  int public_rank = 0;               // position among the older file's keys
  Group group = Group::kNone;
  bool always = false;                 // written to the profile file even when empty
  const char* public_type = "string";  // type named by the older file's messages (texts)

  // The field in V2Profile, by kind (kBoundaries, kS3, kExtensions and kEndpoints name their
  // one field themselves).
  std::string V2Profile::*text = nullptr;
  bool V2Profile::*flag = nullptr;
  int64_t V2Profile::*number = nullptr;
  std::optional<AuthorizedKey> V2Profile::*account_key = nullptr;
  std::optional<std::vector<std::string>> V2Profile::*list = nullptr;

  // The field in PublicConfig when public_key is set (kS3: the s3 record).
  std::string PublicConfig::*public_text = nullptr;
  bool PublicConfig::*public_flag = nullptr;
  std::optional<AuthorizedKey> PublicConfig::*public_account_key = nullptr;
};

// Every field of V2Profile but the inherited boundary layers, in the profile file's key order.
std::span<const ProfileField> ProfileFields();

// The fields stored in the older file, in that file's key order.
const std::vector<const ProfileField*>& PublicProfileFields();

// The field that the property `name` names ("s3.<key>" names the s3 record); null for none.
const ProfileField* FieldOfProperty(std::string_view name);

// Whether the field holds its zero value (empty text, false, 0, absent key or list, empty s3
// record or map).
bool FieldIsEmpty(const ProfileField& field, const V2Profile& profile);
// Sets the field to its zero value.
void ClearField(const ProfileField& field, V2Profile& profile);
// Copies the field from `source` into `target`.
void CopyField(const ProfileField& field, const V2Profile& source, V2Profile& target);
// Whether the field differs between the two profiles.
bool FieldDiffers(const ProfileField& field, const V2Profile& a, const V2Profile& b);
// Copies between the profile and the older stored record (public_key must be set).
void FieldFromPublic(const ProfileField& field, const PublicConfig& stored, V2Profile& profile);
void FieldToPublic(const ProfileField& field, const V2Profile& profile, PublicConfig& stored);

// One key of the s3 record: its key in both files; the property is "s3." + key.
struct S3Field {
  const char* key;
  std::string PublicS3Config::*text = nullptr;
  int64_t PublicS3Config::*number = nullptr;
  int64_t unset_value = 0;  // what unsetting the property leaves (numbers)
};
std::span<const S3Field> S3Fields();

// The s3 record read as the record type `type`, and written with empty keys left out.
void DecodeS3(lib::yaml::Decoder& d, const lib::yaml::DocNode& node, std::string_view type,
              PublicS3Config& s3);
lib::yaml::Node EncodeS3(const PublicS3Config& s3);

}  // namespace tq::config
