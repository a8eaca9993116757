#include "commands/generated/runner.h"

#include "commands/generated/call.h"
#include "commands/generated/operation.h"
#include "commands/generated/run_env.h"
#include "framework/opwait.h"
#include "framework/runner_traits.h"
#include "lib/errors/client_error.h"
#include "lib/errors/field.h"
#include "lib/errors/panic.h"
#include "schema/pool.h"
#include "sdk/call.h"
#include "sdk/iterator.h"
#include "sdk/operation.h"
#include "sdk/resolvers.h"
#include "tarvon/rozuz/operation/operation.pb.h"

namespace tq::commands::generated {

namespace pb = google::protobuf;
using lib::errors::Error;
using lib::errors::Errorf;
using lib::errors::Field;

namespace {

constexpr char kOperationType[] = "tarvon.rozuz.operation.Operation";

bool SingularOf(const pb::FieldDescriptor* f, pb::FieldDescriptor::CppType type) {
  return f != nullptr && !f->is_repeated() && f->cpp_type() == type;
}

bool StartsWith(const std::string& s, std::string_view prefix) { return s.starts_with(prefix); }

// A list request of the pool with the accessors the SDK's iterator uses.
class DynamicListRequest {
 public:
  explicit DynamicListRequest(std::shared_ptr<pb::Message> message)
      : message_(std::move(message)) {}
  DynamicListRequest(const DynamicListRequest& other)
      : message_(std::shared_ptr<pb::Message>(other.message_->New())) {
    message_->CopyFrom(*other.message_);
  }
  DynamicListRequest& operator=(const DynamicListRequest& other) {
    if (this != &other) {
      message_.reset(other.message_->New());
      message_->CopyFrom(*other.message_);
    }
    return *this;
  }
  DynamicListRequest(DynamicListRequest&&) = default;
  DynamicListRequest& operator=(DynamicListRequest&&) = default;

  int64_t page_size() const {
    const pb::FieldDescriptor* f = Field("page_size");
    if (f == nullptr) return 0;
    return f->cpp_type() == pb::FieldDescriptor::CPPTYPE_INT64
               ? message_->GetReflection()->GetInt64(*message_, f)
               : message_->GetReflection()->GetInt32(*message_, f);
  }
  void set_page_size(int64_t size) {
    const pb::FieldDescriptor* f = Field("page_size");
    if (f == nullptr) return;
    if (f->cpp_type() == pb::FieldDescriptor::CPPTYPE_INT64) {
      message_->GetReflection()->SetInt64(message_.get(), f, size);
    } else {
      message_->GetReflection()->SetInt32(message_.get(), f, static_cast<int32_t>(size));
    }
  }
  std::string page_token() const {
    const pb::FieldDescriptor* f = Field("page_token");
    return f ? message_->GetReflection()->GetString(*message_, f) : std::string();
  }
  void set_page_token(const std::string& token) {
    if (const pb::FieldDescriptor* f = Field("page_token")) {
      message_->GetReflection()->SetString(message_.get(), f, token);
    }
  }
  const pb::Message& message() const { return *message_; }

 private:
  const pb::FieldDescriptor* Field(const char* name) const {
    return message_->GetDescriptor()->FindFieldByName(name);
  }
  std::shared_ptr<pb::Message> message_;
};

// The items of one response, copied out of it.
std::vector<output::MessagePtr> ItemsOf(const pb::Message& response,
                                        const pb::FieldDescriptor* items) {
  std::vector<output::MessagePtr> out;
  const pb::Reflection* refl = response.GetReflection();
  const int n = refl->FieldSize(response, items);
  for (int i = 0; i < n; ++i) {
    const pb::Message& item = refl->GetRepeatedMessage(response, items, i);
    std::shared_ptr<pb::Message> copy(item.New());
    copy->CopyFrom(item);
    out.push_back(std::move(copy));
  }
  return out;
}

// A page of view-backed items: printed as one list of the item type.
class ItemsPage final : public framework::IteratorResultLike {
 public:
  ItemsPage(const CommandSet* set, const pb::Descriptor* type,
            std::vector<output::MessagePtr> items, std::string token)
      : set_(set), type_(type), items_(std::move(items)), token_(std::move(token)) {}

  std::vector<framework::Value> GetItems() const override {
    std::vector<framework::Value> out;
    for (const output::MessagePtr& m : items_) out.emplace_back(SetMessage(*set_, m));
    return out;
  }
  std::string GetNextPageToken() const override { return token_; }
  size_t ItemsLen() const override { return items_.size(); }
  framework::Value PrintedItems() const override {
    output::Result r = output::Result::MessageList(type_, items_, output::View::kView);
    r.set_overlay(set_->overlay());
    return r;
  }

