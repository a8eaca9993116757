// The authorized-key record (iamkey.proto) in its JSON form, as the key file
// and the configuration profiles hold it.
#pragma once

#include <string>
#include <string_view>

#include "iamkey.pb.h"
#include "lib/errors/result.h"
#include "lib/fs/file_system.h"
#include "lib/yaml/node.h"
#include "tarvon/rozuz/iam/v1/key_service.pb.h"

namespace tq::sdk::credentials {

using Key = tarvon::rozuz::sdk::v2::Key;

// The key issued by the key service, with its private key. A null response
// is a programmer's error ("nil key").
Key NewKey(const tarvon::rozuz::iam::v1::CreateKeyResponse* response);

// The protobuf JSON mapping with the schema's field names, defaults left out,
// members in field order; compact.
lib::errors::Result<std::string> MarshalKeyJSON(const Key& key);
// Reads the protobuf JSON mapping: schema or lower-camel names, the algorithm
// by name or number; unknown members and both subject members are errors.
lib::errors::Result<Key> UnmarshalKeyJSON(std::string_view json);

// The JSON form as a YAML mapping (same keys, values and order), and back.
lib::errors::Result<lib::yaml::Node> MarshalKeyYAML(const Key& key);
lib::errors::Result<Key> UnmarshalKeyYAML(std::string_view yaml);

// UnmarshalKeyJSON, failing with "key unmarshal fail: %w".
lib::errors::Result<Key> ReadFromJSONBytes(std::string_view data);

// Writes the JSON form indented by three blanks (no final line feed) to a new
// 0600 file that replaces `path` atomically. Errors: "key marshal fail: %w",
// "file '%s' write fail: %w".
lib::errors::Error WriteToJSONFile(lib::fs::FileSystem& fs, const std::string& path,
                                   const Key& key);

}  // namespace tq::sdk::credentials
