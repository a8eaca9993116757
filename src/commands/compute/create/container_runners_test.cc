#include "commands/compute/create/container_runners.h"

#include <gtest/gtest.h>

#include "commands/compute/create/test_util.h"
#include "schema/pool.h"
#include "tarvon/rozuz/compute/v1/disk.pb.h"
#include "tarvon/rozuz/compute/v1/image.pb.h"
#include "tarvon/rozuz/compute/v1/image_service.pb.h"
#include "tarvon/rozuz/compute/v1/instance.pb.h"
#include "tarvon/rozuz/compute/v1/instance_service.pb.h"
#include "tarvon/rozuz/vpc/v1/subnet_service.pb.h"

namespace tq::commands::compute::create {
namespace {

using testing::DoneOperation;
using testing::RunCommand;

constexpr char kCreate[] = "tarvon.rozuz.compute.v1.InstanceService.Create";
constexpr char kGet[] = "tarvon.rozuz.compute.v1.InstanceService.Get";
constexpr char kUpdateMetadata[] = "tarvon.rozuz.compute.v1.InstanceService.UpdateMetadata";
constexpr char kLatestByFamily[] = "tarvon.rozuz.compute.v1.ImageService.GetLatestByFamily";
constexpr char kImageGet[] = "tarvon.rozuz.compute.v1.ImageService.Get";
constexpr char kDiskGet[] = "tarvon.rozuz.compute.v1.DiskService.Get";

class ContainerRunnersTest : public testing::FakeCloudRunTest {
 protected:
  void SetUp() override {
    FakeCloudRunTest::SetUp();
    deps_->profile.compute_default_zone = "zone-a";
    compute_v1::Instance instance;
    instance.set_id("inst1");
    ASSERT_TRUE(
        fake_.Script(kCreate, DoneOperation(compute_v1::CreateInstanceMetadata(), instance)));
    ASSERT_TRUE(fake_.Script(
        kUpdateMetadata, DoneOperation(compute_v1::UpdateInstanceMetadataMetadata(), instance)));
    compute_v1::Image image;
    image.set_id("coi-img");
    image.set_family("container-optimized-image");
    image.set_storage_size(int64_t{1} << 30);
    Script(kLatestByFamily, image);
    Script(kImageGet, image);
    tarvon::rozuz::vpc::v1::ListSubnetsResponse subnets;
    auto* a = subnets.add_subnets();
    a->set_id("subnet-a");
    a->set_zone_id("zone-a");
    Script("tarvon.rozuz.vpc.v1.SubnetService.List", subnets);
  }

  lib::errors::Result<framework::Value> CreateWithContainer(const std::vector<std::string>& args) {
    auto runner = kit::RunnerOf(CreateWithContainerVerb());
    return RunCommand(*runner, deps_.get(), args);
  }
  lib::errors::Result<framework::Value> UpdateContainer(const std::vector<std::string>& args) {
    auto runner = kit::RunnerOf(UpdateContainerVerb());
    return RunCommand(*runner, deps_.get(), args);
  }

  template <class T>
  T Sent(const std::string& method) {
    auto calls = fake_.Calls(method);
    EXPECT_EQ(calls.size(), 1u) << method;
    T req;
    if (!calls.empty()) EXPECT_TRUE(calls[0].RequestAs(&req));
    return req;
  }

