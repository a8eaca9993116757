// What list and operation runners return: a page of items with the next
// page token, and an operation's view (id, description, creation, creator,
// typed metadata) with its response.
#pragma once

#include <google/protobuf/message.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lib/errors/result.h"
#include "lib/gofmt/time_format.h"
#include "view/view.h"

namespace tq::view {

struct PageResult {
  std::vector<std::unique_ptr<google::protobuf::Message>> items;  // in the order received
  std::string next_page_token;                                    // "" on the last page

  bool HasNextPage() const { return !next_page_token.empty(); }
  size_t ItemsLen() const { return items.size(); }
};

// What follows an encoded page: "\nNext page token: <token>" with no final
// newline; "" when the token is empty.
std::string NextPageTokenLine(std::string_view token);

struct OperationMetadata {
  std::string id;
  std::string description;
  lib::gofmt::WallTime created_at;  // the epoch when the operation has no creation time
  std::string created_by;
  std::unique_ptr<google::protobuf::Message> metadata;  // null: the operation carried none
  std::string metadata_variant;                         // view variant of `metadata`
};

// The view of an operation: `operation` is a tarvon.rozuz.operation.Operation
// of tq::schema::Pool(); `metadata` its unpacked typed metadata (or null).
OperationMetadata NewOperationMetadata(const google::protobuf::Message& operation,
                                       std::unique_ptr<google::protobuf::Message> metadata);

// {"id":…,"description":…,"created_at":"<RFC 3339 with nanoseconds>","created_by":…,
//  "metadata":<mirror JSON of the metadata, or null>}: every key always written.
lib::errors::Result<std::string> OperationMetadataJson(const OperationMetadata& m,
                                                       const Views& views);

struct OperationResult {
  OperationMetadata metadata;
  // The response (google.protobuf.Empty for methods that return nothing); null
  // when the operation carried none, as under --async: the view is printed in
  // its place.
  std::unique_ptr<google::protobuf::Message> response;

  bool PrintsMetadataAsResponse() const { return response == nullptr; }
};

}  // namespace tq::view
