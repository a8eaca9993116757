#include "commands/generated/suggester.h"

#include "commands/generated/runner.h"
#include "schema/pool.h"
#include "sdk/call.h"

namespace tq::commands::generated {

namespace pb = google::protobuf;

lib::errors::Result<std::vector<SuggestItem>> SuggestIds(const CommandSet& set, int group_index,
                                                         const sdk::Connector* sdk,
                                                         const sdk::Context& ctx,
                                                         const std::string& folder_id) {
  std::vector<SuggestItem> out;
  if (sdk == nullptr) return out;
  const cmdspec::Group& group = set.spec().group(group_index);
  const cmdspec::Suggester& spec = group.suggester();
  const pb::ServiceDescriptor* service = schema::Pool()->FindServiceByName(group.service());
  const pb::MethodDescriptor* list =
      service ? service->FindMethodByName(spec.list_rpc().empty() ? "List" : spec.list_rpc())
              : nullptr;
  const pb::FieldDescriptor* items = list ? ListItems(list) : nullptr;
  if (items == nullptr) return lib::errors::New("suggester " + spec.key() + ": no list method");
  const bool folder_scoped = spec.scope() == "folder";

  std::unique_ptr<pb::Message> request = schema::NewMessage(list->input_type()->full_name());
  const pb::Reflection* rr = request->GetReflection();
  if (folder_scoped) {
    if (const pb::FieldDescriptor* f = list->input_type()->FindFieldByName("folder_id")) {
      rr->SetString(request.get(), f, folder_id);
    }
  }
  if (const pb::FieldDescriptor* f = list->input_type()->FindFieldByName("page_size")) {
    if (f->cpp_type() == pb::FieldDescriptor::CPPTYPE_INT64) {
      rr->SetInt64(request.get(), f, 200);
    } else {
      rr->SetInt32(request.get(), f, 200);
    }
  }
  std::unique_ptr<pb::Message> response = schema::NewMessage(list->output_type()->full_name());
  lib::errors::Error err;
  auto conn = sdk->GetConnection(ctx, list->full_name());
  if (!conn.ok()) {
    err = conn.error();
  } else {
    err = (*conn)->Unary(ctx, sdk::MethodPath(list->full_name()), *request, response.get());
  }
  if (err) {
    if (!folder_scoped || !folder_id.empty()) return err;
    out.push_back({"", kFolderHintDisplay, kFolderHintDescription, true});
    return out;
  }

  const pb::Reflection* refl = response->GetReflection();
  const int n = std::min(refl->FieldSize(*response, items), 200);
  for (int i = 0; i < n; ++i) {
    const pb::Message& item = refl->GetRepeatedMessage(*response, items, i);
    const pb::Descriptor* d = item.GetDescriptor();
    const pb::Reflection* ir = item.GetReflection();
    auto text = [&](const char* name) -> std::string {
      const pb::FieldDescriptor* f = d->FindFieldByName(name);
      return f != nullptr && f->cpp_type() == pb::FieldDescriptor::CPPTYPE_STRING &&
                     !f->is_repeated()
                 ? ir->GetString(item, f)
                 : std::string();
    };
    std::string status;
    if (const pb::FieldDescriptor* f = d->FindFieldByName("status");
        f != nullptr && f->enum_type() != nullptr && !f->is_repeated()) {
      status = schema::EnumName(f->enum_type(), ir->GetEnumValue(item, f));
    }
    SuggestItem s;
    s.insert = s.display = text("id");
    const std::string name = text("name");
    if (spec.description() == "name") {
      s.description = name;
    } else if (spec.description() == "status") {
      s.description = status;
    } else if (name.empty()) {
      s.description = status;
    } else {
      s.description = status.empty() ? name : name + "  " + status;
    }
    out.push_back(std::move(s));
  }
  return out;
}

std::vector<SuggesterRef> AllSuggesters() {
  std::vector<SuggesterRef> out;
  for (const EmbeddedSet& e : EmbeddedSets()) {
    const size_t cut = e.name.rfind('_');
    if (cut == std::string_view::npos) continue;
    const CommandSet* set = FindSet(e.name.substr(0, cut), e.name.substr(cut + 1));
    if (set == nullptr) continue;
    for (int g = 0; g < set->spec().group_size(); ++g) {
      const cmdspec::Group& group = set->spec().group(g);
      if (group.has_suggester() && !group.suggester().key().empty()) {
        out.push_back({group.suggester().key(), set, g});
      }
    }
  }
  return out;
}

}  // namespace tq::commands::generated
