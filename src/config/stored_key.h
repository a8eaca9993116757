// The authorized key of a service or user account as a profile stores it: the mapping of the
// key's JSON form (schema field names, algorithm by name, creation time as RFC 3339 text).
#pragma once

#include <string>
#include <string_view>

#include "lib/errors/result.h"
#include "lib/yaml/document.h"
#include "lib/yaml/node.h"

namespace tq::config {

struct AuthorizedKey {
  std::string id;
  // At most one of the two subjects is set.
  std::string user_account_id;
  std::string service_account_id;
  std::string created_at;  // RFC 3339, as written; empty when none
  std::string description;
  int key_algorithm = 0;  // 0 ALGORITHM_UNSPECIFIED, 1 RSA_2048, 2 RSA_4096
  std::string public_key;
  std::string private_key;

  friend bool operator==(const AuthorizedKey&, const AuthorizedKey&) = default;
};

// Reads a key from a YAML mapping. Members may use the schema's names or their lower-camel
// forms; the algorithm is a name or a number. Fails like the key's JSON reader: an unknown
// member, both subjects, a value of the wrong kind.
lib::errors::Result<AuthorizedKey> KeyFromYAML(const lib::yaml::DocNode& node);

// The mapping of the key's JSON form: members in field order, defaults left out.
lib::yaml::Node KeyToYAML(const AuthorizedKey& key);

// Parses an authorized-key JSON file; fails with "key unmarshal fail: %w".
lib::errors::Result<AuthorizedKey> ReadKeyFromJSONBytes(std::string_view data);

}  // namespace tq::config
