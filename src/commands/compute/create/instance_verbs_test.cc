// The verbs that change one existing instance: disks, file systems, network interfaces, NAT.
#include <gtest/gtest.h>

#include "commands/compute/create/attach_runners.h"
#include "commands/compute/create/interface_runners.h"
#include "commands/compute/create/test_util.h"
#include "schema/pool.h"
#include "tarvon/rozuz/compute/v1/disk_service.pb.h"
#include "tarvon/rozuz/compute/v1/instance.pb.h"
#include "tarvon/rozuz/compute/v1/instance_service.pb.h"
#include "tarvon/rozuz/vpc/v1/subnet_service.pb.h"

namespace tq::commands::compute::create {
namespace {

namespace compute_v1 = tarvon::rozuz::compute::v1;
using testing::DoneOperation;
using testing::RunCommand;

// The attach, detach and interface verbs are rows; their runners by mode word.
std::shared_ptr<framework::BindRunner> DiskRunner(const std::string& mode) {
  return kit::RunnerOf(DiskVerb(mode == "attach"));
}
std::shared_ptr<framework::BindRunner> FilesystemRunner(const std::string& mode) {
  return kit::RunnerOf(FilesystemVerb(mode == "attach"));
}
std::shared_ptr<framework::BindRunner> InterfaceRunner(const std::string& mode) {
  return kit::RunnerOf(InterfaceVerb(mode));
}
std::shared_ptr<framework::BindRunner> NatRunner(bool remove) {
  return kit::RunnerOf(NatVerb(remove));
}

constexpr char kService[] = "tarvon.rozuz.compute.v1.InstanceService.";

class InstanceVerbsTest : public testing::FakeCloudRunTest {
 protected:
  void SetUp() override {
    FakeCloudRunTest::SetUp();
    compute_v1::Instance instance;
    instance.set_id("i1");
    const std::vector<std::pair<std::string, std::string>> rpcs = {
        {"AttachDisk", "AttachInstanceDiskMetadata"},
        {"DetachDisk", "DetachInstanceDiskMetadata"},
        {"AttachFilesystem", "AttachInstanceFilesystemMetadata"},
        {"DetachFilesystem", "DetachInstanceFilesystemMetadata"},
        {"AttachNetworkInterface", "AttachInstanceNetworkInterfaceMetadata"},
        {"DetachNetworkInterface", "DetachInstanceNetworkInterfaceMetadata"},
        {"UpdateNetworkInterface", "UpdateInstanceNetworkInterfaceMetadata"},
        {"AddOneToOneNat", "AddInstanceOneToOneNatMetadata"},
        {"RemoveOneToOneNat", "RemoveInstanceOneToOneNatMetadata"}};
    for (const auto& [rpc, metadata] : rpcs) {
      auto meta = schema::NewMessage("tarvon.rozuz.compute.v1." + metadata);
      ASSERT_TRUE(meta) << metadata;
      ASSERT_TRUE(fake_.Script(std::string(kService) + rpc, DoneOperation(*meta, instance)));
    }
  }

  lib::errors::Result<framework::Value> Run(framework::BindRunner&& runner,
                                            const std::vector<std::string>& args) {
    return RunCommand(runner, deps_.get(), args);
  }
  lib::errors::Result<framework::Value> Run(const std::shared_ptr<framework::BindRunner>& runner,
                                            const std::vector<std::string>& args) {
    return RunCommand(*runner, deps_.get(), args);
  }

  // The one request of `rpc`, parsed into T.
  template <class T>
  T Sent(const std::string& rpc) {
    auto calls = fake_.Calls(std::string(kService) + rpc);
    EXPECT_EQ(calls.size(), 1u) << rpc;
    T req;
    if (!calls.empty()) EXPECT_TRUE(calls[0].RequestAs(&req));
    return req;
  }

