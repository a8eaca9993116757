#include "agent/read_contract.h"

#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/util/json_util.h>

#include <algorithm>
#include <charconv>
#include <map>
#include <mutex>
#include <set>

#include "agent/documents.h"
#include "agent/errors.h"
#include "agent/schema.h"
#include "commands/generated/call.h"
#include "lib/errors/errors.h"
#include "output/proto_json.h"
#include "schema/pool.h"

namespace tq::agent {
namespace {

namespace pb = google::protobuf;
using lib::errors::Error;
using lib::errors::Errorf;
using nlohmann::json;

bool SingularKind(const pb::FieldDescriptor* f, pb::FieldDescriptor::Type type) {
  return f != nullptr && !f->is_repeated() && !f->is_map() && f->type() == type;
}

bool SingularInt(const pb::FieldDescriptor* f) {
  return SingularKind(f, pb::FieldDescriptor::TYPE_INT64) ||
         SingularKind(f, pb::FieldDescriptor::TYPE_INT32);
}

bool SupportsCompactInput(const pb::MethodDescriptor* method) {
  if (method == nullptr || method->client_streaming() || method->server_streaming()) return false;
  const pb::Descriptor* in = method->input_type();
  return in->FindFieldByName("args") == nullptr && in->FindFieldByName("flags") == nullptr &&
         in->FindFieldByName("stdin") == nullptr;
}

const pb::FieldDescriptor* PageItems(const pb::MethodDescriptor* method) {
  const pb::Descriptor* in = method->input_type();
  const pb::Descriptor* out = method->output_type();
  if (!SingularInt(in->FindFieldByName("page_size"))) return nullptr;
  if (!SingularKind(in->FindFieldByName("page_token"), pb::FieldDescriptor::TYPE_STRING)) {
    return nullptr;
  }
  if (!SingularKind(out->FindFieldByName("next_page_token"), pb::FieldDescriptor::TYPE_STRING)) {
    return nullptr;
  }
  const pb::FieldDescriptor* items = nullptr;
  for (int i = 0; i < out->field_count(); ++i) {
    const pb::FieldDescriptor* f = out->field(i);
    if (!f->is_repeated() || f->is_map() || f->message_type() == nullptr) continue;
    if (items != nullptr) return nullptr;
    items = f;
  }
  return items;
}

// A JSON integer 1..1000.
bool ValidPageSize(const JsonValue& v) {
  if (v.kind != JsonValue::Kind::kNumber || v.raw.find_first_of(".eE") != std::string::npos) {
    return false;
  }
  int64_t n = 0;
  auto [end, ec] = std::from_chars(v.raw.data(), v.raw.data() + v.raw.size(), n);
  return ec == std::errc() && end == v.raw.data() + v.raw.size() && n >= 1 && n <= 1000;
}

bool DecodeProtoJson(const std::string& text, pb::Message* message) {
  pb::util::JsonParseOptions options;
  options.ignore_unknown_fields = false;
  return pb::util::JsonStringToMessage(text, message, options).ok();
}

Error InvalidReadMessage(const pb::Descriptor* type,
                         const std::vector<const std::pair<std::string, JsonValue>*>& members) {
  std::set<const pb::OneofDescriptor*> groups;
  for (const auto* m : members) {
    std::string path = "/input/" + PointerToken(m->first);
    const pb::FieldDescriptor* f = type->FindFieldByName(m->first);
    if (const pb::OneofDescriptor* group = f->containing_oneof()) {
      if (!groups.insert(group).second) {
        return NewProtocolError("INVALID_REQUEST", path,
                                "only one member of this group may be set");
      }
    }
    std::unique_ptr<pb::Message> fresh(schema::Factory()->GetPrototype(type)->New());
    if (!DecodeProtoJson("{" + QuoteJson(m->first) + ":" + m->second.raw + "}", fresh.get())) {
      return NewProtocolError("INVALID_REQUEST", path, "invalid ProtoJSON value");
    }
  }
  return NewProtocolError("INVALID_REQUEST", "/input", "invalid protobuf request");
}

// Fills `message` from the compact input object.
Error DecodeInput(const ReadContract& contract, const std::string& input, pb::Message* message) {
  if (!TrimJsonSpace(input).starts_with("{")) {
    return NewProtocolError("INVALID_REQUEST", "/input", "expected an object");
  }
  JsonParse doc = ParseJson(input);
  if (!doc.value) {
    return DecodeError("/input", ReadFault{ReadFault::Kind::kSyntax, doc.error.pointer});
  }
  const pb::Descriptor* type = contract.method->input_type();
  std::vector<const std::pair<std::string, JsonValue>*> members;
  for (const auto& m : doc.value->members) members.push_back(&m);
  std::sort(members.begin(), members.end(),
            [](const auto* a, const auto* b) { return a->first < b->first; });
  for (const auto* m : members) {
    std::string path = "/input/" + PointerToken(m->first);
    const pb::FieldDescriptor* f = type->FindFieldByName(m->first);
    if (f == nullptr) return NewProtocolError("UNKNOWN_FIELD", path, "unknown field");
    const JsonValue& v = m->second;
    if (v.is_null()) return NewProtocolError("INVALID_REQUEST", path, "expected a non-null value");
    if (contract.list() && m->first == "page_size" && !ValidPageSize(v)) {
      return NewProtocolError("INVALID_REQUEST", path, "page_size must be between 1 and 1000");
    }
    if (SingularKind(f, pb::FieldDescriptor::TYPE_ENUM) && !v.is_string()) {
      return NewProtocolError("INVALID_REQUEST", path, "expected an enum name listed by describe");
    }
  }
  if (!DecodeProtoJson(input, message)) return InvalidReadMessage(type, members);
  return {};
}

// Message types that hold the marked scope fields only; Propagate fills what
// a type has, so a field that is not marked must not exist.
const pb::Descriptor* ScopeType(unsigned mask) {
  static const pb::DescriptorPool* pool = [] {
    auto* p = new pb::DescriptorPool();
    pb::FileDescriptorProto file;
    file.set_name("tq/agent/scope.proto");
    file.set_package("tq.agent.scope");
    file.set_syntax("proto3");
    static constexpr const char* kNames[] = {"folder_id", "rozuz_id", "organization_id"};
    for (unsigned m = 1; m < 8; ++m) {
      pb::DescriptorProto* message = file.add_message_type();
      message->set_name("Scope" + std::to_string(m));
      for (int i = 0; i < 3; ++i) {
        if ((m & (1u << i)) == 0) continue;
        pb::FieldDescriptorProto* field = message->add_field();
        field->set_name(kNames[i]);
        field->set_number(i + 1);
        field->set_type(pb::FieldDescriptorProto::TYPE_STRING);
        field->set_label(pb::FieldDescriptorProto::LABEL_OPTIONAL);
      }
    }
    p->BuildFile(file);
    return p;
  }();
  return pool->FindMessageTypeByName("tq.agent.scope.Scope" + std::to_string(mask));
}

bool EqualFoldAscii(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// Whether `name` is the full name of any descriptor of the registry; a name that is found but
// is no method leaves the command without a contract instead of failing it.
bool NamesDescriptor(const std::string& name) {
  const pb::DescriptorPool* pool = schema::Pool();
  return pool->FindServiceByName(name) != nullptr || pool->FindMessageTypeByName(name) != nullptr ||
         pool->FindEnumTypeByName(name) != nullptr || pool->FindEnumValueByName(name) != nullptr ||
         pool->FindFieldByName(name) != nullptr || pool->FindExtensionByName(name) != nullptr ||
         pool->FindOneofByName(name) != nullptr;
}

std::once_flag index_once;
std::map<std::string, const pb::MethodDescriptor*>* rpc_index = nullptr;

}  // namespace

const pb::MethodDescriptor* MethodOfRequest(const pb::Descriptor* request_type) {
  std::call_once(index_once, [] {
    auto* index = new std::map<std::string, const pb::MethodDescriptor*>();
    for (const std::string& name : schema::AllFileNames()) {
      const pb::FileDescriptor* file = schema::Pool()->FindFileByName(name);
      if (file == nullptr) continue;
      for (int s = 0; s < file->service_count(); ++s) {
        const pb::ServiceDescriptor* service = file->service(s);
        for (int m = 0; m < service->method_count(); ++m) {
          const pb::MethodDescriptor* method = service->method(m);
          auto [it, fresh] = index->emplace(method->input_type()->full_name(), method);
          if (!fresh) it->second = nullptr;  // shared by two methods: never a contract
        }
      }
    }
    rpc_index = index;
  });
  if (request_type == nullptr) return nullptr;
  auto it = rpc_index->find(request_type->full_name());
  return it == rpc_index->end() ? nullptr : it->second;
}

std::optional<ReadContract> ResourceRead(const pb::MethodDescriptor* method) {
  if (!SupportsCompactInput(method)) return std::nullopt;
  ReadContract c;
  c.method = method;
  if (method->name() == "Get") {
    const pb::FieldDescriptor* id = method->input_type()->FindFieldByNumber(1);
    if (!SingularKind(id, pb::FieldDescriptor::TYPE_STRING) || !id->name().ends_with("_id")) {
      return std::nullopt;
    }
    c.required = id->name();
    c.output = method->output_type();
    return c;
  }
  if (method->name() == "List") {
    c.items = PageItems(method);
    if (c.items == nullptr) return std::nullopt;
    c.output = c.items->message_type();
    return c;
  }
  return std::nullopt;
}

lib::errors::Result<Inspection> InspectCommand(const Path& path, framework::Dependencies* deps,
                                               bool globals_in_place) {
  const framework::Command& leaf = *path.back();
  const std::string name = framework::CommandName(leaf);
  std::unique_ptr<RequestObserver> observer;
  if (leaf.read_rpc.empty() && (name == "get" || name == "list")) {
    observer = std::make_unique<RequestObserver>(deps);
    deps = observer.get();
  }
  auto flags = DescribeFlags(path, deps, globals_in_place);
  if (!flags.ok()) return flags.error();
  Inspection result;
  result.flags = std::move(flags).value();

  const pb::MethodDescriptor* method = nullptr;
  if (!leaf.read_rpc.empty()) {
    method = schema::Pool()->FindMethodByName(leaf.read_rpc);
    if (method == nullptr && !NamesDescriptor(leaf.read_rpc)) {
      return Errorf("find registered read %s: %w", leaf.read_rpc,
                    lib::errors::New("proto: not found"));
    }
  } else if (observer && observer->model() != nullptr) {
    method = MethodOfRequest(observer->model());
    if (method != nullptr && !EqualFoldAscii(method->name(), name)) method = nullptr;
  }
  result.contract = ResourceRead(method);
  return result;
}

json InputSchema(const ReadContract& contract) {
  const pb::Descriptor* type = contract.method->input_type();
  json defs = json::object();
  MessageSchema(type, defs);
  const json& own = defs[type->full_name()];
  json schema = json::object();
  schema["type"] = own.at("type");
  schema["properties"] = own.at("properties");
  if (own.contains("allOf")) schema["allOf"] = own.at("allOf");
  schema["additionalProperties"] = false;
  for (int i = 0; i < type->field_count(); ++i) {
    const pb::FieldDescriptor* f = type->field(i);
    if (!SingularKind(f, pb::FieldDescriptor::TYPE_ENUM)) continue;
    json names = json::array();
    const pb::EnumDescriptor* e = f->enum_type();
    for (int v = 0; v < e->value_count(); ++v) names.push_back(e->value(v)->name());
    schema["properties"][f->name()] =
        json{{"type", "string"}, {"enum", names}, {"default", f->default_value_enum()->name()}};
  }
  if (!contract.list()) {
    schema["required"] = json::array({contract.required});
    schema["properties"][contract.required] = json{{"type", "string"}, {"minLength", 1}};
  } else {
    schema["properties"]["page_size"] =
        json{{"type", "integer"}, {"minimum", 1}, {"maximum", 1000}, {"default", 100}};
  }
  schema["$defs"] = std::move(defs);
  return schema;
}

lib::errors::Result<ParsedInput> ParseReadInput(const ReadContract& contract,
                                                const std::optional<std::string>& input) {
  const pb::Descriptor* type = contract.method->input_type();
  std::unique_ptr<pb::Message> request(schema::Factory()->GetPrototype(type)->New());
  if (input) {
    if (Error err = DecodeInput(contract, *input, request.get())) return err;
  }
  const pb::Reflection* refl = request->GetReflection();
  ParsedInput parsed;
  if (!contract.list()) {
    const pb::FieldDescriptor* id = type->FindFieldByName(contract.required);
    if (refl->GetString(*request, id).empty()) {
      return NewProtocolError("INVALID_REQUEST", "/input/" + contract.required,
                              contract.required + " is required");
    }
  } else {
    const pb::FieldDescriptor* size = type->FindFieldByName("page_size");
    if (!refl->HasField(*request, size)) {
      if (size->type() == pb::FieldDescriptor::TYPE_INT64) {
        refl->SetInt64(request.get(), size, 100);
      } else {
        refl->SetInt32(request.get(), size, 100);
      }
    }
    const pb::FieldDescriptor* folder = type->FindFieldByName("folder_id");
    if (SingularKind(folder, pb::FieldDescriptor::TYPE_STRING)) {
      std::string value = refl->GetString(*request, folder);
      if (!value.empty()) parsed.global_tokens.push_back("--folder-id=" + value);
    }
  }
  parsed.read_call = std::make_shared<ReadCall>(contract, std::move(request));
  return parsed;
}

void ReadCall::ApplyProfileScope(RunDependencies& deps) {
  if (!contract_.list()) return;
  static constexpr const char* kNames[] = {"folder_id", "rozuz_id", "organization_id"};
  const pb::Descriptor* type = request_->GetDescriptor();
  const pb::Reflection* refl = request_->GetReflection();
  unsigned mask = 0;
  for (int i = 0; i < 3; ++i) {
    const pb::FieldDescriptor* f = type->FindFieldByName(kNames[i]);
    if (!SingularKind(f, pb::FieldDescriptor::TYPE_STRING) || f->containing_oneof() != nullptr) {
      continue;
    }
    if (refl->GetString(*request_, f).empty()) mask |= 1u << i;
  }
  if (mask == 0) return;
  const pb::Descriptor* scope_type = ScopeType(mask);
  pb::DynamicMessageFactory factory;
  std::unique_ptr<pb::Message> scope(factory.GetPrototype(scope_type)->New());
  deps.Propagate(deps.CallContext(), scope.get());
  for (int i = 0; i < 3; ++i) {
    if ((mask & (1u << i)) == 0) continue;
    const pb::FieldDescriptor* from = scope_type->FindFieldByName(kNames[i]);
    std::string value = scope->GetReflection()->GetString(*scope, from);
    if (!value.empty()) refl->SetString(request_.get(), type->FindFieldByName(kNames[i]), value);
  }
}

lib::errors::Result<ReadResult> ReadCall::Run(RunDependencies& deps) {
  ApplyProfileScope(deps);
  auto sdk = deps.SDK();
  if (!sdk.ok()) return Errorf("get SDK: %w", sdk.error());
  const std::string full_name = contract_.method->full_name();
  sdk::Context ctx = deps.CallContext();
  const pb::MethodDescriptor* m = contract_.method;
  // The call of the command's method goes the generated commands' way.
  commands::generated::CallStage failed_at = commands::generated::CallStage::kCall;
  auto called = commands::generated::CallMethod(**sdk, ctx, m, *request_, &failed_at);
  if (!called.ok()) {
    return Errorf(failed_at == commands::generated::CallStage::kConnect ? "connect to %s: %w"
                                                                        : "call %s: %w",
                  full_name, called.error());
  }
  std::unique_ptr<pb::Message> response = std::move(called).value();
  ReadResult result;
  output::ProtoJsonOptions options;
  if (!contract_.list()) {
    if (Error err = output::AppendProtoJson(&result.data, *response, options)) {
      return Errorf("encode %s: %w", m->output_type()->full_name(), err);
    }
    return result;
  }
  const pb::Reflection* refl = response->GetReflection();
  result.data = "[";
  int n = refl->FieldSize(*response, contract_.items);
  for (int i = 0; i < n; ++i) {
    if (i > 0) result.data += ",";
    const pb::Message& item = refl->GetRepeatedMessage(*response, contract_.items, i);
    if (Error err = output::AppendProtoJson(&result.data, item, options)) {
      return Errorf("encode %s: %w", contract_.output->full_name(), err);
    }
  }
  result.data += "]";
  const pb::FieldDescriptor* token = m->output_type()->FindFieldByName("next_page_token");
  result.token = refl->GetString(*response, token);
  return result;
}

}  // namespace tq::agent
