#include "commands/compute/create/create_runner.h"

#include <gtest/gtest.h>

#include "commands/compute/create/test_util.h"
#include "tarvon/rozuz/compute/v1/gpu_cluster_service.pb.h"
#include "tarvon/rozuz/compute/v1/host_group_service.pb.h"
#include "tarvon/rozuz/compute/v1/image.pb.h"
#include "tarvon/rozuz/compute/v1/image_service.pb.h"
#include "tarvon/rozuz/compute/v1/instance.pb.h"
#include "tarvon/rozuz/compute/v1/placement_group_service.pb.h"
#include "tarvon/rozuz/compute/v1/reserved_instance_pool_service.pb.h"
#include "tarvon/rozuz/iam/v1/service_account_service.pb.h"
#include "tarvon/rozuz/vpc/v1/subnet_service.pb.h"

namespace tq::commands::compute::create {
namespace {

using testing::DoneOperation;
using testing::RunCommand;

constexpr char kCreate[] = "tarvon.rozuz.compute.v1.InstanceService.Create";
constexpr char kListSubnets[] = "tarvon.rozuz.vpc.v1.SubnetService.List";
constexpr char kImageGet[] = "tarvon.rozuz.compute.v1.ImageService.Get";
constexpr char kLatestByFamily[] = "tarvon.rozuz.compute.v1.ImageService.GetLatestByFamily";
constexpr int64_t kGiB = int64_t{1} << 30;

class CreateTest : public testing::FakeCloudRunTest {
 protected:
  void SetUp() override {
    FakeCloudRunTest::SetUp();
    deps_->profile.compute_default_zone = "zone-a";
    compute_v1::Instance instance;
    instance.set_id("inst1");
    ASSERT_TRUE(
        fake_.Script(kCreate, DoneOperation(compute_v1::CreateInstanceMetadata(), instance)));
    compute_v1::Image image;
    image.set_id("img-latest");
    image.set_min_disk_size(3 * kGiB + 1);
    Script(kLatestByFamily, image);
    Script(kImageGet, image);
    tarvon::rozuz::vpc::v1::ListSubnetsResponse subnets;
    auto* a = subnets.add_subnets();
    a->set_id("subnet-a");
    a->set_name("default");
    a->set_zone_id("zone-a");
    auto* b = subnets.add_subnets();
    b->set_id("subnet-b");
    b->set_name("other");
    b->set_zone_id("zone-b");
    Script(kListSubnets, subnets);
  }

  lib::errors::Result<framework::Value> Create(const std::vector<std::string>& args) {
    auto runner = kit::RunnerOf(CreateVerb());
    return RunCommand(*runner, deps_.get(), args);
  }

