// Typed (LITE) messages as results that the encoders print: each goes over to a message of the
// schema's pool, printed by its schema fields.
#pragma once

#include <google/protobuf/message_lite.h>

#include <string_view>
#include <vector>

#include "framework/value.h"
#include "output/result.h"

namespace tq::commands::kit {

// One message; stops the process for a type the schema does not know.
output::Result MessageResult(const google::protobuf::MessageLite& message);

// A list of messages of the type `type_name` (the list knows its type even when empty).
output::Result MessageListResult(std::string_view type_name,
                                 const std::vector<const google::protobuf::MessageLite*>& items);

template <class T>
output::Result MessageListResult(const std::vector<T>& items) {
  std::vector<const google::protobuf::MessageLite*> ptrs;
  ptrs.reserve(items.size());
  for (const T& item : items) ptrs.push_back(&item);
  return MessageListResult(T().GetTypeName(), ptrs);
}

// The results of a verb over several resources: none → nothing, one → that result, more → one
// list of their messages, typed as the first. Empty results are left out.
framework::Value CollectResults(const std::vector<framework::Value>& results);

}  // namespace tq::commands::kit
