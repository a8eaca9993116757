// The verb shapes that every older-style resource family repeats: get of several resources, delete
// of several, and a list read through a paging iterator up to --limit.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "cli/flag_set.h"
#include "commands/kit/results.h"
#include "commands/kit/run_services.h"
#include "framework/value.h"
#include "lib/errors/result.h"

namespace tq::commands::kit {

inline constexpr int64_t kDefaultListLimit = 1000;
inline constexpr char kLimitHelp[] = "The maximum number of items to list. Default is 1000 items";
inline constexpr char kAsyncHelp[] =
    "Display information about the operation in progress, without waiting for the operation to "
    "complete.";

// --limit: 64-bit, default 1000, the help above.
void BindLimitFlag(cli::FlagSet& fs, int64_t* limit);

// get: `get` per ID in order; the first failure ends it. One ID → that message; more → the list
// in the order of the IDs.
template <class T>
lib::errors::Result<framework::Value> GetMany(
    const std::vector<std::string>& ids,
    const std::function<lib::errors::Result<T>(const std::string& id)>& get) {
  std::vector<T> items;
  for (const std::string& id : ids) {
    auto item = get(id);
    if (!item.ok()) return item.error();
    items.push_back(std::move(*item));
  }
  if (items.size() == 1) return framework::Value(MessageResult(items.front()));
  return framework::Value(MessageListResult(items));
}

// delete: `remove` per ID in order (it sends the call and waits or not, returning the printable
// result, possibly empty); when more than one positional argument was given, "'<arg>' is
// deleting\n" goes to the error stream before each, with the argument as typed. The first failure
// ends it; what was deleted stays deleted. The non-empty results are collected (CollectResults).
lib::errors::Result<framework::Value> DeleteMany(
    Run& run, const std::vector<std::string>& args, const std::vector<std::string>& ids,
    const std::function<lib::errors::Result<framework::Value>(const std::string& id)>& remove);

// list: `limit` items of a paging iterator (sdk/iterator.h: 0 reads everything, a negative
// limit nothing). A failing page returns its error; the items read before it are not printed.
template <class Iterator>
lib::errors::Result<framework::Value> TakeList(Iterator& it, int64_t limit) {
  auto [items, err] = it.Take(limit);
  if (err) return err;
  return framework::Value(MessageListResult(items));
}

}  // namespace tq::commands::kit