  compute_v1::CreateInstanceRequest SentRequest() {
    auto calls = fake_.Calls(kCreate);
    EXPECT_EQ(calls.size(), 1u);
    compute_v1::CreateInstanceRequest req;
    if (!calls.empty()) EXPECT_TRUE(calls[0].RequestAs(&req));
    return req;
  }
};

TEST_F(CreateTest, BootImageSubnetNameNatAndMetadataFile) {
  ASSERT_FALSE(fs_.WriteFile("/ud", "#cloud-config\nhome: ${HOME}\n", 0600));
  deps_->env["HOME"] = "/home/u";
  auto result = Create({"my-vm", "--zone", "zone-b", "--create-boot-disk", "image-id=img1",
                        "--network-interface", "subnet-name=default,nat-ip-version=ipv4",
                        "--metadata-from-file", "user-data=/ud"});
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_TRUE(result->has_value());

  auto req = SentRequest();
  EXPECT_EQ(req.folder_id(), "tf1folder");
  EXPECT_EQ(req.name(), "my-vm");
  EXPECT_EQ(req.zone_id(), "zone-b");
  EXPECT_EQ(req.platform_id(), "standard-v2");
  EXPECT_EQ(req.resources_spec().memory(), 2 * kGiB);
  EXPECT_EQ(req.resources_spec().cores(), 2);
  EXPECT_EQ(req.metadata().at("user-data"), "#cloud-config\nhome: /home/u\n");

  const auto& boot = req.boot_disk_spec();
  EXPECT_EQ(boot.mode(), compute_v1::AttachedDiskSpec::READ_WRITE);
  EXPECT_TRUE(boot.auto_delete());
  EXPECT_EQ(boot.disk_spec().image_id(), "img1");
  EXPECT_EQ(boot.disk_spec().type_id(), "network-hdd");
  EXPECT_EQ(boot.disk_spec().size(), 4 * kGiB);  // the image's size rounded up

  ASSERT_EQ(req.network_interface_specs_size(), 1);
  const auto& nic = req.network_interface_specs(0);
  EXPECT_EQ(nic.subnet_id(), "subnet-a");
  EXPECT_EQ(nic.primary_v4_address_spec().address(), "");
  EXPECT_EQ(nic.primary_v4_address_spec().one_to_one_nat_spec().ip_version(), compute_v1::IPV4);
  EXPECT_FALSE(nic.has_primary_v6_address_spec());

  EXPECT_TRUE(req.has_placement_policy());
  EXPECT_EQ(req.placement_policy().host_affinity_rules_size(), 0);
  EXPECT_FALSE(req.has_scheduling_policy());
  EXPECT_FALSE(req.has_network_settings());
  EXPECT_FALSE(req.has_gpu_settings());
  EXPECT_TRUE(fake_.Calls(kLatestByFamily).empty());
}

TEST_F(CreateTest, DefaultsDeduceTheBootDiskAndTheSubnet) {
  auto result = Create({"--name", "vm2", "--public-ip"});
  ASSERT_TRUE(result.ok()) << result.error();
  auto req = SentRequest();
  EXPECT_EQ(req.zone_id(), "zone-a");
  EXPECT_EQ(req.boot_disk_spec().disk_spec().image_id(), "img-latest");
  EXPECT_EQ(req.boot_disk_spec().disk_spec().size(), 4 * kGiB);
  EXPECT_TRUE(req.boot_disk_spec().auto_delete());
  ASSERT_EQ(req.network_interface_specs_size(), 1);
  EXPECT_EQ(req.network_interface_specs(0).subnet_id(), "subnet-a");
  EXPECT_EQ(
      req.network_interface_specs(0).primary_v4_address_spec().one_to_one_nat_spec().ip_version(),
      compute_v1::IPV4);

  auto family = fake_.Calls(kLatestByFamily);
  ASSERT_EQ(family.size(), 1u);
  compute_v1::GetImageLatestByFamilyRequest family_req;
  ASSERT_TRUE(family[0].RequestAs(&family_req));
  EXPECT_EQ(family_req.family(), "ubuntu-1804-lts");
  EXPECT_EQ(family_req.folder_id(), "standard-images");

  auto subnets = fake_.Calls(kListSubnets);
  ASSERT_EQ(subnets.size(), 1u);
  tarvon::rozuz::vpc::v1::ListSubnetsRequest list;
  ASSERT_TRUE(subnets[0].RequestAs(&list));
  EXPECT_EQ(list.page_size(), 100);
  EXPECT_EQ(list.folder_id(), "tf1folder");
}

TEST_F(CreateTest, SubnetBeyondTheFirstPageIsFound) {
  tarvon::rozuz::vpc::v1::ListSubnetsResponse first;
  for (int i = 0; i < 100; ++i) {
    auto* s = first.add_subnets();
    s->set_id("other-" + std::to_string(i));
    s->set_zone_id("zone-b");
  }
  first.set_next_page_token("p2");
  tarvon::rozuz::vpc::v1::ListSubnetsResponse second;
  auto* s = second.add_subnets();
  s->set_id("late");
  s->set_zone_id("zone-a");
  fake_.ClearScripts();
  compute_v1::Instance instance;
  ASSERT_TRUE(fake_.Script(kCreate, DoneOperation(compute_v1::CreateInstanceMetadata(), instance)));
  compute_v1::Image image;
  image.set_id("img");
  Script(kLatestByFamily, image);
  Script(kImageGet, image);
  Script(kListSubnets, first);
  Script(kListSubnets, second);
  auto result = Create({"vm"});
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(SentRequest().network_interface_specs(0).subnet_id(), "late");
  auto lists = fake_.Calls(kListSubnets);
  ASSERT_EQ(lists.size(), 2u);
  tarvon::rozuz::vpc::v1::ListSubnetsRequest req;
  ASSERT_TRUE(lists[1].RequestAs(&req));
  EXPECT_EQ(req.page_token(), "p2");
  EXPECT_EQ(req.page_size(), 100);
}

TEST_F(CreateTest, PublicAddressWinsOverPublicIp) {
  auto result = Create({"vm", "--public-ip", "--public-address", "203.0.113.9"});
  ASSERT_TRUE(result.ok()) << result.error();
  auto req = SentRequest();
  const auto& nat = req.network_interface_specs(0).primary_v4_address_spec().one_to_one_nat_spec();
  EXPECT_EQ(nat.address(), "203.0.113.9");
  EXPECT_EQ(nat.ip_version(), compute_v1::IP_VERSION_UNSPECIFIED);
}

TEST_F(CreateTest, DisksInFlagOrderWithSizes) {
  auto result =
      Create({"vm", "--create-boot-disk", "size=30,type=network-ssd,name=boot", "--create-disk",
              "name=d1,size=20", "--attach-disk", "disk-id=dd1,auto-delete", "--create-disk",
              "name=d2", "--attach-local-disk", "size=4096", "--attach-filesystem",
              "filesystem-id=fs1,mode=ro,device-name=data"});
  ASSERT_TRUE(result.ok()) << result.error();
  auto req = SentRequest();
  const auto& boot = req.boot_disk_spec();
  EXPECT_EQ(boot.disk_spec().name(), "boot");
  EXPECT_EQ(boot.disk_spec().size(), 30 * kGiB);
  EXPECT_EQ(boot.disk_spec().type_id(), "network-ssd");
  EXPECT_EQ(boot.disk_spec().image_id(), "img-latest");
  EXPECT_TRUE(boot.auto_delete());

  ASSERT_EQ(req.secondary_disk_specs_size(), 3);
  EXPECT_EQ(req.secondary_disk_specs(0).disk_spec().name(), "d1");
  EXPECT_EQ(req.secondary_disk_specs(0).disk_spec().size(), 20 * kGiB);
  EXPECT_FALSE(req.secondary_disk_specs(0).auto_delete());
  EXPECT_EQ(req.secondary_disk_specs(1).disk_spec().name(), "d2");
  EXPECT_EQ(req.secondary_disk_specs(1).disk_spec().size(), 150 * kGiB);
  EXPECT_EQ(req.secondary_disk_specs(2).disk_id(), "dd1");
  EXPECT_TRUE(req.secondary_disk_specs(2).auto_delete());

  ASSERT_EQ(req.local_disk_specs_size(), 1);
  EXPECT_EQ(req.local_disk_specs(0).size(), 4096);
  EXPECT_TRUE(req.local_disk_specs(0).has_physical_local_disk());
  ASSERT_EQ(req.filesystem_specs_size(), 1);
  EXPECT_EQ(req.filesystem_specs(0).mode(), compute_v1::AttachedFilesystemSpec::READ_ONLY);
  EXPECT_EQ(req.filesystem_specs(0).device_name(), "data");
}

TEST_F(CreateTest, PlacementSchedulingAndSettings) {
  auto result = Create({"vm",
                        "--host-group-id",
                        "hg1",
                        "--host-id",
                        "h1",
                        "--gpus",
                        "0",
                        "--preemptible",
                        "--maintenance-policy",
                        "migrate",
                        "--maintenance-grace-period",
                        "1h30m",
                        "--network-settings",
                        "type=software-accelerated",
                        "--gpu-cluster-id",
                        "gc1",
                        "--placement-group-id",
                        "pg1",
                        "--placement-group-partition",
                        "2",
                        "--memory",
                        "512M",
                        "--labels",
                        "a=1"});
  ASSERT_TRUE(result.ok()) << result.error();
  auto req = SentRequest();
  EXPECT_EQ(req.platform_id(), "gpu-standard-v1");
  EXPECT_EQ(req.resources_spec().memory(), 512 << 20);
  EXPECT_TRUE(req.scheduling_policy().preemptible());
  EXPECT_EQ(req.maintenance_policy(), compute_v1::MIGRATE);
  EXPECT_EQ(req.maintenance_grace_period().seconds(), 5400);
  EXPECT_EQ(req.network_settings().type(), compute_v1::NetworkSettings::SOFTWARE_ACCELERATED);
  EXPECT_EQ(req.gpu_settings().gpu_cluster_id(), "gc1");
  EXPECT_EQ(req.labels().at("a"), "1");
  const auto& placement = req.placement_policy();
  EXPECT_EQ(placement.placement_group_id(), "pg1");
  EXPECT_EQ(placement.placement_group_partition(), 2);
  ASSERT_EQ(placement.host_affinity_rules_size(), 2);
  EXPECT_EQ(placement.host_affinity_rules(0).key(), "tq.hostGroupId");
  EXPECT_EQ(placement.host_affinity_rules(0).values(0), "hg1");
  EXPECT_EQ(placement.host_affinity_rules(0).op(),
            compute_v1::PlacementPolicy::HostAffinityRule::IN);
  EXPECT_EQ(placement.host_affinity_rules(1).key(), "tq.hostId");
  EXPECT_EQ(placement.host_affinity_rules(1).values(0), "h1");
}

// Each reference given by name goes to its own resolver in the profile's folder, in the order
// placement group, host group, GPU cluster, reserved pool, service account, and wins over its ID.
TEST_F(CreateTest, NamedReferencesResolveInTheFolderAndWinOverIds) {
  compute_v1::ListPlacementGroupsResponse groups;
  groups.add_placement_groups()->set_id("pg9");
  groups.mutable_placement_groups(0)->set_name("pg");
  Script("tarvon.rozuz.compute.v1.PlacementGroupService.List", groups);
  compute_v1::ListHostGroupsResponse hosts;
  hosts.add_host_groups()->set_id("hg9");
  hosts.mutable_host_groups(0)->set_name("hg");
  Script("tarvon.rozuz.compute.v1.HostGroupService.List", hosts);
  compute_v1::ListGpuClustersResponse clusters;
  clusters.add_gpu_clusters()->set_id("gc9");
  clusters.mutable_gpu_clusters(0)->set_name("gc");
  Script("tarvon.rozuz.compute.v1.GpuClusterService.List", clusters);
  compute_v1::ListReservedInstancePoolsResponse pools;
  pools.add_reserved_instance_pools()->set_id("rp9");
  pools.mutable_reserved_instance_pools(0)->set_name("rp");
  Script("tarvon.rozuz.compute.v1.ReservedInstancePoolService.List", pools);
  tarvon::rozuz::iam::v1::ListServiceAccountsResponse accounts;
  accounts.add_service_accounts()->set_id("sa9");
  accounts.mutable_service_accounts(0)->set_name("robot");
  Script("tarvon.rozuz.iam.v1.ServiceAccountService.List", accounts);

  auto result = Create({"vm",   "--placement-group-id",
                        "x",    "--placement-group-name",
                        "pg",   "--host-group-id",
                        "x",    "--host-group-name",
                        "hg",   "--host-id",
                        "h1",   "--gpu-cluster-id",
                        "x",    "--gpu-cluster-name",
                        "gc",   "--reserved-instance-pool-id",
                        "x",    "--reserved-instance-pool-name",
                        "rp",   "--service-account-id",
                        "x",    "--service-account-name",
                        "robot"});
  ASSERT_TRUE(result.ok()) << result.error();
  auto req = SentRequest();
  EXPECT_EQ(req.placement_policy().placement_group_id(), "pg9");
  ASSERT_EQ(req.placement_policy().host_affinity_rules_size(), 2);
  EXPECT_EQ(req.placement_policy().host_affinity_rules(0).values(0), "hg9");
  EXPECT_EQ(req.placement_policy().host_affinity_rules(1).values(0), "h1");
  EXPECT_EQ(req.gpu_settings().gpu_cluster_id(), "gc9");
  EXPECT_EQ(req.reserved_instance_pool_id(), "rp9");
  EXPECT_EQ(req.service_account_id(), "sa9");

  std::vector<std::string> lists;
  for (const auto& call : fake_.Calls()) {
    if (call.method.size() < 5 || call.method.substr(call.method.size() - 5) != "/List") continue;
    if (call.method.find("Subnet") != std::string::npos) continue;
    lists.push_back(call.method);
    const auto* request = call.request();
    ASSERT_NE(request, nullptr);
    const auto* folder = request->GetDescriptor()->FindFieldByName("folder_id");
    ASSERT_NE(folder, nullptr) << call.method;
    EXPECT_EQ(request->GetReflection()->GetString(*request, folder), "tf1folder") << call.method;
  }
  EXPECT_EQ(lists, (std::vector<std::string>{
                       "/tarvon.rozuz.compute.v1.PlacementGroupService/List",
                       "/tarvon.rozuz.compute.v1.HostGroupService/List",
                       "/tarvon.rozuz.compute.v1.GpuClusterService/List",
                       "/tarvon.rozuz.compute.v1.ReservedInstancePoolService/List",
                       "/tarvon.rozuz.iam.v1.ServiceAccountService/List",
                   }));
}

TEST_F(CreateTest, RegionKzDefaults) {
  deps_->profile.region = "kz";
  auto result = Create({"vm", "--create-disk", "name=d"});
  ASSERT_TRUE(result.ok()) << result.error();
  auto req = SentRequest();
  EXPECT_EQ(req.platform_id(), "standard-v3");
  EXPECT_EQ(req.boot_disk_spec().disk_spec().type_id(), "network-ssd");
  EXPECT_EQ(req.secondary_disk_specs(0).disk_spec().type_id(), "network-ssd");
}

TEST_F(CreateTest, SshKeyFillsUserDataAndSshKeys) {
  ASSERT_FALSE(fs_.WriteFile("/k.pub", "ssh-rsa AAAA me\n", 0600));
  auto result = Create({"vm", "--ssh-key", "/k.pub"});
  ASSERT_TRUE(result.ok()) << result.error();
  auto req = SentRequest();
  EXPECT_EQ(req.metadata().at("ssh-keys"), "tq-user:ssh-rsa AAAA me\n");
  const std::string& user_data = req.metadata().at("user-data");
  EXPECT_EQ(user_data.rfind("#cloud-config\n", 0), 0u);
  EXPECT_NE(user_data.find("      - ssh-rsa AAAA me\n"), std::string::npos);
  EXPECT_NE(user_data.find("name: tq-user"), std::string::npos);
}

TEST_F(CreateTest, AsyncReturnsTheOperation) {
  auto result = Create({"vm", "--async"});
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_TRUE(result->has_value());
  EXPECT_TRUE(err_.str().empty());
}

TEST_F(CreateTest, RefusalsBeforeTheCreateCall) {
  ASSERT_FALSE(fs_.WriteFile("/k.pub", "ssh-rsa AAAA me\n", 0600));
  ASSERT_FALSE(fs_.WriteFile("/ud", "x", 0600));
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  std::vector<Case> cases = {
      {{"vm", "--public-ip", "--network-interface", "subnet-id=s"},
       "flag --public-ip cannot be used together with --network-interface. Use "
       "'--network-interface' option 'nat-ip-version=ipv4' to get public address"},
      {{"vm", "--public-address", "1.2.3.4", "--network-interface", "subnet-id=s"},
       "flag --public-address cannot be used together with --network-interface. Use "
       "'--network-interface' option 'nat-address=' to set public address"},
      {{"vm", "--create-boot-disk", "size=1", "--use-boot-disk", "disk-id=d"},
       "maximum one of '--create-boot-disk' or '--use-boot-disk' should be set"},
      {{"vm", "--name", "other"}, "positional argument can not be used with flag '--name'"},
      {{"vm", "--metadata", "user-data=x", "--ssh-key", "/k.pub"},
       "--ssh-key flag conflicts with user-data metadata key. Please add your ssh key to "
       "user-data manually"},
      {{"vm", "--metadata-from-file", "ssh-keys=/ud", "--ssh-key", "/k.pub"},
       "--ssh-key flag conflicts with ssh-keys metadata key. Please add your ssh key to "
       "ssh-keys manually"},
      {{"vm", "--metadata-from-file", "k=/missing"}, "unable to read file '/missing': "},
      {{"vm", "--ssh-key", "/missing.pub"}, "unable to read file '/missing.pub': "},
      {{"vm", "--create-disk", "image-id=a,snapshot-id=b"},
       "flag --create-disk: maximum one of '--snapshot-name', '--snapshot-id', '--image-name', "
       "'--image-id' or '--image-family' should be set"},
      {{"vm", "--create-disk", "mode=ro"},
       "flag --create-disk: value for 'mode' should be 'rw', not 'ro'"},
      {{"vm", "--attach-disk", "mode=rw"},
       "flag --attach-disk: exactly one of '--disk-name' or '--disk-id' should be set, but "
       "nothing is set"},
      {{"vm", "--attach-local-disk", "kms-key-id=k"},
       "flag --attach-local-disk: local disk size must be specified"},
      {{"vm", "--attach-filesystem", "filesystem-id=f,mode=RO"},
       "flag --attach-filesystem: value for 'mode' should be on of ('ro', 'rw'), not 'RO'"},
      {{"vm", "--network-interface", "nat-ip-version=ipv5"},
       "flag --network-interface: value for 'nat-ip-version' must be 'ipv4' or 'ipv6', not "
       "'ipv5'"},
      {{"vm", "--zone", "zone-c"},
       "there are no subnets in zone 'zone-c' in folder with id 'tf1folder'. You can create one "
       "by running: tq vpc subnet create"},
      {{"vm", "--placement-group-partition", "3"},
       "flag --placement-group-partition cannot be used without --placement-group-name or "
       "--placement-group-id"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[1]);
    auto result = Create(c.args);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().Text().substr(0, c.message.size()), c.message) << result.error();
  }
  EXPECT_TRUE(fake_.Calls(kCreate).empty());
}

TEST_F(CreateTest, ZoneIsRequired) {
  deps_->profile.compute_default_zone = "";
  auto result = Create({"vm"});
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().Text(), "flag --zone is required");
}

