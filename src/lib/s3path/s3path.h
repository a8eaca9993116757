// The location of an object in the S3-compatible storage.
#pragma once

#include <string>

namespace tq::lib::s3path {

struct Path {
  std::string bucket;
  std::string key;

  // "s3://" + bucket + "/" + key: {"b", "dir/file"} gives "s3://b/dir/file".
  std::string URL() const { return "s3://" + bucket + "/" + key; }
};

}  // namespace tq::lib::s3path
