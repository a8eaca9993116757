// The fixture of the typed-client tests against the fake platform: an SDK
// routed to the fake, and per row the checks that a list pages through
// 2,500 items, a resolver finds a name and an operation is waited for.
#pragma once

#include <google/protobuf/descriptor.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fakes/fakecloud/reply.h"
#include "schema/options.h"
#include "sdk/sdk_test_util.h"
#include "sdk/services/all_services.h"

namespace tq::sdk::services::acceptance {

namespace pb = google::protobuf;
using fakes::OperationPlan;
using fakes::PackAny;
using fakes::Reply;

inline const pb::MethodDescriptor* Method(const std::string& full) {
  auto dot = full.rfind('.');
  auto* service = schema::Pool()->FindServiceByName(full.substr(0, dot));
  return service ? service->FindMethodByName(full.substr(dot + 1)) : nullptr;
}

inline void SetString(pb::Message* m, const std::string& field, const std::string& value) {
  if (auto* f = m->GetDescriptor()->FindFieldByName(field)) {
    m->GetReflection()->SetString(m, f, value);
  }
}
inline std::string GetString(const pb::Message& m, const std::string& field) {
  auto* f = m.GetDescriptor()->FindFieldByName(field);
  return f ? m.GetReflection()->GetString(m, f) : "<no field " + field + ">";
}
inline int64_t GetInt(const pb::Message& m, const std::string& field) {
  auto* f = m.GetDescriptor()->FindFieldByName(field);
  if (!f) return -1;
  return f->cpp_type() == pb::FieldDescriptor::CPPTYPE_INT64 ? m.GetReflection()->GetInt64(m, f)
                                                             : m.GetReflection()->GetInt32(m, f);
}

// The field that tells the items of a list apart: "id", or else the item's
// first singular string field; null when it has none.
inline const pb::FieldDescriptor* KeyField(const pb::Descriptor* item) {
  const pb::FieldDescriptor* id = item->FindFieldByName("id");
  if (id && !id->is_repeated() && id->cpp_type() == pb::FieldDescriptor::CPPTYPE_STRING) return id;
  for (int i = 0; i < item->field_count(); ++i) {
    const pb::FieldDescriptor* f = item->field(i);
    if (!f->is_repeated() && f->cpp_type() == pb::FieldDescriptor::CPPTYPE_STRING) return f;
  }
  return nullptr;
}

// A list response of `method` with the given (key, name) items.
inline std::unique_ptr<pb::Message> ListPage(
    const pb::MethodDescriptor* method,
    const std::vector<std::pair<std::string, std::string>>& items, const std::string& next) {
  auto page = schema::NewMessage(method->output_type()->full_name());
  const pb::FieldDescriptor* field = method->output_type()->field(0);
  const pb::FieldDescriptor* key = KeyField(field->message_type());
  for (const auto& [id, name] : items) {
    pb::Message* item = page->GetReflection()->AddMessage(page.get(), field);
    if (key) item->GetReflection()->SetString(item, key, id);
    if (key == nullptr || key->name() != "name") SetString(item, "name", name);
  }
  SetString(page.get(), "next_page_token", next);
  return page;
}

// The key of a typed item, read through the pool.
inline std::string KeyOf(const pb::MessageLite& item) {
  auto dynamic = schema::ToDynamic(item);
  if (!dynamic) return "<no type " + std::string(item.GetTypeName()) + ">";
  const pb::FieldDescriptor* key = KeyField(dynamic->GetDescriptor());
  return key ? dynamic->GetReflection()->GetString(*dynamic, key) : "";
}

class ClientsTest : public sdk::testing::FakeCloudTest {
 protected:
  void SetUp() override {
    FakeCloudTest::SetUp();
    auto sdk = Sdk::Build(
        Ctx(), {WithCredentials(NoCredentials()), WithEndpointsResolver(testing::PlaintextResolver(
                                                      fake_.address(), {"tarvon.rozuz"}))});
    ASSERT_TRUE(sdk.ok()) << sdk.error();
    sdk_ = *sdk;
  }

