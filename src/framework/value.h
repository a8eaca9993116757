// What runners return and the pipeline prints: any value, plus the two holders the pipeline
// looks into (an awaited operation's result and a page of a list).
#pragma once

#include <any>
#include <memory>
#include <string>
#include <vector>

namespace tq::framework {

// A runner's result; an empty value means "nothing to print".
using Value = std::any;

// The record printed for an operation when it has no response (or under --async).
struct OperationMetadata {
  std::string id;
  std::string description;
  std::string created_at;
  std::string created_by;
  Value metadata;  // the operation's typed metadata
};

// The result of a command that awaited an operation.
struct OperationResult {
  std::shared_ptr<const OperationMetadata> metadata;
  Value response;  // empty when the operation has no response
};

// A page of a list: the items are printed, then the next-page token. Runners return it as
// std::shared_ptr<const IteratorResultLike>.
class IteratorResultLike {
 public:
  virtual ~IteratorResultLike() = default;
  virtual std::vector<Value> GetItems() const = 0;
  virtual std::string GetNextPageToken() const = 0;
  virtual bool HasNextPage() const { return !GetNextPageToken().empty(); }
  virtual size_t ItemsLen() const { return GetItems().size(); }
  // What the pipeline prints for the page: the items as one list value.
  virtual Value PrintedItems() const { return GetItems(); }
};

}  // namespace tq::framework
