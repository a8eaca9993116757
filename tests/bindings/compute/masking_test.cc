// Masking of the compute messages before they are logged: instance metadata
// in CRC form, metadata upserts and serial output hidden, export credentials
// hidden, instances and operations inside list responses masked in turn.
#include <gmock/gmock.h>
#include <google/protobuf/text_format.h>
#include <google/protobuf/util/message_differencer.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "lib/mask/masker.h"
#include "schema/pool.h"

namespace tq {
namespace {

namespace pb = google::protobuf;

constexpr char kHidden[] = "*** hidden ***";

std::string Compute(const std::string& name) { return "tarvon.rozuz.compute.v1." + name; }

std::unique_ptr<pb::Message> Parse(const std::string& type, const std::string& text) {
  std::unique_ptr<pb::Message> m = schema::NewMessage(type);
  EXPECT_NE(m, nullptr) << type;
  if (m != nullptr) EXPECT_TRUE(pb::TextFormat::ParseFromString(text, m.get())) << text;
  return m;
}

// The string map `field` of `m` as a std::map.
std::map<std::string, std::string> MapOf(const pb::Message& m, const std::string& field) {
  std::map<std::string, std::string> out;
  const pb::FieldDescriptor* f = m.GetDescriptor()->FindFieldByName(field);
  EXPECT_NE(f, nullptr) << field;
  if (f == nullptr) return out;
  const pb::Reflection* r = m.GetReflection();
  for (int i = 0; i < r->FieldSize(m, f); ++i) {
    const pb::Message& entry = r->GetRepeatedMessage(m, f, i);
    const pb::Descriptor* d = entry.GetDescriptor();
    out[entry.GetReflection()->GetString(entry, d->FindFieldByName("key"))] =
        entry.GetReflection()->GetString(entry, d->FindFieldByName("value"));
  }
  return out;
}

std::string Str(const pb::Message& m, const std::string& field) {
  const pb::FieldDescriptor* f = m.GetDescriptor()->FindFieldByName(field);
  EXPECT_NE(f, nullptr) << field;
  return f == nullptr ? "" : m.GetReflection()->GetString(m, f);
}

const pb::Message& Sub(const pb::Message& m, const std::string& field, int index = -1) {
  const pb::FieldDescriptor* f = m.GetDescriptor()->FindFieldByName(field);
  EXPECT_NE(f, nullptr) << field;
  return index < 0 ? m.GetReflection()->GetMessage(m, f)
                   : m.GetReflection()->GetRepeatedMessage(m, f, index);
}

const std::string k31(31, 'a');
const std::string k32(32, 'a');
const std::string kCrc32a = "*** Hidden. (CRC-32c: B980F10B) ***";
// 16 two-byte characters and 11 three-byte characters: 32 and 33 bytes.
const std::string k16TwoByte = [] {
  std::string s;
  for (int i = 0; i < 16; ++i) s += "\xc3\xa9";
  return s;
}();
const std::string k11ThreeByte = [] {
  std::string s;
  for (int i = 0; i < 11; ++i) s += "\xe2\x82\xac";
  return s;
}();

std::string MetadataText(const std::map<std::string, std::string>& values) {
  std::string text;
  for (const auto& [k, v] : values) {
    text += "metadata { key: \"" + k + "\" value: \"" + pb::CEscape(v) + "\" } ";
  }
  return text;
}

const std::map<std::string, std::string> kMetadata = {
    {"empty", ""},
    {"short", k31},
    {"exact", k32},
    {"two-byte", k16TwoByte},
    {"three-byte", k11ThreeByte},
    {"user-data", "#cloud-config\npassword: x"},
};
const std::map<std::string, std::string> kMaskedMetadata = {
    {"empty", ""},
    {"short", kHidden},
    {"exact", kCrc32a},
    {"two-byte", "*** Hidden. (CRC-32c: 7E3C6FC9) ***"},
    {"three-byte", "*** Hidden. (CRC-32c: F738CD73) ***"},
    {"user-data", kHidden},
};

// Instance, and the create and update requests, take the CRC form on every
// metadata value and leave keys, labels and everything else alone.
TEST(ComputeMasking, MetadataTakesTheCrcForm) {
  for (const char* type : {"Instance", "CreateInstanceRequest", "UpdateInstanceRequest"}) {
    std::unique_ptr<pb::Message> m =
        Parse(Compute(type), MetadataText(kMetadata) +
                                 R"(labels { key: "l" value: "a-label-that-is-long-enough-to-crc" }
                                    description: "a description")");
    ASSERT_NE(m, nullptr);
    lib::mask::HideSensitive(m.get());
    EXPECT_EQ(MapOf(*m, "metadata"), kMaskedMetadata) << type;
    EXPECT_EQ(MapOf(*m, "labels"),
              (std::map<std::string, std::string>{{"l", "a-label-that-is-long-enough-to-crc"}}))
        << type;
    EXPECT_EQ(Str(*m, "description"), "a description") << type;
  }
}

TEST(ComputeMasking, MaskingTwice) {
  std::unique_ptr<pb::Message> m =
      Parse(Compute("Instance"), MetadataText({{"short", k31}, {"exact", k32}}));
  ASSERT_NE(m, nullptr);
  lib::mask::HideSensitive(m.get());
  lib::mask::HideSensitive(m.get());
  // "*** hidden ***" is 14 bytes and stays; the 35-byte CRC text gets its own.
  EXPECT_EQ(MapOf(*m, "metadata"),
            (std::map<std::string, std::string>{{"short", kHidden},
                                                {"exact", "*** Hidden. (CRC-32c: 2F6F0300) ***"}}));
}

TEST(ComputeMasking, InstanceWithoutMetadataIsUnchanged) {
  const std::string text =
      R"(id: "i1" name: "n" labels { key: "k" value: "0123456789abcdef0123456789abcdef" }
      boot_disk { disk_id: "d" device_name: "0123456789abcdef0123456789abcdef" }
      network_interfaces { index: "0" primary_v4_address { address: "10.0.0.1" } })";
  std::unique_ptr<pb::Message> m = Parse(Compute("Instance"), text);
  std::unique_ptr<pb::Message> want = Parse(Compute("Instance"), text);
  ASSERT_NE(m, nullptr);
  lib::mask::HideSensitive(m.get());
  EXPECT_TRUE(pb::util::MessageDifferencer::Equals(*m, *want)) << m->DebugString();
  lib::mask::HideSensitive(nullptr);  // an absent message is left alone
}

TEST(ComputeMasking, MetadataUpsertIsHiddenAndDeleteKeysStay) {
  std::unique_ptr<pb::Message> m = Parse(Compute("UpdateInstanceMetadataRequest"), R"(
      instance_id: "i1" delete: "old-key" delete: "ssh-keys"
      upsert { key: "one" value: "x" } upsert { key: "empty" value: "" }
      upsert { key: "long" value: "0123456789abcdef0123456789abcdef0123" })");
  ASSERT_NE(m, nullptr);
  lib::mask::HideSensitive(m.get());
  EXPECT_EQ(MapOf(*m, "upsert"), (std::map<std::string, std::string>{
                                     {"one", kHidden}, {"empty", ""}, {"long", kHidden}}));
  const pb::FieldDescriptor* del = m->GetDescriptor()->FindFieldByName("delete");
  ASSERT_EQ(m->GetReflection()->FieldSize(*m, del), 2);
  EXPECT_EQ(m->GetReflection()->GetRepeatedString(*m, del, 0), "old-key");
  EXPECT_EQ(m->GetReflection()->GetRepeatedString(*m, del, 1), "ssh-keys");
  EXPECT_EQ(Str(*m, "instance_id"), "i1");
}

TEST(ComputeMasking, SerialOutput) {
  struct Case {
    std::string contents, want;
  } cases[] = {{"", ""}, {"x", kHidden}, {"login: root\nPassword: " + k32, kHidden}};
  for (const Case& c : cases) {
    std::unique_ptr<pb::Message> m = Parse(Compute("GetInstanceSerialPortOutputResponse"),
                                           "contents: \"" + pb::CEscape(c.contents) + "\"");
    ASSERT_NE(m, nullptr);
    lib::mask::HideSensitive(m.get());
    EXPECT_EQ(Str(*m, "contents"), c.want);
  }
}

// The three list responses that carry whole instances mask each one.
TEST(ComputeMasking, ListedInstances) {
  for (const char* type : {"ListInstancesResponse", "ListPlacementGroupInstancesResponse",
                           "ListReservedInstancePoolInstancesResponse",
                           "ListGpuClusterInstancesResponse", "ListHostGroupInstancesResponse"}) {
    std::unique_ptr<pb::Message> m =
        Parse(Compute(type), "instances { id: \"i1\" " + MetadataText(kMetadata) +
                                 "} instances { id: \"i2\" } "
                                 "instances { id: \"i3\" metadata { key: \"k\" value: \"v\" } } "
                                 "next_page_token: \"0123456789abcdef0123456789abcdef\"");
    ASSERT_NE(m, nullptr);
    lib::mask::HideSensitive(m.get());
    EXPECT_EQ(MapOf(Sub(*m, "instances", 0), "metadata"), kMaskedMetadata) << type;
    EXPECT_EQ(Str(Sub(*m, "instances", 0), "id"), "i1") << type;
    EXPECT_TRUE(MapOf(Sub(*m, "instances", 1), "metadata").empty()) << type;
    EXPECT_EQ(MapOf(Sub(*m, "instances", 2), "metadata"),
              (std::map<std::string, std::string>{{"k", kHidden}}))
        << type;
    EXPECT_EQ(Str(*m, "next_page_token"), "0123456789abcdef0123456789abcdef") << type;
  }
}

// An operation's response packed as an Instance is masked; its metadata has
// nothing to mask and stays byte for byte.
TEST(ComputeMasking, OperationsOfTheListResponses) {
  std::unique_ptr<pb::Message> instance =
      Parse(Compute("Instance"), R"(id: "i1" metadata { key: "k" value: ")" + k32 + "\" }");
  std::unique_ptr<pb::Message> meta = Parse(Compute("CreateInstanceMetadata"),
                                            R"(instance_id: "0123456789abcdef0123456789abcdef")");
  ASSERT_NE(instance, nullptr);
  ASSERT_NE(meta, nullptr);
  const std::string op_text =
      "operations { id: \"op1\" done: true metadata { type_url: "
      "\"type.googleapis.com/tarvon.rozuz.compute.v1.CreateInstanceMetadata\" value: \"" +
      pb::CEscape(meta->SerializeAsString()) +
      "\" } response { type_url: \"type.googleapis.com/tarvon.rozuz.compute.v1.Instance\" "
      "value: \"" +
      pb::CEscape(instance->SerializeAsString()) + "\" } } ";
  for (const char* type :
       {"ListInstanceOperationsResponse", "ListPlacementGroupOperationsResponse",
        "ListReservedInstancePoolOperationsResponse", "ListSnapshotOperationsResponse",
        "ListSnapshotScheduleOperationsResponse", "ListDiskOperationsResponse",
        "ListDiskPlacementGroupOperationsResponse", "ListImageOperationsResponse",
        "ListFilesystemOperationsResponse", "ListGpuClusterOperationsResponse",
        "ListHostGroupOperationsResponse"}) {
    std::unique_ptr<pb::Message> m =
        Parse(Compute(type), op_text + "operations { id: \"op2\" } next_page_token: \"t\"");
    ASSERT_NE(m, nullptr);
    lib::mask::HideSensitive(m.get());
    const pb::Message& op = Sub(*m, "operations", 0);
    const pb::Message& response = Sub(op, "response");
    std::unique_ptr<pb::Message> got =
        schema::UnpackAny(Str(response, "type_url"), Str(response, "value"));
    ASSERT_NE(got, nullptr) << type;
    EXPECT_EQ(MapOf(*got, "metadata"), (std::map<std::string, std::string>{{"k", kCrc32a}}))
        << type;
    EXPECT_EQ(Str(Sub(op, "metadata"), "value"), meta->SerializeAsString()) << type;
    EXPECT_EQ(Str(Sub(*m, "operations", 1), "id"), "op2") << type;
    EXPECT_EQ(Str(*m, "next_page_token"), "t") << type;

    // An empty list stays empty.
    std::unique_ptr<pb::Message> empty = Parse(Compute(type), "next_page_token: \"t\"");
    lib::mask::HideSensitive(empty.get());
    EXPECT_EQ(empty->SerializeAsString(),
              Parse(Compute(type), "next_page_token: \"t\"")->SerializeAsString());
  }
}