  void Reset() {
    fake_.ClearScripts();
    fake_.ClearCalls();
  }

  // TakeAll over 2,500 items with the request's page size 0: three pages of
  // at most 1000, following the tokens until the empty one.
  template <class Service, class M>
  void PagesThrough2500() {
    SCOPED_TRACE(Client<Service>::FullName(M::kName));
    Reset();
    const std::string method = Client<Service>::FullName(M::kName);
    const pb::MethodDescriptor* m = Method(method);
    ASSERT_NE(m, nullptr);
    const int sizes[] = {1000, 1000, 500};
    const char* tokens[] = {"p2", "p3", ""};
    int n = 0;
    for (int page = 0; page < 3; ++page) {
      std::vector<std::pair<std::string, std::string>> items;
      for (int i = 0; i < sizes[page]; ++i, ++n) items.push_back({"id" + std::to_string(n), ""});
      ASSERT_TRUE(fake_.Script(method, Reply::Ok(*ListPage(m, items, tokens[page]))));
    }
    Client<Service> client(sdk_);
    auto it = client.template Iterator<M>(Ctx(), typename M::Request());
    auto [items, err] = it.TakeAll();
    ASSERT_FALSE(err) << err;
    ASSERT_EQ(items.size(), 2500u);
    if (KeyField(m->output_type()->field(0)->message_type())) {
      EXPECT_EQ(KeyOf(items.front()), "id0");
      EXPECT_EQ(KeyOf(items.back()), "id2499");
    }
    EXPECT_EQ(it.NextPageToken(), "");

    auto calls = fake_.Calls(method);
    ASSERT_EQ(calls.size(), 3u);
    const char* sent_tokens[] = {"", "p2", "p3"};
    for (int i = 0; i < 3; ++i) {
      ASSERT_NE(calls[i].request(), nullptr);
      EXPECT_EQ(GetInt(*calls[i].request(), "page_size"), 1000);
      EXPECT_EQ(GetString(*calls[i].request(), "page_token"), sent_tokens[i]);
    }
  }

  // The one item named exactly "a" among "a", "A" and "ab".
  template <class Service>
  void ResolvesName() {
    SCOPED_TRACE(Service::kName);
    Reset();
    using L = typename Service::ResolveBy;
    const std::string method = Client<Service>::FullName(L::kName);
    const pb::MethodDescriptor* m = Method(method);
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(fake_.Script(
        method, Reply::Ok(*ListPage(m, {{"id-A", "A"}, {"id-a", "a"}, {"id-ab", "ab"}}, ""))));
    std::string out;
    NameResolver<Service> resolver(
        "a", Client<Service>(sdk_),
        {resolvers::FolderID("f1"), resolvers::RozuzID("c1"), resolvers::Out(&out)});
    ASSERT_FALSE(resolver.Run(Ctx()));
    EXPECT_EQ(resolver.ID(), "id-a");
    EXPECT_EQ(out, "id-a");

    auto calls = fake_.Calls(method);
    ASSERT_EQ(calls.size(), 1u);
    const pb::Message& request = *calls[0].request();
    EXPECT_EQ(GetString(request, std::string(Service::kResolver.scope_field)),
              Service::kResolver.scope == Scope::kCloud ? "c1" : "f1");
    EXPECT_EQ(GetInt(request, "page_size"), 100);
    if (request.GetDescriptor()->FindFieldByName("filter")) {
      EXPECT_EQ(GetString(request, "filter"), "name = \"a\"");
    }
  }

