// Profile properties by name: reading, setting and unsetting them with the rules that keep a
// profile to one credential and one way of naming the folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "config/stored_key.h"
#include "config/v2_spec.h"
#include "lib/errors/result.h"
#include "lib/fs/file_system.h"

namespace tq::config {

struct PropertyValue {
  bool is_key = false;               // "service-account-key" or "user-account-key"
  std::string text;                  // the value of any other property
  std::optional<AuthorizedKey> key;  // the key property's record (possibly none)
};

// The value of a property; "unknown config field '%s'" for a name outside the table.
lib::errors::Result<PropertyValue> GetProperty(const V2Profile& profile, std::string_view name);

// Sets a property from its text; an empty value unsets it. Setting a credential first clears
// every credential, and setting folder-id or folder-name clears both. The two key properties
// take the path of an authorized-key JSON file. On failure the profile may be partly changed
// (the clearing happens first): do not save it.
lib::errors::Error SetProperty(lib::fs::FileSystem& fs, V2Profile& profile, std::string_view name,
                               std::string_view value);

}  // namespace tq::config
