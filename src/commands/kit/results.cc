#include "commands/kit/results.h"

#include "lib/errors/panic.h"
#include "schema/pool.h"

namespace tq::commands::kit {

namespace pb = google::protobuf;

namespace {

output::MessagePtr Dynamic(const pb::MessageLite& message) {
  std::shared_ptr<pb::Message> dynamic = schema::ToDynamic(message);
  if (!dynamic) lib::errors::Panicf("no schema type for %s", message.GetTypeName());
  return dynamic;
}

}  // namespace

output::Result MessageResult(const pb::MessageLite& message) {
  return output::Result::Message(Dynamic(message));
}

output::Result MessageListResult(std::string_view type_name,
                                 const std::vector<const pb::MessageLite*>& items) {
  const pb::Descriptor* type = schema::Pool()->FindMessageTypeByName(std::string(type_name));
  if (type == nullptr) lib::errors::Panicf("no schema type for %s", type_name);
  std::vector<output::MessagePtr> messages;
  messages.reserve(items.size());
  for (const pb::MessageLite* item : items) messages.push_back(Dynamic(*item));
  return output::Result::MessageList(type, std::move(messages));
}

framework::Value CollectResults(const std::vector<framework::Value>& results) {
  std::vector<const output::Result*> present;
  for (const framework::Value& v : results) {
    if (!v.has_value()) continue;
    const auto* r = std::any_cast<output::Result>(&v);
    if (r != nullptr && r->empty()) continue;
    if (r == nullptr) lib::errors::Panic("a verb's result is not an output result");
    present.push_back(r);
  }
  if (present.empty()) return {};
  if (present.size() == 1) return *present.front();
  std::vector<output::MessagePtr> messages;
  const pb::Descriptor* type = nullptr;
  for (const output::Result* r : present) {
    for (const output::MessagePtr& m : r->messages()) {
      if (type == nullptr && m) type = m->GetDescriptor();
      messages.push_back(m);
    }
  }
  return output::Result::MessageList(type, std::move(messages));
}

}  // namespace tq::commands::kit