  // An operation that runs for one poll and ends with its typed response.
  template <class Service, class M>
  void WaitsForOperation() {
    SCOPED_TRACE(Client<Service>::FullName(M::kName));
    Reset();
    const std::string method = Client<Service>::FullName(M::kName);
    const pb::MethodDescriptor* m = Method(method);
    ASSERT_NE(m, nullptr);
    schema::OperationTypes types;
    ASSERT_TRUE(schema::GetOperationTypes(m, &types));
    // An operation whose schema names no metadata type must carry none.
    const bool has_metadata = types.metadata != nullptr;
    auto metadata = schema::NewMessage(TypeName(typename M::Metadata()));
    auto result = schema::NewMessage(TypeName(typename M::Result()));
    ASSERT_TRUE(metadata && result);
    if (!M::kResourceIdField.empty()) {
      SetString(metadata.get(), std::string(M::kResourceIdField), "r1");
    }
    SetString(result.get(), "id", "r1");
    OperationPlan plan;
    plan.operation.set_id("op1");
    if (has_metadata) *plan.operation.mutable_metadata() = PackAny(*metadata);
    *plan.operation.mutable_response() = PackAny(*result);
    plan.pending_polls = 1;
    plan.poll_interval = "0";
    ASSERT_TRUE(fake_.Script(method, Reply::Operation(plan)));

    Client<Service> client(sdk_);
    auto op = client.template Call<M>(Ctx(), typename M::Request());
    ASSERT_TRUE(op.ok()) << op.error();
    EXPECT_FALSE(op->Abstract().Done());
    if (has_metadata) {
      EXPECT_EQ(op->Metadata().SerializeAsString(), metadata->SerializeAsString());
    } else {
      EXPECT_EQ(op->Abstract().Metadata(), nullptr);
    }
    if (!M::kResourceIdField.empty()) {
      EXPECT_EQ(op->Abstract().ResourceID(), "r1");
    }
    auto response = op->Wait(Ctx());
    ASSERT_TRUE(response.ok()) << response.error();
    ASSERT_TRUE(response->has_value());
    EXPECT_EQ((*response)->SerializeAsString(), result->SerializeAsString());
    EXPECT_TRUE(op->Abstract().Done());
    EXPECT_EQ(fake_.Calls(fakes::FakeCloud::kOperationGet).size(), 2u);
  }

  // A list without paging fields: one call, whatever the caller asks.
  template <class Service, class M>
  void FetchesOnce() {
    SCOPED_TRACE(Client<Service>::FullName(M::kName));
    Reset();
    const std::string method = Client<Service>::FullName(M::kName);
    ASSERT_TRUE(
        fake_.Script(method, Reply::Ok(*ListPage(Method(method), {{"a", ""}, {"b", ""}}, ""))));
    auto it = Client<Service>(sdk_).template Iterator<M>(Ctx(), typename M::Request());
    auto [items, err] = it.TakeAll();
    EXPECT_FALSE(err) << err;
    EXPECT_EQ(items.size(), 2u);
    EXPECT_FALSE(it.Next());
    EXPECT_EQ(fake_.Calls(method).size(), 1u);
  }

  struct Counts {
    int services = 0, paged = 0, single_page = 0, resolvers = 0, operations = 0;
  };

  // Every paged list of the service pages through 2,500 items, every
  // single-page list fetches once, its resolver finds a name, and every
  // operation is waited for to its typed response.
  template <class Service>
  void AcceptService(Counts* n) {
    ++n->services;
    ForEachRow<Service>([&]<class M>() {
      if constexpr (M::kKind == RpcKind::kPaged) {
        PagesThrough2500<Service, M>();
        ++n->paged;
      } else if constexpr (M::kKind == RpcKind::kSinglePage) {
        FetchesOnce<Service, M>();
        ++n->single_page;
      } else if constexpr (M::kKind == RpcKind::kOperation) {
        WaitsForOperation<Service, M>();
        ++n->operations;
      }
    });
    if constexpr (requires { Service::kResolver; }) {
      ResolvesName<Service>();
      ++n->resolvers;
    }
  }

  template <class Services>
  Counts Accept() {
    Counts n;
    ForEachService<Services>([&]<class Service>() { AcceptService<Service>(&n); });
    return n;
  }

  static std::string TypeName(const pb::MessageLite& m) { return std::string(m.GetTypeName()); }

  std::shared_ptr<Sdk> sdk_;
};

}  // namespace tq::sdk::services::acceptance