 private:
  const CommandSet* set_;
  const pb::Descriptor* type_;
  std::vector<output::MessagePtr> items_;
  std::string token_;
};

std::string GetString(const pb::Message& m, const pb::FieldDescriptor* f) {
  return m.GetReflection()->GetString(m, f);
}

}  // namespace

const pb::FieldDescriptor* ListItems(const pb::MethodDescriptor* method) {
  const pb::Descriptor* out = method->output_type();
  const pb::FieldDescriptor* items = nullptr;
  for (int i = 0; i < out->field_count(); ++i) {
    const pb::FieldDescriptor* f = out->field(i);
    if (!f->is_repeated() || f->is_map() || f->message_type() == nullptr) continue;
    if (items != nullptr) return nullptr;
    items = f;
  }
  return items;
}

MethodKind KindOf(const pb::MethodDescriptor* method) {
  if (method->output_type()->full_name() == kOperationType) return MethodKind::kOperation;
  const pb::Descriptor* in = method->input_type();
  const pb::Descriptor* out = method->output_type();
  const bool paged =
      (SingularOf(in->FindFieldByName("page_size"), pb::FieldDescriptor::CPPTYPE_INT64) ||
       SingularOf(in->FindFieldByName("page_size"), pb::FieldDescriptor::CPPTYPE_INT32)) &&
      SingularOf(in->FindFieldByName("page_token"), pb::FieldDescriptor::CPPTYPE_STRING) &&
      SingularOf(out->FindFieldByName("next_page_token"), pb::FieldDescriptor::CPPTYPE_STRING);
  if (paged && ListItems(method) != nullptr) return MethodKind::kPagedList;
  if (StartsWith(method->name(), "List") && ListItems(method) != nullptr) {
    return MethodKind::kUnpagedList;
  }
  return MethodKind::kPlain;
}

bool ShowsRequestFlags(const cmdspec::Verb& verb) {
  if (verb.has_show_request_flags()) return verb.show_request_flags();
  const std::string& rpc = verb.rpc();
  return !(StartsWith(rpc, "Get") || StartsWith(rpc, "List") || StartsWith(rpc, "BatchGet") ||
           StartsWith(rpc, "Delete"));
}

bool SendsUpdateMask(const CommandSet& set, const pb::MethodDescriptor* method) {
  if (set.spec().profile().update_mask() != "plain") return false;
  const pb::FieldDescriptor* f = method->input_type()->FindFieldByName("update_mask");
  return f != nullptr && !f->is_repeated() && f->message_type() != nullptr &&
         f->message_type()->full_name() == "google.protobuf.FieldMask";
}

void GenericRunner::MakeRequest() {
  if (request_ != nullptr) return;
  method_ = VerbMethod(group(), verb());
  if (method_ == nullptr) {
    lib::errors::Panicf("command set %s: no method %s.%s", set_->spec().service(),
                        group().service(), verb().rpc());
  }
  request_ = schema::NewMessage(method_->input_type()->full_name());
  const view::Views& views = set_->views();
  req_.message = request_.get();
  req_.view = &views.Of(method_->input_type());
  req_.views = &views;
}

lib::errors::Result<framework::FlagsLoad> GenericRunner::BindFlags(cli::FlagSet& flags,
                                                                   framework::Dependencies* deps) {
  MakeRequest();
  // Front ends that describe commands learn the request type from here.
  if (auto* observer = dynamic_cast<framework::CommandRequestObserver*>(deps)) {
    observer->ObserveCommandRequest(*request_);
  }
  flags::BindOptions options;
  options.views = req_.views;
  // --update-mask comes first, before the request-file flags.
  if (SendsUpdateMask(*set_, method_)) {
    recorded_ = std::make_unique<reqbuild::updatemask::FieldUpdateSet>();
    masks_ = std::make_unique<reqbuild::updatemask::MaskFlagSet>(&flags, recorded_.get());
    masks_->BindUpdateMaskFlag();
    options.record = recorded_->Recorder();
  }
  auto load = loader_.BindCommandFlags(&flags, req_, ShowsRequestFlags(verb()), options);
  if (!load.ok()) return load.error();
  if (verb().name_flag()) flags.StringVarP(&name_, "name", "", "", kNameUsage);
  if (KindOf(method_) == MethodKind::kOperation) {
    flags.BoolVarP(&async_, "async", "", false, kAsyncUsage);
  }
  flags::FlagsLoad steps = std::move(load).value();
  return framework::FlagsLoad([steps]() -> Error { return steps(); });
}

Error GenericRunner::RegisterFlagCompletion(cli::Command& cmd, framework::Dependencies*) {
  if (Error err = reqbuild::requestfile::RegisterFlagCompletion(&cmd)) {
    return Errorf("registering flag completion: %w", err);
  }
  return {};
}

lib::errors::Result<framework::Value> GenericRunner::Run(const framework::Context& ctx,
                                                         framework::Dependencies* deps,
                                                         const std::vector<std::string>& args) {
  MakeRequest();
  std::shared_ptr<RunEnv> env = RunEnvOf(deps);
  if (env == nullptr) lib::errors::Panic("the command's container offers no run environment");

  // 1. A template, or the request file over the flags' values.
  reqbuild::requestfile::LoadEnv load_env{&deps->Filesystem(), env->Stdin(), &deps->Stdout()};
  reqbuild::updatemask::RequestBodyMeta body;
  auto handled =
      loader_.PrepareCommandRequest(req_, load_env, masks_ != nullptr ? &body : nullptr);
  if (!handled.ok()) return handled.error();
  if (*handled) return framework::Value();

  const pb::Descriptor* type = method_->input_type();
  const pb::FieldDescriptor* id_field = nullptr;
  if (!verb().positional().empty()) {
    id_field = type->FindFieldByName(verb().positional());
    if (!SingularOf(id_field, pb::FieldDescriptor::CPPTYPE_STRING)) {
      lib::errors::Panicf("command set %s: positional field %s of %s is no string",
                          set_->spec().service(), verb().positional(), type->full_name());
    }
  }
  // 2. The positional argument fills its field, unless something else did.
  if (id_field != nullptr && !args.empty()) {
    if (!GetString(*request_, id_field).empty()) {
      const view::FieldView* fv = req_.view->FindProto(id_field->name());
      const std::string flag = fv != nullptr ? fv->name : id_field->name();
      return lib::errors::NewClientError({"argument and flag " + flag + " are mutually exclusive"});
    }
    request_->GetReflection()->SetString(request_.get(), id_field, args.front());
  }
  // 3. --name names what the id field holds.
  if (!name_.empty() && id_field != nullptr && !GetString(*request_, id_field).empty()) {
    return lib::errors::NewClientError({"--name and id are mutually exclusive"});
  }
  // 4. Scope ids from the profile.
  const sdk::Context call_ctx = env->CallContext();
  env->Propagate(call_ctx, request_.get());

  // 5. The SDK.
  auto connector = env->SDK();
  if (!connector.ok()) return Errorf("getting SDK: %w", connector.error());

  // 6. --name to id, in the profile's folder.
  if (!name_.empty() && id_field != nullptr) {
    std::string folder = env->FolderID();
    // Some sets look the name up in the folder the request itself names.
    if (set_->spec().profile().name_scope() == "request-folder") {
      const pb::FieldDescriptor* own = type->FindFieldByName("folder_id");
      if (SingularOf(own, pb::FieldDescriptor::CPPTYPE_STRING) &&
          !GetString(*request_, own).empty()) {
        folder = GetString(*request_, own);
      }
    }
    framework::Logger* log = deps->Logger();
    if (log != nullptr) {
      log->Debug("Resolving --name", {Field::String("kind", "FolderID"),
                                      Field::String("name", name_),
                                      Field::String("scope_id", folder)});
    }
    const std::string list_rpc =
        group().suggester().list_rpc().empty() ? "List" : group().suggester().list_rpc();
    const pb::MethodDescriptor* list =
        method_->service()->FindMethodByName(list_rpc);
    const pb::FieldDescriptor* items = list != nullptr ? ListItems(list) : nullptr;
    if (items == nullptr) {
      lib::errors::Panicf("command set %s: group %s has no list method %s",
                          set_->spec().service(), group().service(), list_rpc);
    }
    sdk::resolvers::ResourceKind kind;
    kind.object_type = items->message_type()->name();
    kind.list_method = list->full_name();
    // An empty folder goes out as it is: the service answers for it.
    if (!folder.empty()) {
      kind.scope_field = "folder_id";
      kind.scope = "folder";
    }
    kind.items_field = items->name();
    sdk::resolvers::BaseNameResolver resolver(name_, kind.object_type,
                                              {sdk::resolvers::FolderID(folder)});
    if (Error err = sdk::resolvers::Resolve(**connector, call_ctx, kind, &resolver)) {
      return Errorf("resolving id by name: %w", err);
    }
    if (log != nullptr) {
      log->Debug("Resolved --name",
                 {Field::String("name", name_), Field::String("id", resolver.ID())});
    }
    request_->GetReflection()->SetString(request_.get(), id_field, resolver.ID());
  }

  // 7. The update mask, from --update-mask, the request file or the flags given.
  if (masks_ != nullptr) {
    auto paths = masks_->GenerateUpdateMask({request_.get(), req_.view, req_.views}, body);
    reqbuild::updatemask::StoreUpdateMask(request_.get(),
                                          paths.ok() ? *paths : std::vector<std::string>{});
    if (!paths.ok()) return Errorf("generating update mask: %w", paths.error());
  }

  // 8-9. The call, by the kind of the method.
  const std::string full_name = method_->full_name();
  const std::string path = sdk::MethodPath(full_name);
  const std::string calling = "calling " + method_->name() + ": %w";
  std::shared_ptr<const sdk::Connector> sdk_connector = *connector;
  switch (KindOf(method_)) {
    case MethodKind::kPlain: {
      auto response = CallMethod(*sdk_connector, call_ctx, method_, *request_);
      if (!response.ok()) return Errorf(calling, response.error());
      return framework::Value(
          SetMessage(*set_, std::shared_ptr<pb::Message>(std::move(response).value())));
    }
    case MethodKind::kOperation: {
      auto conn = sdk_connector->GetConnection(call_ctx, full_name);
      if (!conn.ok()) return Errorf(calling, conn.error());
      sdk::operation::OperationProto proto;
      if (Error err = (*conn)->Unary(call_ctx, path, *request_, &proto)) {
        return Errorf(calling, err);
      }
      auto concretization =
          sdk::operation::ConcretizationOf(full_name, sdk::operation::ServicePoll(sdk_connector));
      if (concretization == nullptr) {
        lib::errors::Panicf("method %s has no operation types", full_name);
      }
      auto op = sdk::operation::Operation::New(std::move(proto), concretization);
      if (!op.ok()) return Errorf(calling, op.error());
      ViewOperation adapter(std::move(op).value(), call_ctx, set_);
      std::vector<framework::Option> options;
      if (async_) options.push_back(framework::Async());
      framework::OperationWaiter waiter = framework::NewOperationWaiter(ctx, deps, options);
      auto waited = waiter.Wait(adapter);
      if (!waited.ok()) return Errorf("waiting for operation: %w", waited.error());
      if (std::any_cast<framework::OperationResult>(&*waited) != nullptr) return *waited;
      framework::OperationResult result;
      result.metadata =
          std::any_cast<std::shared_ptr<const framework::OperationMetadata>>(adapter.Metadata());
      return framework::Value(result);
    }
    case MethodKind::kPagedList: {
      const pb::FieldDescriptor* items = ListItems(method_);
      const pb::FieldDescriptor* token =
          method_->output_type()->FindFieldByName("next_page_token");
      using Page = sdk::iterator::Page<output::MessagePtr>;
      const pb::MethodDescriptor* method = method_;
      auto fetch = [sdk_connector, method, items, token](
                       const sdk::Context& c, const DynamicListRequest& req,
                       const sdk::CallOptions&) -> lib::errors::Result<Page> {
        auto response = CallMethod(*sdk_connector, c, method, req.message());
        if (!response.ok()) return response.error();
        Page page;
        page.items = ItemsOf(**response, items);
        page.next_page_token = GetString(**response, token);
        return page;
      };
      std::shared_ptr<pb::Message> copy(request_->New());
      copy->CopyFrom(*request_);
      DynamicListRequest list_request(copy);
      const int64_t wanted = list_request.page_size();
      sdk::iterator::Iterator<DynamicListRequest, output::MessagePtr> it(call_ctx, list_request,
                                                                        fetch);
      auto [taken, err] = it.Take(wanted);
      if (err) return Errorf("taking page items: %w", err);
      return framework::Value(std::shared_ptr<const framework::IteratorResultLike>(
          std::make_shared<ItemsPage>(set_, items->message_type(), std::move(taken),
                                      it.NextPageToken())));
    }
    case MethodKind::kUnpagedList: {
      const pb::FieldDescriptor* items = ListItems(method_);
      auto response = CallMethod(*sdk_connector, call_ctx, method_, *request_);
      if (!response.ok()) return Errorf("taking all items: %w", response.error());
      return framework::Value(std::shared_ptr<const framework::IteratorResultLike>(
          std::make_shared<ItemsPage>(set_, items->message_type(), ItemsOf(**response, items),
                                      "")));
    }
  }
  return framework::Value();
}

}  // namespace tq::commands::generated