  size_t MutatingCalls() {
    size_t n = 0;
    for (const auto& call : fake_.Calls()) {
      if (call.method.find("InstanceService/Get") == std::string::npos &&
          call.method.find("InstanceService/") != std::string::npos) {
        ++n;
      }
    }
    return n;
  }
};

TEST_F(InstanceVerbsTest, AttachDiskAutoDelete) {
  struct Case {
    std::vector<std::string> flags;
    bool auto_delete;
  };
  std::vector<Case> cases = {
      {{}, false}, {{"--auto-delete=false"}, false}, {{"--auto-delete"}, true}};
  for (const auto& c : cases) {
    fake_.ClearCalls();
    std::vector<std::string> args = {"--id", "i1", "--disk-id", "d1", "--device-name", "dev"};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    auto result = Run(DiskRunner("attach"), args);
    ASSERT_TRUE(result.ok()) << result.error();
    auto req = Sent<compute_v1::AttachInstanceDiskRequest>("AttachDisk");
    EXPECT_EQ(req.instance_id(), "i1");
    EXPECT_EQ(req.attached_disk_spec().disk_id(), "d1");
    EXPECT_EQ(req.attached_disk_spec().device_name(), "dev");
    EXPECT_EQ(req.attached_disk_spec().mode(), compute_v1::AttachedDiskSpec::READ_WRITE);
    EXPECT_EQ(req.attached_disk_spec().auto_delete(), c.auto_delete);
  }
}

TEST_F(InstanceVerbsTest, DetachDiskByDeviceOrByName) {
  ASSERT_TRUE(Run(DiskRunner("detach"), {"--id", "i1", "--device-name", "dev"}).ok());
  auto by_device = Sent<compute_v1::DetachInstanceDiskRequest>("DetachDisk");
  EXPECT_EQ(by_device.device_name(), "dev");
  EXPECT_EQ(by_device.disk_id(), "");

  fake_.ClearCalls();
  compute_v1::ListDisksResponse disks;
  auto* d = disks.add_disks();
  d->set_id("disk-9");
  d->set_name("data");
  Script("tarvon.rozuz.compute.v1.DiskService.List", disks);
  ASSERT_TRUE(Run(DiskRunner("detach"), {"--id", "i1", "--disk-name", "data"}).ok());
  EXPECT_EQ(Sent<compute_v1::DetachInstanceDiskRequest>("DetachDisk").disk_id(), "disk-9");
}

TEST_F(InstanceVerbsTest, FilesystemModes) {
  ASSERT_TRUE(
      Run(FilesystemRunner("attach"), {"--id", "i1", "--filesystem-id", "f1", "--mode", "ro"})
          .ok());
  auto req = Sent<compute_v1::AttachInstanceFilesystemRequest>("AttachFilesystem");
  EXPECT_EQ(req.attached_filesystem_spec().mode(), compute_v1::AttachedFilesystemSpec::READ_ONLY);
  EXPECT_EQ(req.attached_filesystem_spec().filesystem_id(), "f1");

  ASSERT_TRUE(Run(FilesystemRunner("detach"), {"--id", "i1", "--filesystem-id", "f1"}).ok());
  EXPECT_EQ(Sent<compute_v1::DetachInstanceFilesystemRequest>("DetachFilesystem").filesystem_id(),
            "f1");

  auto unknown = Run(FilesystemRunner("detach"), {"--id", "i1", "--mode", "ro"});
  ASSERT_FALSE(unknown.ok());
}

TEST_F(InstanceVerbsTest, AttachDetachRefusals) {
  struct Case {
    std::function<std::shared_ptr<framework::BindRunner>()> make;
    std::vector<std::string> args;
    std::string message;
  };
  auto disk = [](const char* m) { return [m] { return DiskRunner(m); }; };
  auto fsr = [](const char* m) { return [m] { return FilesystemRunner(m); }; };
  std::vector<Case> cases = {
      {disk("attach"),
       {"--id", "i1"},
       "exactly one of '--disk-name' or '--disk-id' should be set, but nothing is set"},
      {disk("attach"),
       {"--id", "i1", "--disk-id", "d", "--mode", "ro"},
       "value for 'mode' should be 'rw', not 'ro'"},
      {disk("detach"),
       {"--id", "i1", "--disk-id", "d", "--device-name", "x"},
       "exactly one of '--disk-name', '--disk-id' or '--device-name' should be set, but "
       "'--disk-id' and '--device-name' are set"},
      {fsr("attach"),
       {"--id", "i1", "--filesystem-id", "f", "--mode", "RO"},
       "value for 'mode' should be on of ('ro', 'rw'), not 'RO'"},
      {fsr("detach"),
       {"--id", "i1"},
       "exactly one of '--filesystem-name', '--filesystem-id' or '--device-name' should be set, "
       "but nothing is set"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    auto runner = c.make();
    auto result = RunCommand(*runner, deps_.get(), c.args);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().Text(), c.message);
  }
  EXPECT_EQ(MutatingCalls(), 0u);
}

TEST_F(InstanceVerbsTest, AttachDiskWithEmptyDiskNameSendsTheEmptyId) {
  ASSERT_TRUE(Run(DiskRunner("attach"), {"--id", "i1", "--disk-name="}).ok());
  EXPECT_EQ(
      Sent<compute_v1::AttachInstanceDiskRequest>("AttachDisk").attached_disk_spec().disk_id(), "");
}

TEST_F(InstanceVerbsTest, UpdateNetworkInterfaceMasks) {
  struct Case {
    std::vector<std::string> flags;
    std::vector<std::string> mask;
    std::function<void(const compute_v1::UpdateInstanceNetworkInterfaceRequest&)> check;
  };
  using Req = compute_v1::UpdateInstanceNetworkInterfaceRequest;
  std::vector<Case> cases = {
      {{"--security-group-id", "sg1", "--security-group-id", "sg2"},
       {"security_group_ids"},
       [](const Req& r) {
         ASSERT_EQ(r.security_group_ids_size(), 2);
         EXPECT_EQ(r.security_group_ids(1), "sg2");
         EXPECT_EQ(r.subnet_id(), "");
         EXPECT_FALSE(r.has_primary_v4_address_spec());
         EXPECT_EQ(r.network_interface_index(), "");
       }},
      {{"--clear-security-groups"},
       {"security_group_ids"},
       [](const Req& r) { EXPECT_EQ(r.security_group_ids_size(), 0); }},
      {{"--subnet-id", "s1", "--ipv4-address", "auto", "--network-interface-index", "0"},
       {"primary_v4_address_spec", "subnet_id"},
       [](const Req& r) {
         EXPECT_EQ(r.subnet_id(), "s1");
         EXPECT_TRUE(r.has_primary_v4_address_spec());
         EXPECT_EQ(r.primary_v4_address_spec().address(), "");
         EXPECT_EQ(r.network_interface_index(), "0");
       }},
      {{"--ipv4-address", "10.0.0.3", "--nat-ip-version", "ipv4"},
       {"primary_v4_address_spec"},
       [](const Req& r) {
         EXPECT_EQ(r.primary_v4_address_spec().address(), "10.0.0.3");
         EXPECT_EQ(r.primary_v4_address_spec().one_to_one_nat_spec().ip_version(),
                   compute_v1::IPV4);
       }},
      {{"--clear-ipv4-address"},
       {"primary_v4_address_spec"},
       [](const Req& r) { EXPECT_FALSE(r.has_primary_v4_address_spec()); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags[0]);
    fake_.ClearCalls();
    std::vector<std::string> args = {"--id", "i1"};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    auto result = Run(InterfaceRunner("update"), args);
    ASSERT_TRUE(result.ok()) << result.error();
    auto req = Sent<Req>("UpdateNetworkInterface");
    EXPECT_EQ(std::vector<std::string>(req.update_mask().paths().begin(),
                                       req.update_mask().paths().end()),
              c.mask);
    c.check(req);
  }
}

TEST_F(InstanceVerbsTest, AttachAndDetachNetworkInterface) {
  tarvon::rozuz::vpc::v1::ListSubnetsResponse subnets;
  auto* s = subnets.add_subnets();
  s->set_id("subnet-x");
  s->set_name("net");
  Script("tarvon.rozuz.vpc.v1.SubnetService.List", subnets);
  ASSERT_TRUE(Run(InterfaceRunner("attach"),
                  {"--id", "i1", "--network-interface-index", "1", "--subnet-name", "net",
                   "--ipv4-address", "auto", "--security-group-id", "a,b"})
                  .ok());
  auto attach = Sent<compute_v1::AttachInstanceNetworkInterfaceRequest>("AttachNetworkInterface");
  EXPECT_EQ(attach.subnet_id(), "subnet-x");
  EXPECT_EQ(attach.network_interface_index(), "1");
  EXPECT_TRUE(attach.has_primary_v4_address_spec());
  EXPECT_EQ(attach.security_group_ids_size(), 2);

  fake_.ClearCalls();
  ASSERT_TRUE(Run(InterfaceRunner("attach"), {"--id", "i1", "--network-interface-index", "2",
                                              "--subnet-id", "s", "--ipv6-address", "fd00::1"})
                  .ok());
  EXPECT_FALSE(Sent<compute_v1::AttachInstanceNetworkInterfaceRequest>("AttachNetworkInterface")
                   .has_primary_v4_address_spec());

  fake_.ClearCalls();
  ASSERT_TRUE(
      Run(InterfaceRunner("detach"), {"--id", "i1", "--network-interface-index", "1"}).ok());
  auto detach = Sent<compute_v1::DetachInstanceNetworkInterfaceRequest>("DetachNetworkInterface");
  EXPECT_EQ(detach.instance_id(), "i1");
  EXPECT_EQ(detach.network_interface_index(), "1");
}

TEST_F(InstanceVerbsTest, InterfaceRefusals) {
  struct Case {
    std::string mode;
    std::vector<std::string> args;
    std::string message;
  };
  std::vector<Case> cases = {
      {"detach", {"--id", "i1"}, "network-interface-index must be specified"},
      {"update", {"--id", "i1", "--nat-address", "1.2.3.4"}, "no fields to update"},
      {"update",
       {"--id", "i1", "--subnet-id", "s"},
       "address must be specified when changing subnet"},
      {"attach",
       {"--id", "i1", "--network-interface-index", "1", "--subnet-id", "s"},
       "address must be specified when attaching network-interface to the subnet"},
      {"attach",
       {"--id", "i1", "--network-interface-index", "1", "--nat-ip-version", "ipv4"},
       "--nat-address and --nat-ip-version can be specified only if ipv4 address is requested "
       "for the network interface"},
      {"attach",
       {"--id", "i1", "--network-interface-index", "1", "--ipv4-address", "auto",
        "--nat-ip-version", "IPV4"},
       "value for 'nat-ip-version' must be 'ipv4' or 'ipv6', not 'IPV4'"},
      {"update",
       {"--id", "i1", "--ipv4-address", "auto", "--clear-ipv4-address"},
       "can't use --clear-ipv4-address flag together with --ipv4-address"},
      {"update",
       {"--id", "i1", "--security-group-id", "a", "--clear-security-groups"},
       "can't use --clear-security-groups flag together with --security-group-id"},
      {"update",
       {"--id", "i1", "--subnet-id", "a", "--subnet-name", "b", "--ipv4-address", "auto"},
       "maximum one of '--subnet-id' or '--subnet-name' should be set"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    auto result = Run(InterfaceRunner(c.mode), c.args);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().Text(), c.message);
  }
  EXPECT_EQ(MutatingCalls(), 0u);
}

TEST_F(InstanceVerbsTest, OneToOneNat) {
  struct Case {
    std::vector<std::string> flags;
    compute_v1::IpVersion version;
    std::string address;
  };
  std::vector<Case> cases = {
      {{}, compute_v1::IPV4, ""},
      {{"--nat-address", "203.0.113.1"}, compute_v1::IP_VERSION_UNSPECIFIED, "203.0.113.1"},
      {{"--nat-ip-version", "ipv6"}, compute_v1::IPV6, ""},
  };
  for (const auto& c : cases) {
    fake_.ClearCalls();
    std::vector<std::string> args = {
        "--id", "i1", "--network-interface-index", "0", "--internal-address", "10.0.0.2"};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    ASSERT_TRUE(Run(NatRunner(false), args).ok());
    auto req = Sent<compute_v1::AddInstanceOneToOneNatRequest>("AddOneToOneNat");
    EXPECT_EQ(req.internal_address(), "10.0.0.2");
    EXPECT_EQ(req.one_to_one_nat_spec().ip_version(), c.version);
    EXPECT_EQ(req.one_to_one_nat_spec().address(), c.address);
  }
  fake_.ClearCalls();
  ASSERT_TRUE(Run(NatRunner(true), {"--id", "i1"}).ok());
  auto removed = Sent<compute_v1::RemoveInstanceOneToOneNatRequest>("RemoveOneToOneNat");
  EXPECT_EQ(removed.network_interface_index(), "");
  EXPECT_FALSE(Run(NatRunner(true), {"--id", "i1", "--nat-address", "1.2.3.4"}).ok());
}

}  // namespace
}  // namespace tq::commands::compute::create