TEST(ComputeMasking, ExportCredentials) {
  struct Case {
    std::string credentials;  // text of the credentials, or empty for none
    std::string want_key, want_secret;
  } cases[] = {
      {R"(credentials { access_key_id: "AKIA" secret_access_key: "s3cr3t" })", kHidden, kHidden},
      {R"(credentials { access_key_id: "" secret_access_key: "s3cr3t" })", "", kHidden},
      {R"(credentials { access_key_id: "AKIA" })", kHidden, ""},
      {"", "", ""},
  };
  for (auto [type, id] : {std::pair{"ExportSnapshotRequest", "snapshot_id"},
                          std::pair{"ExportImageRequest", "image_id"}}) {
    const std::string rest = std::string(id) +
                             R"(: "snap1" destination { endpoint: "https://storage" region: "r1"
         bucket: "b" prefix: "p/" } )";
    for (const Case& c : cases) {
      std::unique_ptr<pb::Message> m = Parse(Compute(type), rest + c.credentials);
      ASSERT_NE(m, nullptr);
      lib::mask::HideSensitive(m.get());
      std::string once = m->SerializeAsString();
      const pb::FieldDescriptor* creds = m->GetDescriptor()->FindFieldByName("credentials");
      EXPECT_EQ(m->GetReflection()->HasField(*m, creds), !c.credentials.empty());
      EXPECT_EQ(Str(Sub(*m, "credentials"), "access_key_id"), c.want_key) << c.credentials;
      EXPECT_EQ(Str(Sub(*m, "credentials"), "secret_access_key"), c.want_secret) << c.credentials;
      // The destination and the source id are not secrets.
      std::unique_ptr<pb::Message> plain = Parse(Compute(type), rest);
      EXPECT_TRUE(
          pb::util::MessageDifferencer::Equals(Sub(*m, "destination"), Sub(*plain, "destination")));
      EXPECT_EQ(Str(*m, id), "snap1");
      // Masking twice gives what masking once gave.
      lib::mask::HideSensitive(m.get());
      EXPECT_EQ(m->SerializeAsString(), once);
    }
  }
}

