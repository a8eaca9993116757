#include "sdk/resolvers.h"

#include <google/protobuf/descriptor.h>

#include "lib/errors/panic.h"
#include "lib/errors/sdk_errors.h"
#include "lib/gofmt/space.h"
#include "schema/pool.h"
#include "sdk/iterator.h"

namespace tq::sdk::resolvers {

namespace errs = lib::errors;
namespace pb = google::protobuf;

errs::Error NewErrNotFound(std::string text) { return errs::Make<ErrNotFound>(std::move(text)); }

ResolveOption FolderID(std::string id) {
  return [id](ResolveOptions* o) { o->folder_id = id; };
}
ResolveOption RozuzID(std::string id) {
  return [id](ResolveOptions* o) { o->rozuz_id = id; };
}
ResolveOption OrganizationID(std::string id) {
  return [id](ResolveOptions* o) { o->organization_id = id; };
}
ResolveOption ClusterID(std::string id) {
  return [id](ResolveOptions* o) { o->cluster_id = id; };
}
ResolveOption FederationID(std::string id) {
  return [id](ResolveOptions* o) { o->federation_id = id; };
}
ResolveOption CommunityID(std::string id) {
  return [id](ResolveOptions* o) { o->community_id = id; };
}
ResolveOption Out(std::string* out) {
  return [out](ResolveOptions* o) { o->out = out; };
}

std::string NameFilter(std::string_view name) {
  std::string escaped;
  for (char c : name) {
    if (c == '\\' || c == '"') escaped += '\\';
    escaped += c;
  }
  return "name = \"" + escaped + "\"";
}

BaseNameResolver::BaseNameResolver(std::string name, std::string object_type,
                                   const std::vector<ResolveOption>& options)
    : name_(std::move(name)), object_type_(std::move(object_type)) {
  for (const auto& option : options) option(&opts_);
}

void BaseNameResolver::SetID(std::string id) {
  id_ = std::move(id);
  if (opts_.out) *opts_.out = id_;
}

errs::Error BaseNameResolver::SetErr(errs::Error err) {
  if (err_set_) {
    errs::Panicf("Trying to change error. Old: %v; New: %v", err_, err);
  }
  err_set_ = true;
  err_ = err;
  return err;
}

std::string BaseNameResolver::Coordinates() const {
  std::string out;
  if (!opts_.federation_id.empty()) {
    out += lib::gofmt::Sprintf("in the federation \"%s\" ", opts_.federation_id);
  }
  if (!opts_.cluster_id.empty()) {
    out += lib::gofmt::Sprintf("in the cluster \"%s\" ", opts_.cluster_id);
  }
  if (!opts_.rozuz_id.empty()) out += lib::gofmt::Sprintf("in the cloud \"%s\" ", opts_.rozuz_id);
  if (!opts_.folder_id.empty()) {
    out += lib::gofmt::Sprintf("in the folder \"%s\" ", opts_.folder_id);
  }
  return std::string(lib::gofmt::TrimSpace(out));
}

errs::Error BaseNameResolver::FindName(const std::vector<NamedItem>& items,
                                       const errs::Error& list_err) {
  if (list_err) {
    return SetErr(errs::WithMessagef(list_err, "failed to find %v with name \"%v\" %v",
                                     object_type_, name_, Coordinates()));
  }
  const NamedItem* found = nullptr;
  for (const auto& item : items) {
    if (item.name != name_) continue;
    if (found) {
      return SetErr(errs::New(lib::gofmt::Sprintf("multiple %v items with name \"%v\" found %v",
                                                  object_type_, name_, Coordinates())));
    }
    found = &item;
  }
  if (!found) {
    return SetErr(
        NewErrNotFound(lib::gofmt::Sprintf("%v with name \"%v\" not found", object_type_, name_)));
  }
  SetID(found->id);
  return SetErr({});
}

errs::Error BaseNameResolver::Ensure(const std::string& value, const char* scope) {
  if (!value.empty()) return {};
  return SetErr(NewErrNotFound(
      lib::gofmt::Sprintf("can't resolve %v without %s id specified", object_type_, scope)));
}

errs::Error BaseNameResolver::EnsureFolderID() { return Ensure(opts_.folder_id, "folder"); }
errs::Error BaseNameResolver::EnsureRozuzID() { return Ensure(opts_.rozuz_id, "cloud"); }
errs::Error BaseNameResolver::EnsureOrganizationID() {
  return Ensure(opts_.organization_id, "organization");
}
errs::Error BaseNameResolver::EnsureFederationID() {
  return Ensure(opts_.federation_id, "federation");
}
errs::Error BaseNameResolver::EnsureClusterID() { return Ensure(opts_.cluster_id, "cluster"); }
errs::Error BaseNameResolver::EnsureCommunityID() {
  return Ensure(opts_.community_id, "community");
}

namespace {

// A list request of the pool with the accessors the iterator uses.
class DynamicListRequest {
 public:
  explicit DynamicListRequest(std::shared_ptr<pb::Message> message)
      : message_(std::move(message)) {}