  // The instance that update-container reads: boot disk from a container image, `declaration`.
  void ScriptInstance(const std::string& declaration,
                      const std::string& family = "container-optimized-image") {
    fake_.ClearScripts();
    compute_v1::Instance instance;
    instance.set_id("inst1");
    ASSERT_TRUE(fake_.Script(
        kUpdateMetadata, DoneOperation(compute_v1::UpdateInstanceMetadataMetadata(), instance)));
    instance.mutable_boot_disk()->set_disk_id("boot1");
    if (!declaration.empty()) (*instance.mutable_metadata())[kDeclarationKey] = declaration;
    Script(kGet, instance);
    compute_v1::Disk disk;
    disk.set_id("boot1");
    disk.set_source_image_id("img-src");
    Script(kDiskGet, disk);
    compute_v1::Image image;
    image.set_id("img-src");
    image.set_family(family);
    Script(kImageGet, image);
  }
};

TEST_F(ContainerRunnersTest, DeclarationFromFlags) {
  ASSERT_FALSE(fs_.WriteFile("/env", "A=1\nB=x=y\n", 0600));
  auto result = CreateWithContainer(
      {"web-1", "--container-image", "cr.example/app:1", "--container-env", "A=2",
       "--container-env-file", "/env", "--container-arg", "a,b", "--container-arg", "c",
       "--container-restart-policy", "on-failure", "--container-volume-tmpfs",
       "name=b,mount-path=/b", "--container-volume-tmpfs", "name=a,mount-path=/a,ro=true",
       "--metadata", "docker-container-declaration=ignored"});
  ASSERT_TRUE(result.ok()) << result.error();
  auto req = Sent<compute_v1::CreateInstanceRequest>(kCreate);
  EXPECT_EQ(req.name(), "web-1");
  EXPECT_EQ(req.metadata().at(kDeclarationKey),
            "spec:\n"
            "  containers:\n"
            "    - name: web-1\n"
            "      image: cr.example/app:1\n"
            "      args:\n"
            "        - a,b\n"
            "        - c\n"
            "      volumeMounts:\n"
            "        - name: a\n"
            "          mountPath: /a\n"
            "          readOnly: true\n"
            "        - name: b\n"
            "          mountPath: /b\n"
            "      env:\n"
            "        - name: A\n"
            "          value: \"2\"\n"
            "        - name: B\n"
            "          value: x=y\n"
            "  volumes:\n"
            "    - name: a\n"
            "      emptyDir:\n"
            "        medium: Memory\n"
            "    - name: b\n"
            "      emptyDir:\n"
            "        medium: Memory\n"
            "  restartPolicy: OnFailure\n");
  EXPECT_EQ(req.boot_disk_spec().disk_spec().image_id(), "coi-img");
  auto family = Sent<compute_v1::GetImageLatestByFamilyRequest>(kLatestByFamily);
  EXPECT_EQ(family.family(), "container-optimized-image");
  EXPECT_EQ(family.folder_id(), "standard-images");
}

TEST_F(ContainerRunnersTest, ComposeFileGpuFamilyAndNoName) {
  ASSERT_FALSE(fs_.WriteFile("/compose.yaml", "services: {}\n", 0600));
  auto result = CreateWithContainer({"--docker-compose-file", "/compose.yaml", "--gpus", "1"});
  ASSERT_TRUE(result.ok()) << result.error();
  auto req = Sent<compute_v1::CreateInstanceRequest>(kCreate);
  EXPECT_EQ(req.metadata().at(kComposeKey), "services: {}\n");
  EXPECT_EQ(req.metadata().count(kDeclarationKey), 0u);
  EXPECT_EQ(req.platform_id(), "gpu-standard-v1");
  EXPECT_EQ(Sent<compute_v1::GetImageLatestByFamilyRequest>(kLatestByFamily).family(),
            "container-optimized-image-gpu");
}

TEST_F(ContainerRunnersTest, DeclarationFileIsSentUnchangedAndMetadataFileWins) {
  const std::string text = "spec:\n  containers:\n  - image: x\n    extra: kept\n";
  ASSERT_FALSE(fs_.WriteFile("/coi.yaml", text, 0600));
  auto result = CreateWithContainer({"vm", "--coi-spec-file", "/coi.yaml"});
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(Sent<compute_v1::CreateInstanceRequest>(kCreate).metadata().at(kDeclarationKey), text);

  fake_.ClearCalls();
  ASSERT_FALSE(fs_.WriteFile("/other", "from file", 0600));
  result = CreateWithContainer({"vm", "--container-image", "img", "--metadata-from-file",
                                "docker-container-declaration=/other"});
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(Sent<compute_v1::CreateInstanceRequest>(kCreate).metadata().at(kDeclarationKey),
            "from file");
}

TEST_F(ContainerRunnersTest, CreateRefusals) {
  ASSERT_FALSE(fs_.WriteFile("/bad.yaml", "spec: [1]\n", 0600));
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  std::vector<Case> cases = {
      {{"vm", "--container-env", "A=1"},
       "one of --container-image, --docker-compose-file or --coi-spec-file should be specified"},
      {{"vm", "--container-image", "i", "--docker-compose-file", "/c"},
       "--container-*, --coi-spec-file and --docker-compose-file flags can't be used at the same "
       "time"},
      {{"vm", "--coi-spec-file", "/a", "--docker-compose-file", "/c"},
       "--container-*, --coi-spec-file and --docker-compose-file flags can't be used at the same "
       "time"},
      {{"vm", "--container-image", "i", "--image-folder-id", "f"},
       "'--image-folder-id' can't be used with container optimized image."},
      {{"vm", "--container-image", "i", "--container-restart-policy", "sometimes"},
       "'--container-restart-policy' has invalid value, must be one of: Always, Never, OnFailure."},
      {{"vm", "--docker-compose-file", "/missing"},
       "unable to load docker compose file '/missing': "},
      {{"vm", "--coi-spec-file", "/missing"}, "unable to load COI spec file '/missing': "},
      {{"vm", "--coi-spec-file", "/bad.yaml"}, "unable to parse COI spec file '/bad.yaml': "},
      {{"vm", "--container-image", "i", "--create-boot-disk", "image-id=x"}, "invalid argument"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    auto result = CreateWithContainer(c.args);
    ASSERT_FALSE(result.ok());
    EXPECT_NE(result.error().Text().find(c.message), std::string::npos) << result.error();
  }
  EXPECT_TRUE(fake_.Calls(kCreate).empty());
}

TEST_F(ContainerRunnersTest, UseBootDiskMustComeFromAContainerImage) {
  compute_v1::Disk disk;
  disk.set_id("d1");
  disk.set_source_snapshot_id("snap");
  Script(kDiskGet, disk);
  auto result =
      CreateWithContainer({"vm", "--container-image", "i", "--use-boot-disk", "disk-id=d1"});
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().Text(),
            "disk can't be used: 'd1': not created with Docker container optimized image");

  disk.set_source_image_id("coi-img");
  Script(kDiskGet, disk);
  result = CreateWithContainer({"vm", "--container-image", "i", "--use-boot-disk", "disk-id=d1"});
  ASSERT_TRUE(result.ok()) << result.error();
}

TEST_F(ContainerRunnersTest, UpdateMergesFlagsIntoTheDeclaration) {
  ScriptInstance(
      "spec:\n  containers:\n  - image: old\n    env:\n    - {name: A, value: '1'}\n    - {name: "
      "B, value: '1'}\n    volumeMounts:\n    - {name: a, mountPath: /a}\n    - {name: b, "
      "mountPath: /b}\n    unknown: 1\n  volumes:\n  - {name: a, emptyDir: {medium: Memory}}\n  - "
      "{name: b, hostPath: {path: /h}}\n  restartPolicy: Always\nx-tq-disks:\n- {device_name: d, "
      "host_path: /mnt}\n");
  auto result = UpdateContainer({"--id", "inst1", "--container-env", "B=2",
                                 "--remove-container-env", "A", "--remove-container-volume", "a",
                                 "--container-restart-policy=", "--container-command", "/run"});
  ASSERT_TRUE(result.ok()) << result.error();
  auto req = Sent<compute_v1::UpdateInstanceMetadataRequest>(kUpdateMetadata);
  EXPECT_EQ(req.instance_id(), "inst1");
  ASSERT_EQ(req.delete__size(), 1);
  EXPECT_EQ(req.delete_(0), kComposeKey);
  EXPECT_EQ(req.upsert().at(kDeclarationKey),
            "spec:\n"
            "  containers:\n"
            "    - image: old\n"
            "      command:\n"
            "        - /run\n"
            "      volumeMounts:\n"
            "        - name: b\n"
            "          mountPath: /b\n"
            "      env:\n"
            "        - name: B\n"
            "          value: \"2\"\n"
            "  volumes:\n"
            "    - name: b\n"
            "      hostPath:\n"
            "        path: /h\n"
            "x-tq-disks:\n"
            "  - device_name: d\n"
            "    host_path: /mnt\n");
  auto get = Sent<compute_v1::GetInstanceRequest>(kGet);
  EXPECT_EQ(get.view(), compute_v1::FULL);
}

TEST_F(ContainerRunnersTest, UpdateWithoutDeclaration) {
  ScriptInstance("");
  auto refused = UpdateContainer({"--id", "inst1", "--container-env", "A=1"});
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().Text(),
            "can't update container due to an error: '--container-image flag is required'");