void CollectTypes(const pb::Descriptor* d, std::vector<const pb::Descriptor*>* out) {
  if (d->options().map_entry()) return;
  out->push_back(d);
  for (int i = 0; i < d->nested_type_count(); ++i) CollectTypes(d->nested_type(i), out);
}

// Exactly these types of the compute and maintenance files have masking.
TEST(ComputeMasking, TypesWithMasker) {
  const char* const files[] = {
      "tarvon/rozuz/compute/v1/instance.proto",
      "tarvon/rozuz/compute/v1/instance_service.proto",
      "tarvon/rozuz/compute/v1/placement_group.proto",
      "tarvon/rozuz/compute/v1/placement_group_service.proto",
      "tarvon/rozuz/compute/v1/reserved_instance_pool.proto",
      "tarvon/rozuz/compute/v1/reserved_instance_pool_service.proto",
      "tarvon/rozuz/compute/v1/snapshot.proto",
      "tarvon/rozuz/compute/v1/snapshot_service.proto",
      "tarvon/rozuz/compute/v1/snapshot_schedule.proto",
      "tarvon/rozuz/compute/v1/snapshot_schedule_service.proto",
      "tarvon/rozuz/compute/v1/zone.proto",
      "tarvon/rozuz/compute/v1/zone_service.proto",
      "tarvon/rozuz/compute/v1/kek.proto",
      "tarvon/rozuz/compute/v1/maintenance.proto",
      "tarvon/rozuz/compute/v1/export.proto",
      "tarvon/rozuz/compute/v1/application.proto",
      "tarvon/rozuz/compute/v1/hardware_generation.proto",
      "tarvon/rozuz/compute/v1/disk.proto",
      "tarvon/rozuz/compute/v1/disk_service.proto",
      "tarvon/rozuz/compute/v1/disk_type.proto",
      "tarvon/rozuz/compute/v1/disk_type_service.proto",
      "tarvon/rozuz/compute/v1/disk_placement_group.proto",
      "tarvon/rozuz/compute/v1/disk_placement_group_service.proto",
      "tarvon/rozuz/compute/v1/image.proto",
      "tarvon/rozuz/compute/v1/image_service.proto",
      "tarvon/rozuz/compute/v1/filesystem.proto",
      "tarvon/rozuz/compute/v1/filesystem_service.proto",
      "tarvon/rozuz/compute/v1/gpu_cluster.proto",
      "tarvon/rozuz/compute/v1/gpu_cluster_service.proto",
      "tarvon/rozuz/compute/v1/host_group.proto",
      "tarvon/rozuz/compute/v1/host_group_service.proto",
      "tarvon/rozuz/compute/v1/host_type.proto",
      "tarvon/rozuz/compute/v1/host_type_service.proto",
      "tarvon/rozuz/compute/v1/maintenance_service.proto",
      "tarvon/rozuz/compute/v1/package_options.proto",
      "tarvon/rozuz/maintenance/v2/change_freeze.proto",
      "tarvon/rozuz/maintenance/v2/common.proto",
  };
  const std::set<std::string> want = {
      "Instance",
      "ListInstancesResponse",
      "CreateInstanceRequest",
      "UpdateInstanceRequest",
      "GetInstanceSerialPortOutputResponse",
      "UpdateInstanceMetadataRequest",
      "ListInstanceOperationsResponse",
      "ListPlacementGroupInstancesResponse",
      "ListPlacementGroupOperationsResponse",
      "ListReservedInstancePoolOperationsResponse",
      "ListReservedInstancePoolInstancesResponse",
      "ExportSnapshotRequest",
      "ListSnapshotOperationsResponse",
      "ListSnapshotScheduleOperationsResponse",
      "ExportS3Credentials",
      "ListDiskOperationsResponse",
      "ListDiskPlacementGroupOperationsResponse",
      "ExportImageRequest",
      "ListImageOperationsResponse",
      "ListFilesystemOperationsResponse",
      "ListGpuClusterOperationsResponse",
      "ListGpuClusterInstancesResponse",
      "ListHostGroupInstancesResponse",
      "ListHostGroupOperationsResponse",
  };
  std::set<std::string> have;
  for (const char* name : files) {
    const pb::FileDescriptor* file = schema::Pool()->FindFileByName(name);
    ASSERT_NE(file, nullptr) << name;
    std::vector<const pb::Descriptor*> types;
    for (int i = 0; i < file->message_type_count(); ++i)
      CollectTypes(file->message_type(i), &types);
    for (const pb::Descriptor* d : types) {
      if (lib::mask::HasMasker(d)) {
        std::string n = d->full_name();
        const std::string prefix = "tarvon.rozuz.compute.v1.";
        have.insert(n.rfind(prefix, 0) == 0 ? n.substr(prefix.size()) : n);
      }
    }
  }
  EXPECT_EQ(have, want);
}

TEST(ComputeMasking, TableRowsNameFields) {
  for (const std::string& e : lib::mask::Masker::Default().TableErrors()) {
    EXPECT_EQ(e.find("compute.tsv"), std::string::npos) << e;
  }
}

}  // namespace
}  // namespace tq
