#include "schema/options.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>

#include "schema/pool.h"
#include "tarvon/rozuz/api/tools/options.pb.h"

namespace tq::schema {
namespace {

namespace pb = google::protobuf;

TEST(SchemaOptions, ApiEndpointOfFiles) {
  const std::map<std::string, std::string> cases = {
      {"tarvon/rozuz/operation/package_options.proto", "operation"},
      {"tarvon/rozuz/resourcemanager/v1/package_options.proto", "resource-manager"},
      {"tarvon/rozuz/quotamanager/v1/package_options.proto", "quota-manager"},
      {"tarvon/rozuz/operation/operation.proto", ""},  // no file option
      {"tarvon/rozuz/api/tools/options.proto", ""},    // option without an endpoint
  };
  for (const auto& [file, endpoint] : cases) {
    const pb::FileDescriptor* f = Pool()->FindFileByName(file);
    ASSERT_NE(f, nullptr) << file;
    EXPECT_EQ(ApiEndpointOf(f), endpoint) << file;
  }
}

TEST(SchemaOptions, MethodOptionRoundTrip) {
  tarvon::rozuz::api::tools::MethodOptions o;
  o.mutable_lint_skip()->set_http_verb(true);
  o.set_api_endpoint("compute");
  tarvon::rozuz::api::tools::MethodOptions back;
  ASSERT_TRUE(back.ParseFromString(o.SerializeAsString()));
  EXPECT_EQ(back.SerializeAsString(), o.SerializeAsString());
  EXPECT_TRUE(back.lint_skip().http_verb());
  EXPECT_EQ(back.api_endpoint(), "compute");
}

TEST(SchemaOptions, OperationTypesOfMethods) {
  const pb::MethodDescriptor* get =
      Pool()->FindMethodByName("tarvon.rozuz.operation.OperationService.Get");
  ASSERT_NE(get, nullptr);
  OperationTypes t;
  EXPECT_FALSE(GetOperationTypes(get, &t));

  const pb::MethodDescriptor* create =
      Pool()->FindMethodByName("tarvon.rozuz.resourcemanager.v1.FolderService.Create");
  ASSERT_NE(create, nullptr);
  ASSERT_TRUE(GetOperationTypes(create, &t));
  ASSERT_NE(t.metadata, nullptr) << t.metadata_name;
  ASSERT_NE(t.response, nullptr) << t.response_name;
  EXPECT_EQ(t.metadata->full_name(), "tarvon.rozuz.resourcemanager.v1.CreateFolderMetadata");
  EXPECT_EQ(t.response->full_name(), "tarvon.rozuz.resourcemanager.v1.Folder");
}

TEST(SchemaOptions, ResolvesNamesOutwardFromScope) {
  struct Case {
    std::string_view scope, name, want;
  };
  const Case cases[] = {
      {"tarvon.rozuz.resourcemanager.v1", "Folder", "tarvon.rozuz.resourcemanager.v1.Folder"},
      {"tarvon.rozuz.resourcemanager.v1", "google.protobuf.Empty", "google.protobuf.Empty"},
      {"tarvon.rozuz.resourcemanager.v1", ".google.protobuf.Empty", "google.protobuf.Empty"},
      {"tarvon.rozuz.compute.v1", "operation.Operation", "tarvon.rozuz.operation.Operation"},
      {"tarvon.rozuz.compute.v1", "NoSuchType", ""},
      {"tarvon.rozuz.compute.v1", "", ""},
  };
  for (const Case& c : cases) {
    const pb::Descriptor* d = ResolveMessageName(c.scope, c.name);
    EXPECT_EQ(d ? d->full_name() : "", c.want) << c.scope << " / " << c.name;
  }
}

}  // namespace
}  // namespace tq::schema

namespace tq::schema {
namespace {

std::set<std::string> KnownUnresolved() {
  std::set<std::string> known;
  std::ifstream in(std::string(TQ_SCHEMA_SRC_DIR) + "/unresolved_operation_types.txt");
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line[0] != '#') known.insert(line);
  }
  return known;
}

// Every operation-returning method of the schema names types the pool knows,
// but for the listed gaps, and the list holds no method that resolves.
TEST(SchemaOptions, EveryOperationOptionResolves) {
  std::set<std::string> known = KnownUnresolved();
  ASSERT_FALSE(known.empty());
  std::vector<std::string> unresolved;
  int methods = 0;
  for (const std::string& name : AllFileNames()) {
    const google::protobuf::FileDescriptor* f = Pool()->FindFileByName(name);
    ASSERT_NE(f, nullptr) << name;
    for (int s = 0; s < f->service_count(); ++s) {
      for (int m = 0; m < f->service(s)->method_count(); ++m) {
        OperationTypes t;
        if (!GetOperationTypes(f->service(s)->method(m), &t)) continue;
        ++methods;
        const std::string& method = f->service(s)->method(m)->full_name();
        // An option may name a response only.
        bool resolved = (t.metadata != nullptr || t.metadata_name.empty()) && t.response != nullptr;
        if (!resolved && known.erase(method) == 0) {
          unresolved.push_back(method + " (" + t.metadata_name + ", " + t.response_name + ")");
        } else if (resolved && known.count(method)) {
          ADD_FAILURE() << method << " resolves now: remove it from the list";
          known.erase(method);
        }
      }
    }
  }
  EXPECT_GT(methods, 1000);
  for (const std::string& u : unresolved) ADD_FAILURE() << "does not resolve: " << u;
  for (const std::string& k : known) ADD_FAILURE() << "listed but not in the schema: " << k;
}

}  // namespace
}  // namespace tq::schema
