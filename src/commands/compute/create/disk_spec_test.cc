#include "commands/compute/create/disk_spec.h"

#include <gtest/gtest.h>

#include "commands/compute/create/test_util.h"
#include "tarvon/rozuz/compute/v1/disk_placement_group_service.pb.h"
#include "tarvon/rozuz/compute/v1/filesystem_service.pb.h"
#include "tarvon/rozuz/compute/v1/image.pb.h"
#include "tarvon/rozuz/compute/v1/image_service.pb.h"
#include "tarvon/rozuz/compute/v1/snapshot.pb.h"
#include "tarvon/rozuz/compute/v1/snapshot_service.pb.h"
#include "tarvon/rozuz/kms/v1/symmetric_key_service.pb.h"

namespace tq::commands::compute::create {
namespace {

using testing::ParseOccurrence;
constexpr int64_t kGiB = int64_t{1} << 30;

class DiskSpecTest : public testing::FakeCloudRunTest {
 protected:
  lib::errors::Result<compute_v1::AttachedDiskSpec> Create(const std::string& text,
                                                           const std::string& image_folder = "",
                                                           bool boot = false) {
    auto elem = ParseOccurrence<CreateDiskSpec>(text);
    if (!elem.ok()) return elem.error();
    return (*elem)->Parse(*run_, image_folder, boot);
  }
};

TEST_F(DiskSpecTest, CreatedDiskKeys) {
  auto spec = Create("name=d,size=20,block-size=8K,device-name=dev,image-id=i1");
  ASSERT_TRUE(spec.ok()) << spec.error();
  EXPECT_EQ(spec->mode(), compute_v1::AttachedDiskSpec::READ_WRITE);
  EXPECT_EQ(spec->device_name(), "dev");
  EXPECT_FALSE(spec->auto_delete());
  const auto& d = spec->disk_spec();
  EXPECT_EQ(d.name(), "d");
  EXPECT_EQ(d.size(), 20 * kGiB);
  EXPECT_EQ(d.block_size(), 8192);
  EXPECT_EQ(d.image_id(), "i1");
  EXPECT_EQ(d.type_id(), "network-hdd");
  EXPECT_FALSE(d.has_disk_placement_policy());
  EXPECT_EQ(d.kms_key_id(), "");
}

TEST_F(DiskSpecTest, AutoDeleteDefaultsAndTypes) {
  struct Case {
    std::string text;
    bool boot;
    bool auto_delete;
    std::string type;
  };
  std::vector<Case> cases = {
      {"name=a", false, false, "network-hdd"},
      {"name=a", true, true, "network-hdd"},
      {"auto-delete=false", true, false, "network-hdd"},
      {"auto-delete", false, true, "network-hdd"},
      {"type=", false, false, ""},
      {"type=network-nvme", false, false, "network-nvme"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto spec = Create(c.text, "", c.boot);
    ASSERT_TRUE(spec.ok()) << spec.error();
    EXPECT_EQ(spec->auto_delete(), c.auto_delete);
    EXPECT_EQ(spec->disk_spec().type_id(), c.type);
  }
}

TEST_F(DiskSpecTest, NamesResolveInTheirFolders) {
  compute_v1::ListSnapshotsResponse snapshots;
  auto* snap = snapshots.add_snapshots();
  snap->set_id("snap1");
  snap->set_name("s");
  Script("tarvon.rozuz.compute.v1.SnapshotService.List", snapshots);
  compute_v1::ListImagesResponse images;
  auto* image = images.add_images();
  image->set_id("img1");
  image->set_name("im");
  Script("tarvon.rozuz.compute.v1.ImageService.List", images);
  compute_v1::Image latest;
  latest.set_id("img-fam");
  Script("tarvon.rozuz.compute.v1.ImageService.GetLatestByFamily", latest);
  compute_v1::ListDiskPlacementGroupsResponse groups;
  auto* group = groups.add_disk_placement_groups();
  group->set_id("dpg1");
  group->set_name("g");
  Script("tarvon.rozuz.compute.v1.DiskPlacementGroupService.List", groups);
  tarvon::rozuz::kms::v1::ListSymmetricKeysResponse keys;
  auto* key = keys.add_keys();
  key->set_id("key1");
  key->set_name("k");
  Script("tarvon.rozuz.kms.v1.SymmetricKeyService.List", keys);

  auto spec = Create(
      "snapshot-name=s,disk-placement-group-name=g,disk-placement-group-partition=2,"
      "kms-key-name=k");
  ASSERT_TRUE(spec.ok()) << spec.error();
  EXPECT_EQ(spec->disk_spec().snapshot_id(), "snap1");
  EXPECT_EQ(spec->disk_spec().disk_placement_policy().placement_group_id(), "dpg1");
  EXPECT_EQ(spec->disk_spec().disk_placement_policy().placement_group_partition(), 2);
  EXPECT_EQ(spec->disk_spec().kms_key_id(), "key1");

  // image-name: the element's folder, then the command's, then the profile's.
  struct Case {
    std::string text;
    std::string command_folder;
    std::string want_folder;
  };
  std::vector<Case> cases = {
      {"image-name=im,image-folder-id=f-elem", "f-cmd", "f-elem"},
      {"image-name=im", "f-cmd", "f-cmd"},
      {"image-name=im", "", "tf1folder"},
      {"image-family=fam", "f-cmd", "f-cmd"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    fake_.ClearCalls();
    auto got = Create(c.text, c.command_folder);
    ASSERT_TRUE(got.ok()) << got.error();
    if (c.text.rfind("image-family", 0) == 0) {
      EXPECT_EQ(got->disk_spec().image_id(), "img-fam");
      auto calls = fake_.Calls("tarvon.rozuz.compute.v1.ImageService.GetLatestByFamily");
      ASSERT_EQ(calls.size(), 1u);
      compute_v1::GetImageLatestByFamilyRequest req;
      ASSERT_TRUE(calls[0].RequestAs(&req));
      EXPECT_EQ(req.folder_id(), c.want_folder);
      EXPECT_EQ(req.family(), "fam");
    } else {
      EXPECT_EQ(got->disk_spec().image_id(), "img1");
      auto calls = fake_.Calls("tarvon.rozuz.compute.v1.ImageService.List");
      ASSERT_EQ(calls.size(), 1u);
      compute_v1::ListImagesRequest req;
      ASSERT_TRUE(calls[0].RequestAs(&req));
      EXPECT_EQ(req.folder_id(), c.want_folder);
    }
  }
}

TEST_F(DiskSpecTest, PartitionWithoutGroupIsIgnored) {
  auto spec = Create("disk-placement-group-partition=3");
  ASSERT_TRUE(spec.ok()) << spec.error();
  EXPECT_FALSE(spec->disk_spec().has_disk_placement_policy());
}

TEST_F(DiskSpecTest, ContainerVariantKnowsOnlyTheBasicKeys) {
  for (const std::string text : {"image-id=x", "snapshot-id=x", "kms-key-id=k", "block-size=4K"}) {
    SCOPED_TRACE(text);
    auto elem = ParseOccurrence<CreateDiskSpec>(text, /*coi=*/true);
    ASSERT_FALSE(elem.ok());
    EXPECT_NE(elem.error().Text().find("unknown property"), std::string::npos) << elem.error();
  }
  auto elem =
      ParseOccurrence<CreateDiskSpec>("name=b,type=t,size=5,device-name=d,auto-delete", true);
  ASSERT_TRUE(elem.ok()) << elem.error();
}

TEST_F(DiskSpecTest, ParseFailures) {
  struct Case {
    std::string text;
    std::string message;
  };
  std::vector<Case> cases = {
      {"snapshot-id=a,image-id=b",
       "maximum one of '--snapshot-name', '--snapshot-id', '--image-name', '--image-id' or "
       "'--image-family' should be set"},
      {"disk-placement-group-id=a,disk-placement-group-name=b",
       "maximum one of '--disk-placement-group-id' or '--disk-placement-group-name' should be "
       "set"},
      {"kms-key-id=a,kms-key-name=b",
       "maximum one of '--kms-key-id' or '--kms-key-name' should be set"},
      {"mode=ro", "value for 'mode' should be 'rw', not 'ro'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto spec = Create(c.text);
    ASSERT_FALSE(spec.ok());
    EXPECT_EQ(spec.error().Text(), c.message);
  }
  auto bad_size = ParseOccurrence<CreateDiskSpec>("size=1.5G");
  EXPECT_FALSE(bad_size.ok());
}

TEST_F(DiskSpecTest, ExistingLocalAndFilesystem) {
  compute_v1::ListFilesystemsResponse filesystems;
  auto* f = filesystems.add_filesystems();
  f->set_id("fs-id");
  f->set_name("shared");
  Script("tarvon.rozuz.compute.v1.FilesystemService.List", filesystems);

  auto existing = ParseOccurrence<ExistingDiskSpec>("disk-id=d1");
  ASSERT_TRUE(existing.ok());
  auto disk = (*existing)->Parse(*run_);
  ASSERT_TRUE(disk.ok()) << disk.error();
  EXPECT_EQ(disk->disk_id(), "d1");
  EXPECT_FALSE(disk->auto_delete());
  EXPECT_EQ(disk->mode(), compute_v1::AttachedDiskSpec::READ_WRITE);

  auto both = ParseOccurrence<ExistingDiskSpec>("disk-id=d1,disk-name=x");
  ASSERT_TRUE(both.ok());
  auto refused = (*both)->Parse(*run_);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().Text(),
            "exactly one of '--disk-name' or '--disk-id' should be set, but '--disk-name' and "
            "'--disk-id' are set");

  auto local = ParseOccurrence<LocalDiskSpec>("size=4096,kms-key-name=");
  ASSERT_TRUE(local.ok());
  auto local_spec = (*local)->Parse(*run_);
  ASSERT_TRUE(local_spec.ok()) << local_spec.error();
  EXPECT_EQ(local_spec->size(), 4096);
  EXPECT_TRUE(local_spec->has_physical_local_disk());
  EXPECT_EQ(local_spec->physical_local_disk().kms_key_id(), "");
  EXPECT_TRUE(fake_.Calls("tarvon.rozuz.kms.v1.SymmetricKeyService.List").empty());

  auto no_size = ParseOccurrence<LocalDiskSpec>("size=0");
  ASSERT_TRUE(no_size.ok());
  auto no_size_spec = (*no_size)->Parse(*run_);
  ASSERT_FALSE(no_size_spec.ok());
  EXPECT_EQ(no_size_spec.error().Text(), "local disk size must be specified");

  auto fs = ParseOccurrence<FilesystemSpec>("filesystem-name=shared,mode=ro,device-name=data");
  ASSERT_TRUE(fs.ok());
  auto fs_spec = (*fs)->Parse(*run_);
  ASSERT_TRUE(fs_spec.ok()) << fs_spec.error();
  EXPECT_EQ(fs_spec->filesystem_id(), "fs-id");
  EXPECT_EQ(fs_spec->mode(), compute_v1::AttachedFilesystemSpec::READ_ONLY);
  EXPECT_EQ(fs_spec->device_name(), "data");

  auto none = ParseOccurrence<FilesystemSpec>("mode=rw");
  ASSERT_TRUE(none.ok());
  auto none_spec = (*none)->Parse(*run_);
  ASSERT_FALSE(none_spec.ok());
  EXPECT_EQ(none_spec.error().Text(),
            "exactly one of '--filesystem-name' or '--filesystem-id' should be set, but nothing "
            "is set");
}

TEST_F(DiskSpecTest, CreatedDiskSizes) {
  compute_v1::Image image;
  image.set_id("i");
  image.set_storage_size(3 * kGiB);
  Script("tarvon.rozuz.compute.v1.ImageService.Get", image);
  compute_v1::Snapshot snapshot;
  snapshot.set_id("s");
  snapshot.set_disk_size(kGiB + 1);
  Script("tarvon.rozuz.compute.v1.SnapshotService.Get", snapshot);

  std::vector<compute_v1::AttachedDiskSpec> specs(5);
  specs[0].mutable_disk_spec()->set_image_id("i");
  specs[1].mutable_disk_spec()->set_snapshot_id("s");
  specs[2].mutable_disk_spec();
  specs[3].mutable_disk_spec()->set_size(7);
  specs[3].mutable_disk_spec()->set_image_id("i");
  specs[4].set_disk_id("existing");
  std::vector<compute_v1::AttachedDiskSpec*> ptrs;
  for (auto& s : specs) ptrs.push_back(&s);
  ASSERT_FALSE(SetCreatedDiskSizes(*run_, ptrs));
  EXPECT_EQ(specs[0].disk_spec().size(), 3 * kGiB);
  EXPECT_EQ(specs[1].disk_spec().size(), 2 * kGiB);
  EXPECT_EQ(specs[2].disk_spec().size(), 150 * kGiB);
  EXPECT_EQ(specs[3].disk_spec().size(), 7);
  EXPECT_FALSE(specs[4].has_disk_spec());
}

}  // namespace
}  // namespace tq::commands::compute::create
