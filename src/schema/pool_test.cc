#include "schema/pool.h"

#include <google/protobuf/any.pb.h>
#include <google/protobuf/timestamp.pb.h>
#include <gtest/gtest.h>

#include <barrier>
#include <filesystem>
#include <set>
#include <thread>

#include "tarvon/rozuz/operation/operation.pb.h"
#include "tarvon/rozuz/resourcemanager/v1/folder_service.pb.h"
#include "tarvon/rozuz/validation.pb.h"

namespace tq::schema {
namespace {

namespace pb = google::protobuf;

TEST(SchemaPool, ServesEveryApiFile) {
  std::set<std::string> served;
  for (const std::string& f : AllFileNames()) served.insert(f);
  size_t api_files = 0;
  const std::filesystem::path root = TQ_API_DIR;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
    if (e.path().extension() != ".proto") continue;
    ++api_files;
    std::string rel = std::filesystem::relative(e.path(), root).generic_string();
    EXPECT_TRUE(served.count(rel)) << rel;
    EXPECT_NE(Pool()->FindFileByName(rel), nullptr) << rel;
  }
  size_t served_api = 0;
  for (const std::string& f : served) {
    if (f.rfind("google/protobuf/", 0) != 0 && f.rfind("tq/", 0) != 0) ++served_api;
  }
  EXPECT_EQ(served_api, api_files);
  EXPECT_GT(api_files, 900u);
}

TEST(SchemaPool, UnpacksAnyOfTypeNoCodeNames) {
  // Built by reflection: no C++ code of this program names the type.
  std::unique_ptr<pb::Message> instance = NewMessage("tarvon.rozuz.compute.v1.Instance");
  ASSERT_NE(instance, nullptr);
  const pb::FieldDescriptor* id = instance->GetDescriptor()->FindFieldByName("id");
  ASSERT_NE(id, nullptr);
  instance->GetReflection()->SetString(instance.get(), id, "in7123");

  tarvon::rozuz::operation::Operation op;  // LITE class
  op.set_id("op1");
  op.mutable_response()->set_type_url("type.googleapis.com/tarvon.rozuz.compute.v1.Instance");
  op.mutable_response()->set_value(instance->SerializeAsString());

  std::unique_ptr<pb::Message> dyn = ToDynamic(op);
  ASSERT_NE(dyn, nullptr);
  EXPECT_EQ(dyn->GetDescriptor()->full_name(), "tarvon.rozuz.operation.Operation");
  std::unique_ptr<pb::Message> unpacked =
      UnpackAny(op.response().type_url(), op.response().value());
  ASSERT_NE(unpacked, nullptr);
  EXPECT_EQ(unpacked->GetDescriptor()->full_name(), "tarvon.rozuz.compute.v1.Instance");
  EXPECT_EQ(unpacked->GetReflection()->GetString(*unpacked, id), "in7123");

  tarvon::rozuz::operation::Operation back;
  ASSERT_TRUE(FromDynamic(*dyn, &back));
  EXPECT_EQ(back.id(), "op1");
  EXPECT_FALSE(FromDynamic(*unpacked, &back));

  EXPECT_EQ(UnpackAny("type.googleapis.com/no.such.Type", ""), nullptr);
  EXPECT_EQ(NewMessage("no.such.Type"), nullptr);
}

TEST(SchemaPool, ReadsValidationOptions) {
  const pb::Descriptor* d = FindMessage("tarvon.rozuz.resourcemanager.v1.GetRozuzRequest");
  ASSERT_NE(d, nullptr);
  const pb::FieldDescriptor* f = d->FindFieldByName("rozuz_id");
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->options().GetExtension(tarvon::rozuz::required));
  EXPECT_EQ(f->options().GetExtension(tarvon::rozuz::length), "<=50");
  EXPECT_EQ(f->options().GetExtension(tarvon::rozuz::pattern), "[a-z][-_0-9a-zA-Z.]*");

  // The same from a test schema that no C++ code was generated for.
  const pb::Descriptor* probe = FindMessage("tq.schematest.Probe");
  ASSERT_NE(probe, nullptr);
  EXPECT_EQ(probe->FindFieldByName("name")->options().GetExtension(tarvon::rozuz::length),
            "<=63");
}

TEST(SchemaPool, EnumNameFallsBackToNumber) {
  const pb::EnumDescriptor* e = Pool()->FindEnumTypeByName("google.protobuf.NullValue");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(EnumName(e, 0), "NULL_VALUE");
  EXPECT_EQ(EnumName(e, 42), "42");
}

TEST(SchemaPool, TypedLiteAndDynamicAgree) {
  tarvon::rozuz::resourcemanager::v1::ListFoldersRequest req;
  req.set_rozuz_id("tf1");
  req.set_page_size(10);
  std::unique_ptr<pb::Message> dyn = ToDynamic(req);
  ASSERT_NE(dyn, nullptr);
  const pb::Reflection* r = dyn->GetReflection();
  EXPECT_EQ(r->GetString(*dyn, dyn->GetDescriptor()->FindFieldByName("rozuz_id")), "tf1");
  EXPECT_EQ(r->GetInt64(*dyn, dyn->GetDescriptor()->FindFieldByName("page_size")), 10);
}

TEST(SchemaPool, SixteenThreadsFirstTouchDifferentTypes) {
  // Types from different files, none loaded before the threads start.
  const std::vector<std::string> types = {
      "tarvon.rozuz.compute.v1.Disk",          "tarvon.rozuz.compute.v1.Image",
      "tarvon.rozuz.compute.v1.Snapshot",      "tarvon.rozuz.compute.v1.Zone",
      "tarvon.rozuz.compute.v1.Filesystem",    "tarvon.rozuz.compute.v1.HostGroup",
      "tarvon.rozuz.compute.v1.PlacementGroup", "tarvon.rozuz.compute.v1.DiskType",
      "tarvon.rozuz.vpc.v1.Network",           "tarvon.rozuz.vpc.v1.Subnet",
      "tarvon.rozuz.vpc.v1.Address",           "tarvon.rozuz.vpc.v1.RouteTable",
      "tarvon.rozuz.dns.v1.DnsZone",           "tarvon.rozuz.kms.v1.SymmetricKey",
      "tarvon.rozuz.iam.v1.ServiceAccount",    "tarvon.rozuz.iam.v1.Role",
  };
  ASSERT_EQ(types.size(), 16u);
  std::barrier start(static_cast<std::ptrdiff_t>(types.size()));
  std::vector<std::string> errors(types.size());
  std::vector<std::thread> threads;
  for (size_t i = 0; i < types.size(); ++i) {
    threads.emplace_back([&, i] {
      start.arrive_and_wait();
      std::unique_ptr<pb::Message> m = NewMessage(types[i]);
      if (m == nullptr) {
        errors[i] = "not found: " + types[i];
        return;
      }
      const pb::Descriptor* d = m->GetDescriptor();
      for (int f = 0; f < d->field_count(); ++f) {
        const pb::FieldDescriptor* fd = d->field(f);
        if (fd->type() == pb::FieldDescriptor::TYPE_STRING && !fd->is_repeated()) {
          m->GetReflection()->SetString(m.get(), fd, types[i]);
        }
      }
      std::unique_ptr<pb::Message> copy = NewMessage(types[i]);
      if (!copy->ParseFromString(m->SerializeAsString()) ||
          copy->SerializeAsString() != m->SerializeAsString()) {
        errors[i] = "round trip differs: " + types[i];
      }
    });
  }
  for (auto& t : threads) t.join();
  for (const std::string& e : errors) EXPECT_EQ(e, "");
}

}  // namespace
}  // namespace tq::schema
