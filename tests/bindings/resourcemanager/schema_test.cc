// Wire shape of the resource manager (clouds and folders) and the quota
// manager: files and imports, messages in file order, field numbers and
// types, reserved numbers, enums, the services with their HTTP rules and
// operation types, the packages' API endpoint, and masking of operation lists.
#include <gmock/gmock.h>
#include <google/protobuf/descriptor.h>
#include <google/protobuf/text_format.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../iam/shape.h"
#include "lib/mask/masker.h"
#include "schema/options.h"
#include "schema/pool.h"
#include "tarvon/rozuz/api/tools/options.pb.h"

namespace tq {
namespace {

namespace pb = google::protobuf;
using bindings::testing::Imports;
using bindings::testing::MessageNames;
using bindings::testing::MethodShape;
using bindings::testing::Shape;

const char kRm[] = "tarvon.rozuz.resourcemanager.v1.";
const char kQm[] = "tarvon.rozuz.quotamanager.v1.";

struct FileCase {
  std::string file;
  std::vector<std::string> imports;
  std::vector<std::string> messages;  // top-level, in file order
  int services;
};

TEST(ResourceQuotaSchema, FilesImportsAndMessageOrder) {
  const std::vector<std::string> service_imports = {
      "google/api/annotations.proto",          "google/protobuf/field_mask.proto",
      "google/protobuf/timestamp.proto",       "tarvon/rozuz/access/access.proto",
      "tarvon/rozuz/api/operation.proto",      "tarvon/rozuz/api/tools/options.proto",
      "tarvon/rozuz/operation/operation.proto"};
  auto with = [&](const std::string& own) {
    std::vector<std::string> out = service_imports;
    out.push_back(own);
    out.push_back("tarvon/rozuz/validation.proto");
    return out;
  };
  const std::vector<FileCase> cases = {
      {"tarvon/rozuz/resourcemanager/v1/rozuz.proto",
       {"google/protobuf/timestamp.proto"},
       {"Rozuz"},
       0},
      {"tarvon/rozuz/resourcemanager/v1/rozuz_service.proto",
       with("tarvon/rozuz/resourcemanager/v1/rozuz.proto"),
       {"GetRozuzRequest", "ListCloudsRequest", "ListCloudsResponse", "CreateRozuzRequest",
        "CreateRozuzMetadata", "UpdateRozuzRequest", "UpdateRozuzMetadata", "DeleteRozuzRequest",
        "DeleteRozuzMetadata", "ListRozuzOperationsRequest", "ListRozuzOperationsResponse"},
       1},
      {"tarvon/rozuz/resourcemanager/v1/folder.proto",
       {"google/protobuf/timestamp.proto"},
       {"Folder"},
       0},
      {"tarvon/rozuz/resourcemanager/v1/folder_service.proto",
       with("tarvon/rozuz/resourcemanager/v1/folder.proto"),
       {"GetFolderRequest", "ListFoldersRequest", "ListFoldersResponse", "CreateFolderRequest",
        "CreateFolderMetadata", "UpdateFolderRequest", "UpdateFolderMetadata",
        "DeleteFolderRequest", "DeleteFolderMetadata", "ListFolderOperationsRequest",
        "ListFolderOperationsResponse"},
       1},
      {"tarvon/rozuz/resourcemanager/v1/package_options.proto",
       {"tarvon/rozuz/api/tools/options.proto"},
       {},
       0},
      {"tarvon/rozuz/quotamanager/v1/package_options.proto",
       {"tarvon/rozuz/api/tools/options.proto"},
       {},
       0},
      {"tarvon/rozuz/quotamanager/v1/resource.proto",
       {"tarvon/rozuz/validation.proto"},
       {"Resource"},
       0},
      {"tarvon/rozuz/quotamanager/v1/quota_limit_service.proto",
       {"google/api/annotations.proto", "google/protobuf/wrappers.proto",
        "tarvon/rozuz/quotamanager/v1/resource.proto", "tarvon/rozuz/validation.proto"},
       {"GetQuotaLimitRequest", "ListQuotaLimitsRequest", "ListQuotaLimitsResponse",
        "ListServicesRequest", "ListServicesResponse", "QuotaLimit", "Service"},
       1},
      {"tarvon/rozuz/quotamanager/v1/quota_request.proto",
       {"google/protobuf/timestamp.proto", "tarvon/rozuz/quotamanager/v1/resource.proto"},
       {"QuotaRequest"},
       0},
      {"tarvon/rozuz/quotamanager/v1/quota_request_service.proto",
       {"google/api/annotations.proto", "tarvon/rozuz/api/operation.proto",
        "tarvon/rozuz/operation/operation.proto",
        "tarvon/rozuz/quotamanager/v1/quota_request.proto",
        "tarvon/rozuz/quotamanager/v1/resource.proto", "tarvon/rozuz/validation.proto"},
       {"GetQuotaRequestRequest", "ListQuotaRequestRequest", "ListQuotaRequestResponse",
        "CreateQuotaRequestRequest", "CreateQuotaRequestMetadata", "CancelQuotaRequestRequest",
        "CancelQuotaRequestMetadata", "ListQuotaRequestOperationsRequest",
        "ListQuotaRequestOperationsResponse"},
       1},
  };
  size_t rm_files = 0, qm_files = 0;
  for (const FileCase& c : cases) {
    const pb::FileDescriptor* f = schema::Pool()->FindFileByName(c.file);
    ASSERT_NE(f, nullptr) << c.file;
    EXPECT_EQ(f->syntax(), pb::FileDescriptor::SYNTAX_PROTO3) << c.file;
    EXPECT_EQ(Imports(f), c.imports) << c.file;
    EXPECT_EQ(MessageNames(f), c.messages) << c.file;
    EXPECT_EQ(f->service_count(), c.services) << c.file;
    EXPECT_EQ(f->enum_type_count(), 0) << c.file;
    (c.file.find("resourcemanager") != std::string::npos ? rm_files : qm_files)++;
  }
  // No other file belongs to the two packages.
  size_t rm = 0, qm = 0;
  for (const std::string& name : schema::AllFileNames()) {
    if (name.rfind("tarvon/rozuz/resourcemanager/", 0) == 0) ++rm;
    if (name.rfind("tarvon/rozuz/quotamanager/", 0) == 0) ++qm;
  }
  EXPECT_EQ(rm, rm_files);
  EXPECT_EQ(qm, qm_files);
}

TEST(ResourceQuotaSchema, ApiEndpoints) {
  namespace tools = tarvon::rozuz::api::tools;
  for (auto [file, endpoint] : std::vector<std::pair<std::string, std::string>>{
           {"tarvon/rozuz/resourcemanager/v1/package_options.proto", "resource-manager"},
           {"tarvon/rozuz/quotamanager/v1/package_options.proto", "quota-manager"}}) {
    const pb::FileDescriptor* f = schema::Pool()->FindFileByName(file);
    ASSERT_NE(f, nullptr) << file;
    EXPECT_EQ(schema::ApiEndpointOf(f), endpoint);
    EXPECT_TRUE(f->options().GetExtension(tools::file).lint_skip().java_package()) << file;
  }
}

TEST(ResourceQuotaSchema, Fields) {
  const std::string rm = kRm, qm = kQm;
  const std::string ts = ".google.protobuf.Timestamp";
  const std::string labels = "map<string,string>";
  const std::string ops = "repeated .tarvon.rozuz.operation.Operation";
  const std::vector<std::pair<std::string, std::string>> cases = {
      // Clouds.
      {rm + "Rozuz", "1 id string; 2 created_at " + ts +
                         "; 3 name string; 4 description string; 6 organization_id string; "
                         "7 labels " +
                         labels + "; reserved 5"},
      {rm + "GetRozuzRequest", "1 rozuz_id string"},
      {rm + "ListCloudsRequest",
       "1 page_size int64; 2 page_token string; 3 filter string; 4 organization_id string"},
      {rm + "ListCloudsResponse", "1 clouds repeated ." + rm + "Rozuz; 2 next_page_token string"},
      // Declared out of number order.
      {rm + "CreateRozuzRequest",
       "2 name string; 3 description string; 1 organization_id string; 4 labels " + labels},
      {rm + "CreateRozuzMetadata", "1 rozuz_id string"},
      {rm + "UpdateRozuzRequest",
       "1 rozuz_id string; 2 update_mask .google.protobuf.FieldMask; 3 name string; "
       "4 description string; 5 labels " +
           labels},
      {rm + "UpdateRozuzMetadata", "1 rozuz_id string"},
      {rm + "DeleteRozuzRequest", "1 rozuz_id string; 2 delete_after " + ts},
      {rm + "DeleteRozuzMetadata",
       "1 rozuz_id string; 2 delete_after " + ts + "; 3 cancelled_by string; 4 cancelled_at " + ts},
      {rm + "ListRozuzOperationsRequest",
       "1 rozuz_id string; 2 page_size int64; 3 page_token string"},
      {rm + "ListRozuzOperationsResponse", "1 operations " + ops + "; 2 next_page_token string"},
      // Folders.
      {rm + "Folder", "1 id string; 2 rozuz_id string; 3 created_at " + ts +
                          "; 4 name string; 5 description string; 6 labels " + labels +
                          "; 7 status ." + rm + "Folder.Status"},
      {rm + "GetFolderRequest", "1 folder_id string"},
      {rm + "ListFoldersRequest",
       "1 rozuz_id string; 2 page_size int64; 3 page_token string; 4 filter string"},
      {rm + "ListFoldersResponse",
       "1 folders repeated ." + rm + "Folder; 2 next_page_token string"},
      {rm + "CreateFolderRequest",
       "1 rozuz_id string; 2 name string; 3 description string; 4 labels " + labels},
      {rm + "CreateFolderMetadata", "1 folder_id string"},
      {rm + "UpdateFolderRequest",
       "1 folder_id string; 2 update_mask .google.protobuf.FieldMask; 3 name string; "
       "4 description string; 5 labels " +
           labels},
      {rm + "UpdateFolderMetadata", "1 folder_id string"},
      {rm + "DeleteFolderRequest", "1 folder_id string; 2 delete_after " + ts},
      {rm + "DeleteFolderMetadata", "1 folder_id string; 2 delete_after " + ts +
                                        "; 3 cancelled_by string; 4 cancelled_at " + ts},
      {rm + "ListFolderOperationsRequest",
       "1 folder_id string; 2 page_size int64; 3 page_token string"},
      {rm + "ListFolderOperationsResponse", "1 operations " + ops + "; 2 next_page_token string"},
      // Quota limits.
      {qm + "Resource", "1 id string; 2 type string"},
      {qm + "GetQuotaLimitRequest", "1 resource ." + qm + "Resource; 2 quota_id string"},
      {qm + "ListQuotaLimitsRequest", "1 resource ." + qm +
                                          "Resource; 2 service string; 3 page_size int64; "
                                          "4 page_token string"},
      // The items are the second field here.
      {qm + "ListQuotaLimitsResponse", "1 resource ." + qm + "Resource; 2 quota_limits repeated ." +
                                           qm + "QuotaLimit; 3 next_page_token string"},
      {qm + "ListServicesRequest",
       "1 resource_type string; 2 page_size int64; 3 page_token string"},
      {qm + "ListServicesResponse",
       "1 services repeated ." + qm + "Service; 2 next_page_token string"},
      {qm + "QuotaLimit",
       "1 quota_id string; 2 limit .google.protobuf.DoubleValue; 3 usage "
       ".google.protobuf.DoubleValue"},
      {qm + "Service", "1 id string; 2 name string"},
      // Quota requests.
      {qm + "QuotaRequest", "1 id string; 2 resource ." + qm + "Resource; 3 created_at " + ts +
                                "; 4 status ." + qm +
                                "QuotaRequest.Status; 5 quota_limits repeated ." + qm +
                                "QuotaRequest.QuotaLimit; 6 issue_id string; 7 created_by string"},
      {qm + "QuotaRequest.QuotaLimit",
       "1 quota_id string; 2 desired_limit double; 3 approved_limit double; 4 unit string; "
       "5 status ." +
           qm + "QuotaRequest.QuotaLimit.Status; 6 message string; 7 modified_by string"},
      {qm + "GetQuotaRequestRequest", "1 quota_request_id string"},
      {qm + "ListQuotaRequestRequest", "1 resource ." + qm +
                                           "Resource; 2 filter string; 3 page_size int64; "
                                           "4 page_token string"},
      {qm + "ListQuotaRequestResponse",
       "1 quota_requests repeated ." + qm + "QuotaRequest; 2 next_page_token string"},
      {qm + "CreateQuotaRequestRequest", "1 resource ." + qm +
                                             "Resource; 2 desired_quota_limits repeated ." + qm +
                                             "CreateQuotaRequestRequest.DesiredQuotaLimit"},
      {qm + "CreateQuotaRequestRequest.DesiredQuotaLimit",
       "1 quota_id string; 2 desired_limit double"},
      {qm + "CreateQuotaRequestMetadata", "1 quota_request_id string"},
      {qm + "CancelQuotaRequestRequest", "1 quota_request_id string; 2 quota_ids repeated string"},
      {qm + "CancelQuotaRequestMetadata", "1 quota_request_id string"},
      {qm + "ListQuotaRequestOperationsRequest",
       "1 quota_request_id string; 2 page_size int64; 3 page_token string"},
      {qm + "ListQuotaRequestOperationsResponse",
       "1 operations " + ops + "; 2 next_page_token string"},
  };
  for (const auto& [type, want] : cases) {
    EXPECT_EQ(Shape(schema::FindMessage(type)), want) << type;
  }
  // Every label map has its own entry message.
  for (const std::string type :
       {rm + "Rozuz", rm + "CreateRozuzRequest", rm + "UpdateRozuzRequest", rm + "Folder",
        rm + "CreateFolderRequest", rm + "UpdateFolderRequest"}) {
    const pb::Descriptor* d = schema::FindMessage(type);
    ASSERT_NE(d, nullptr) << type;
    ASSERT_EQ(d->nested_type_count(), 1) << type;
    EXPECT_EQ(d->nested_type(0)->name(), "LabelsEntry");
    EXPECT_TRUE(d->nested_type(0)->options().map_entry());
  }
}

TEST(ResourceQuotaSchema, Enums) {
  struct EnumCase {
    std::string type;
    std::vector<std::pair<int, std::string>> values;
  };
  const std::vector<EnumCase> cases = {
      {std::string(kRm) + "Folder.Status",
       {{0, "STATUS_UNSPECIFIED"}, {1, "ACTIVE"}, {2, "DELETING"}, {3, "PENDING_DELETION"}}},
      // CANCELED has a different number in each.
      {std::string(kQm) + "QuotaRequest.Status",
       {{0, "STATUS_UNSPECIFIED"},
        {1, "PENDING"},
        {2, "PROCESSING"},
        {3, "PROCESSED"},
        {4, "CANCELED"},
        {5, "DELETING"}}},
      {std::string(kQm) + "QuotaRequest.QuotaLimit.Status",
       {{0, "STATUS_UNSPECIFIED"},
        {1, "PENDING"},
        {2, "PROCESSING"},
        {3, "PARTIAL_APPROVED"},
        {4, "APPROVED"},
        {5, "REJECTED"},
        {6, "CANCELED"}}},
  };
  for (const EnumCase& c : cases) {
    const pb::EnumDescriptor* e = schema::Pool()->FindEnumTypeByName(c.type);
    ASSERT_NE(e, nullptr) << c.type;
    std::vector<std::pair<int, std::string>> have;
    for (int i = 0; i < e->value_count(); ++i) {
      have.push_back({e->value(i)->number(), schema::EnumName(e, e->value(i)->number())});
    }
    EXPECT_EQ(have, c.values) << c.type;
  }
  // No oneof anywhere in the two packages.
  for (const std::string& name : schema::AllFileNames()) {
    if (name.rfind("tarvon/rozuz/resourcemanager/", 0) != 0 &&
        name.rfind("tarvon/rozuz/quotamanager/", 0) != 0) {
      continue;
    }
    const pb::FileDescriptor* f = schema::Pool()->FindFileByName(name);
    ASSERT_NE(f, nullptr);
    for (int i = 0; i < f->message_type_count(); ++i) {
      EXPECT_EQ(f->message_type(i)->real_oneof_decl_count(), 0) << f->message_type(i)->full_name();
    }
  }
}

// The access and access-policy methods, the same for clouds and folders.
std::vector<std::string> AccessMethods(const std::string& collection) {
  const std::string acc = "tarvon.rozuz.access.", op = "tarvon.rozuz.operation.Operation";
  const std::string path = "/resource-manager/v1/" + collection + "/{resource_id}:";
  return {
      "ListAccessBindings(" + acc + "ListAccessBindingsRequest) " + acc +
          "ListAccessBindingsResponse GET " + path + "listAccessBindings",
      "SetAccessBindings(" + acc + "SetAccessBindingsRequest) " + op + " POST " + path +
          "setAccessBindings body=* "
          "op=access.SetAccessBindingsMetadata/access.AccessBindingsOperationResult",
      "UpdateAccessBindings(" + acc + "UpdateAccessBindingsRequest) " + op + " POST " + path +
          "updateAccessBindings body=* "
          "op=access.UpdateAccessBindingsMetadata/access.AccessBindingsOperationResult",
      "ListAccessPolicyBindings(" + acc + "ListAccessPolicyBindingsRequest) " + acc +
          "ListAccessPolicyBindingsResponse GET " + path + "listAccessPolicyBindings",
      "BindAccessPolicy(" + acc + "BindAccessPolicyRequest) " + op + " POST " + path +
          "bindAccessPolicy body=* "
          "op=access.BindAccessPolicyMetadata/access.BindAccessPolicyResponse",
      "UnbindAccessPolicy(" + acc + "UnbindAccessPolicyRequest) " + op + " POST " + path +
          "unbindAccessPolicy body=* "
          "op=access.UnbindAccessPolicyMetadata/access.UnbindAccessPolicyResponse",
      "UpdateAccessPolicyBindingParameters(" + acc +
          "UpdateAccessPolicyBindingParametersRequest) " + op + " PATCH " + path +
          "updateAccessPolicyBindingParameters body=* "
          "op=access.UpdateAccessPolicyBindingParametersMetadata/"
          "access.UpdateAccessPolicyBindingParametersResponse",
  };
}

std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(ResourceQuotaSchema, Methods) {
  const std::string rm = kRm, qm = kQm, op = "tarvon.rozuz.operation.Operation";
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {rm + "RozuzService",
       Concat(
           {
               "Get(" + rm + "GetRozuzRequest) " + rm +
                   "Rozuz GET /resource-manager/v1/clouds/{rozuz_id}",
               "List(" + rm + "ListCloudsRequest) " + rm +
                   "ListCloudsResponse GET /resource-manager/v1/clouds",
               "Create(" + rm + "CreateRozuzRequest) " + op +
                   " POST /resource-manager/v1/clouds body=* op=CreateRozuzMetadata/Rozuz",
               "Update(" + rm + "UpdateRozuzRequest) " + op +
                   " PATCH /resource-manager/v1/clouds/{rozuz_id} body=* "
                   "op=UpdateRozuzMetadata/Rozuz",
               "Delete(" + rm + "DeleteRozuzRequest) " + op +
                   " DELETE /resource-manager/v1/clouds/{rozuz_id} "
                   "op=DeleteRozuzMetadata/google.protobuf.Empty",
               "ListOperations(" + rm + "ListRozuzOperationsRequest) " + rm +
                   "ListRozuzOperationsResponse GET "
                   "/resource-manager/v1/clouds/{rozuz_id}/operations",
           },
           AccessMethods("clouds"))},
      {rm + "FolderService",
       Concat(
           {
               "Get(" + rm + "GetFolderRequest) " + rm +
                   "Folder GET /resource-manager/v1/folders/{folder_id}",
               "List(" + rm + "ListFoldersRequest) " + rm +
                   "ListFoldersResponse GET /resource-manager/v1/folders",
               "Create(" + rm + "CreateFolderRequest) " + op +
                   " POST /resource-manager/v1/folders body=* op=CreateFolderMetadata/Folder",
               "Update(" + rm + "UpdateFolderRequest) " + op +
                   " PATCH /resource-manager/v1/folders/{folder_id} body=* "
                   "op=UpdateFolderMetadata/Folder",
               "Delete(" + rm + "DeleteFolderRequest) " + op +
                   " DELETE /resource-manager/v1/folders/{folder_id} "
                   "op=DeleteFolderMetadata/google.protobuf.Empty",
               "ListOperations(" + rm + "ListFolderOperationsRequest) " + rm +
                   "ListFolderOperationsResponse GET "
                   "/resource-manager/v1/folders/{folder_id}/operations",
           },
           AccessMethods("folders"))},
      {qm + "QuotaLimitService",
       {
           "Get(" + qm + "GetQuotaLimitRequest) " + qm +
               "QuotaLimit GET /quota-manager/v1/quotaLimits/{quota_id}",
           "List(" + qm + "ListQuotaLimitsRequest) " + qm +
               "ListQuotaLimitsResponse GET /quota-manager/v1/quotaLimits",
           "ListServices(" + qm + "ListServicesRequest) " + qm +
               "ListServicesResponse GET /quota-manager/v1/quotaLimits/services",
       }},
      {qm + "QuotaRequestService",
       {
           "Get(" + qm + "GetQuotaRequestRequest) " + qm +
               "QuotaRequest GET /quota-manager/v1/quotaRequests/{quota_request_id}",
           "List(" + qm + "ListQuotaRequestRequest) " + qm +
               "ListQuotaRequestResponse GET /quota-manager/v1/quotaRequests",
           "Create(" + qm + "CreateQuotaRequestRequest) " + op +
               " POST /quota-manager/v1/quotaRequests body=* "
               "op=CreateQuotaRequestMetadata/QuotaRequest",
           "Cancel(" + qm + "CancelQuotaRequestRequest) " + op +
               " POST /quota-manager/v1/quotaRequests/{quota_request_id}/cancel body=* "
               "op=CancelQuotaRequestMetadata/QuotaRequest",
           "ListOperations(" + qm + "ListQuotaRequestOperationsRequest) " + qm +
               "ListQuotaRequestOperationsResponse GET "
               "/quota-manager/v1/quotaRequests/{quota_request_id}/operations",
       }},
  };
  size_t rpcs = 0;
  std::vector<std::string> http_verb;
  for (const auto& [name, want] : cases) {
    const pb::ServiceDescriptor* s = schema::Pool()->FindServiceByName(name);
    ASSERT_NE(s, nullptr) << name;
    std::vector<std::string> have;
    for (int i = 0; i < s->method_count(); ++i) {
      const pb::MethodDescriptor* m = s->method(i);
      have.push_back(MethodShape(m));
      if (m->options().GetExtension(tarvon::rozuz::api::tools::method).lint_skip().http_verb()) {
        http_verb.push_back(s->name() + "." + m->name());
      }
      // Every operation names types the pool has.
      schema::OperationTypes types;
      if (schema::GetOperationTypes(m, &types)) {
        EXPECT_NE(types.metadata, nullptr) << m->full_name();
        EXPECT_NE(types.response, nullptr) << m->full_name();
      }
    }
    EXPECT_EQ(have, want) << name;
    rpcs += want.size();
  }
  EXPECT_EQ(cases.size(), 4u);
  EXPECT_EQ(rpcs, 34u);
  EXPECT_THAT(http_verb, ::testing::ElementsAre("RozuzService.UpdateAccessBindings",
                                                "FolderService.UpdateAccessBindings"));
}

// An operation list of either package masks what its operations carry.
TEST(ResourceQuotaSchema, OperationListsAreMasked) {
  const std::string response =
      R"p(operations { id: "op" response { [type.googleapis.com/tarvon.rozuz.iam.v1.CreateKeyResponse] { private_key: "PRIV" } } } next_page_token: "t")p";
  for (const std::string type : {std::string(kRm) + "ListRozuzOperationsResponse",
                                 std::string(kRm) + "ListFolderOperationsResponse",
                                 std::string(kQm) + "ListQuotaRequestOperationsResponse"}) {
    std::unique_ptr<pb::Message> m = schema::NewMessage(type);
    ASSERT_NE(m, nullptr) << type;
    ASSERT_TRUE(pb::TextFormat::ParseFromString(response, m.get())) << type;
    lib::mask::HideSensitive(m.get());
    std::string text;
    pb::TextFormat::PrintToString(*m, &text);
    EXPECT_THAT(text, ::testing::Not(::testing::HasSubstr("PRIV"))) << type;
    EXPECT_THAT(text, ::testing::HasSubstr("*** hidden ***")) << type;
    EXPECT_THAT(text, ::testing::HasSubstr("next_page_token: \"t\"")) << type;
  }
}

}  // namespace
}  // namespace tq