  auto result = UpdateContainer({"--id", "inst1", "--container-image", "new"});
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(
      Sent<compute_v1::UpdateInstanceMetadataRequest>(kUpdateMetadata).upsert().at(kDeclarationKey),
      "spec:\n  containers:\n    - image: new\n");
}

TEST_F(ContainerRunnersTest, UpdateWithComposeFile) {
  ScriptInstance("spec:\n  containers:\n  - image: x\n");
  ASSERT_FALSE(fs_.WriteFile("/compose.yaml", "services: {}\n", 0600));
  auto result = UpdateContainer({"--id", "inst1", "--docker-compose-file", "/compose.yaml"});
  ASSERT_TRUE(result.ok()) << result.error();
  auto req = Sent<compute_v1::UpdateInstanceMetadataRequest>(kUpdateMetadata);
  EXPECT_EQ(req.upsert().at(kComposeKey), "services: {}\n");
  EXPECT_EQ(req.delete_(0), kDeclarationKey);
}

TEST_F(ContainerRunnersTest, UpdateRefusals) {
  ScriptInstance("spec:\n  containers:\n  - image: x\n", "ubuntu");
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  std::vector<Case> cases = {
      {{"--id", "inst1", "--async"}, "no fields to update"},
      {{"--id", "inst1", "--clear-container-volumes", "--container-volume-tmpfs",
        "name=a,mount-path=/a"},
       "maximum one of '--container-volume-tmpfs' or '--clear-container-volumes' should be set"},
      {{"--id", "inst1", "--container-command", "x", "--clear-container-command"},
       "maximum one of '--container-command' or '--clear-container-command' should be set"},
      {{"--id", "inst1", "--container-image", "y"},
       "can't update container due to an error: 'not created with Docker container optimized "
       "image'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    auto result = UpdateContainer(c.args);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().Text(), c.message);
  }
  EXPECT_TRUE(fake_.Calls(kUpdateMetadata).empty());
}

}  // namespace
}  // namespace tq::commands::compute::create
