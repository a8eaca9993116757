// Every row of every typed client against the schema: the method exists, its
// types are the row's, operations carry the option's types, lists page over
// their first field, resolvers fill fields the list request has.
#include <google/protobuf/descriptor.h>
#include <gtest/gtest.h>

#include "schema/options.h"
#include "sdk/services/all_services.h"

namespace tq::sdk::services {
namespace {

namespace pb = google::protobuf;

std::string TypeOf(const pb::MessageLite& m) { return std::string(m.GetTypeName()); }
std::string NameOr(const pb::Descriptor* d, const char* fallback) {
  return d ? d->full_name() : fallback;
}

template <class Service>
void CheckService(int* rows) {
  const pb::ServiceDescriptor* service =
      schema::Pool()->FindServiceByName(std::string(Service::kName));
  ASSERT_NE(service, nullptr) << Service::kName;
  int count = 0;
  ForEachRow<Service>([&]<class M>() {
    ++count;
    const std::string full = Client<Service>::FullName(M::kName);
    SCOPED_TRACE(full);
    const pb::MethodDescriptor* m = service->FindMethodByName(std::string(M::kName));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->full_name(), full);
    EXPECT_EQ(m->input_type()->full_name(), TypeOf(typename M::Request()));
    EXPECT_EQ(m->output_type()->full_name(), TypeOf(typename M::Response()));
    schema::OperationTypes op;
    bool is_operation = schema::GetOperationTypes(m, &op);
    EXPECT_EQ(is_operation, M::kKind == RpcKind::kOperation);
    if constexpr (M::kKind == RpcKind::kOperation) {
      EXPECT_EQ(NameOr(op.metadata, "google.protobuf.Empty"), TypeOf(typename M::Metadata()));
      EXPECT_EQ(NameOr(op.response, "google.protobuf.Empty"), TypeOf(typename M::Result()));
      if (!M::kResourceIdField.empty()) {
        ASSERT_NE(op.metadata, nullptr);
        auto* field = op.metadata->FindFieldByName(std::string(M::kResourceIdField));
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->type(), pb::FieldDescriptor::TYPE_STRING);
      }
    }
    if constexpr (M::kKind == RpcKind::kPaged || M::kKind == RpcKind::kSinglePage) {
      ASSERT_GT(m->output_type()->field_count(), 0);
      const pb::FieldDescriptor* items = m->output_type()->field(0);
      EXPECT_TRUE(items->is_repeated());
      ASSERT_NE(items->message_type(), nullptr);
      EXPECT_EQ(items->message_type()->full_name(), TypeOf(typename M::ItemType()));
      bool paged = m->input_type()->FindFieldByName("page_size") &&
                   m->input_type()->FindFieldByName("page_token") &&
                   m->output_type()->FindFieldByName("next_page_token");
      EXPECT_EQ(paged, M::kKind == RpcKind::kPaged);
    }
  });
  // A client covers every RPC of its service.
  EXPECT_EQ(count, service->method_count()) << Service::kName;
  *rows += count;

  if constexpr (requires { Service::kResolver; }) {
    using L = typename Service::ResolveBy;
    static_assert(L::kKind == RpcKind::kPaged);
    const pb::Descriptor* request = schema::FindMessage(TypeOf(typename L::Request()));
    ASSERT_NE(request, nullptr);
    EXPECT_NE(request->FindFieldByName(std::string(Service::kResolver.scope_field)), nullptr)
        << Service::kName;
    const pb::Descriptor* item = schema::FindMessage(TypeOf(typename L::ItemType()));
    EXPECT_NE(item->FindFieldByName("id"), nullptr);
    EXPECT_NE(item->FindFieldByName("name"), nullptr);
  }
}

TEST(ServicesRowsTest, EveryRowMatchesTheSchema) {
  int rows = 0;
  ForEachService<AllServices>([&]<class Service>() { CheckService<Service>(&rows); });
  EXPECT_GT(rows, 300);
}

}  // namespace
}  // namespace tq::sdk::services