TEST_F(CreateTest, SeveralSubnetsInTheZone) {
  tarvon::rozuz::vpc::v1::ListSubnetsResponse subnets;
  for (const char* id : {"s1", "s2"}) {
    auto* s = subnets.add_subnets();
    s->set_id(id);
    s->set_zone_id("zone-a");
  }
  fake_.ClearScripts();
  Script(kListSubnets, subnets);
  compute_v1::Image image;
  image.set_id("img");
  Script(kLatestByFamily, image);
  auto result = Create({"vm"});
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().Text(),
            "there are more than one subnets in zone 'zone-a' in folder with id 'tf1folder'.\n"
            "Please choose subnet using --network-interface flag");
}

}  // namespace
}  // namespace tq::commands::compute::create

namespace tq::commands::compute::create {
namespace {

TEST_F(CreateTest, FlagHelp) {
  auto runner = kit::RunnerOf(CreateVerb());
  cli::FlagSet fs("create");
  ASSERT_TRUE(runner->BindFlags(fs, deps_.get()).ok());
  EXPECT_EQ(fs.Lookup("network-interface")->usage,
            "Adds a network interface to the instance.\n"
            "Possible property names:\n"
            "subnet-name\tSpecifies the subnet that the interface will be part of.\n"
            "subnet-id\tSpecifies the ID of the subnet that the interface will be part of.\n"
            "address\tAssigns the given internal address to the instance that is created. If no "
            "address is specified, some unassigned address from the subnet is used.\n"
            "ipv4-address\tAssigns the given internal IPv4 address to the instance that is "
            "created. If 'auto' used as value, some unassigned address from the subnet is used.\n"
            "nat-ip-version\tSpecifies IP version for One-to-One NAT. Can be 'ipv4'. This flag can "
            "be applied to network interfaces with ipv4 address.\n"
            "nat-address\tSpecifies public IP address for One-to-One NAT. This flag can be applied "
            "to network interfaces with ipv4 address.\n"
            "security-group-ids\tSecurity groups for the network interface, "
            "security-group-ids=[id1,id2],security-group-ids=id3\n"
            "dns-record-spec\tDNS records in format "
            "{name=<name>[,ttl=<ttl>][,dns-zone-id=<id>][,ptr={true|false}]}\n");
  EXPECT_EQ(fs.Lookup("network-interface")->value->Type(), "PROPERTY=VALUE[,PROPERTY=VALUE...]");
  const std::string attach = fs.Lookup("attach-disk")->usage;
  EXPECT_NE(attach.find("disk-name\tThe disk to attach to the instance.\n"
                        "disk-id\tAn ID of the disk to attach to the instance.\n"
                        "device-name\t"),
            std::string::npos)
      << attach;
  EXPECT_EQ(attach.find("mode\t"), std::string::npos);
  EXPECT_TRUE(fs.Lookup("platform-id")->hidden);
  EXPECT_EQ(fs.Lookup("platform")->def_value, "standard-v2");
  EXPECT_EQ(fs.Lookup("memory")->def_value, "2GB");
  EXPECT_EQ(fs.Lookup("cores")->def_value, "2");
  EXPECT_NE(fs.Lookup("maintenance-policy")->usage.find("'restart', 'migrate'"), std::string::npos)
      << fs.Lookup("maintenance-policy")->usage;
}

TEST_F(CreateTest, KzProfileShowsTheNewerPlatform) {
  deps_->profile.region = "kz";
  auto runner = kit::RunnerOf(CreateVerb());
  cli::FlagSet fs("create");
  ASSERT_TRUE(runner->BindFlags(fs, deps_.get()).ok());
  EXPECT_EQ(fs.Lookup("platform")->def_value, "standard-v3");
}

TEST_F(CreateTest, LastBootDiskOccurrenceCounts) {
  auto result = Create({"vm", "--create-boot-disk", "name=first,image-id=a", "--create-boot-disk",
                        "name=second,size=10"});
  ASSERT_TRUE(result.ok()) << result.error();
  auto req = SentRequest();
  EXPECT_EQ(req.boot_disk_spec().disk_spec().name(), "second");
  EXPECT_EQ(req.boot_disk_spec().disk_spec().image_id(), "img-latest");
  EXPECT_EQ(req.boot_disk_spec().disk_spec().size(), 10 * kGiB);
}

}  // namespace
}  // namespace tq::commands::compute::create