  int64_t page_size() const { return GetInt("page_size"); }
  void set_page_size(int64_t size) { SetInt("page_size", size); }
  std::string page_token() const {
    auto* f = Field("page_token");
    return f ? message_->GetReflection()->GetString(*message_, f) : std::string();
  }
  void set_page_token(const std::string& token) {
    if (auto* f = Field("page_token"))
      message_->GetReflection()->SetString(message_.get(), f, token);
  }
  const pb::Message& message() const { return *message_; }

 private:
  const pb::FieldDescriptor* Field(const char* name) const {
    return message_->GetDescriptor()->FindFieldByName(name);
  }
  int64_t GetInt(const char* name) const {
    auto* f = Field(name);
    if (!f) return 0;
    return f->cpp_type() == pb::FieldDescriptor::CPPTYPE_INT64
               ? message_->GetReflection()->GetInt64(*message_, f)
               : message_->GetReflection()->GetInt32(*message_, f);
  }
  void SetInt(const char* name, int64_t v) {
    auto* f = Field(name);
    if (!f) return;
    if (f->cpp_type() == pb::FieldDescriptor::CPPTYPE_INT64) {
      message_->GetReflection()->SetInt64(message_.get(), f, v);
    } else {
      message_->GetReflection()->SetInt32(message_.get(), f, static_cast<int32_t>(v));
    }
  }

  std::shared_ptr<pb::Message> message_;
};

std::string StringField(const pb::Message& m, const char* name) {
  auto* f = m.GetDescriptor()->FindFieldByName(name);
  if (!f || f->cpp_type() != pb::FieldDescriptor::CPPTYPE_STRING || f->is_repeated()) return "";
  return m.GetReflection()->GetString(m, f);
}

const std::string* ScopeValue(const ResolveOptions& o, const std::string& scope) {
  if (scope == "folder") return &o.folder_id;
  if (scope == "cloud") return &o.rozuz_id;
  if (scope == "organization") return &o.organization_id;
  if (scope == "cluster") return &o.cluster_id;
  if (scope == "federation") return &o.federation_id;
  if (scope == "community") return &o.community_id;
  return nullptr;
}

errs::Error EnsureScope(BaseNameResolver* r, const std::string& scope) {
  if (scope == "folder") return r->EnsureFolderID();
  if (scope == "cloud") return r->EnsureRozuzID();
  if (scope == "organization") return r->EnsureOrganizationID();
  if (scope == "cluster") return r->EnsureClusterID();
  if (scope == "federation") return r->EnsureFederationID();
  if (scope == "community") return r->EnsureCommunityID();
  return {};
}

}  // namespace

errs::Error Resolve(const Connector& connector, const Context& ctx, const ResourceKind& kind,
                    BaseNameResolver* resolver) {
  if (auto err = EnsureScope(resolver, kind.scope)) return err;
  auto dot = kind.list_method.rfind('.');
  const pb::ServiceDescriptor* service =
      schema::Pool()->FindServiceByName(kind.list_method.substr(0, dot));
  const pb::MethodDescriptor* method =
      service ? service->FindMethodByName(kind.list_method.substr(dot + 1)) : nullptr;
  if (!method) errs::Panicf("resolver of %s: no method %s", kind.object_type, kind.list_method);

  std::shared_ptr<pb::Message> request(schema::NewMessage(method->input_type()->full_name()));
  const pb::Reflection* reflection = request->GetReflection();
  if (!kind.scope_field.empty()) {
    const std::string* scope = ScopeValue(resolver->options(), kind.scope);
    auto* f = request->GetDescriptor()->FindFieldByName(kind.scope_field);
    if (f && scope) reflection->SetString(request.get(), f, *scope);
  }
  if (auto* f = request->GetDescriptor()->FindFieldByName("filter")) {
    reflection->SetString(request.get(), f, NameFilter(resolver->Name()));
  }
  DynamicListRequest list_request(request);
  list_request.set_page_size(100);

  const pb::Descriptor* response_type = method->output_type();
  auto fetch = [&](const Context& c, const DynamicListRequest& req,
                   const CallOptions& options) -> errs::Result<iterator::Page<NamedItem>> {
    auto response = schema::NewMessage(response_type->full_name());
    if (auto err = Invoke(connector, c, kind.list_method, req.message(), response.get(), options)) {
      return err;
    }
    iterator::Page<NamedItem> page;
    auto* items = response_type->FindFieldByName(kind.items_field);
    if (items && items->is_repeated() &&
        items->cpp_type() == pb::FieldDescriptor::CPPTYPE_MESSAGE) {
      const pb::Reflection* r = response->GetReflection();
      for (int i = 0; i < r->FieldSize(*response, items); ++i) {
        const pb::Message& item = r->GetRepeatedMessage(*response, items, i);
        page.items.push_back({StringField(item, "id"), StringField(item, "name")});
      }
    }
    page.next_page_token = StringField(*response, "next_page_token");
    return page;
  };
  iterator::Iterator<DynamicListRequest, NamedItem> it(ctx, std::move(list_request), fetch);
  auto [items, err] = it.TakeAll();
  return resolver->FindName(items, err);
}

}  // namespace tq::sdk::resolvers
