// The computed cells and the tables they fill, over messages of the schema's pool.
#include "commands/compute/legacyoutput/cells.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "commands/kit/results.h"
#include "commands/compute/legacyoutput/tables.h"
#include "tarvon/rozuz/compute/v1/disk.pb.h"
#include "tarvon/rozuz/compute/v1/host_group.pb.h"
#include "tarvon/rozuz/compute/v1/instance.pb.h"
#include "tarvon/rozuz/compute/v1/instance_service.pb.h"
#include "tarvon/rozuz/compute/v1/instancegroup/instance_group.pb.h"
#include "tarvon/rozuz/compute/v1/placement_group.pb.h"
#include "tarvon/rozuz/compute/v1/zone.pb.h"
#include "tarvon/rozuz/maintenance/v2/common.pb.h"
#include "tarvon/rozuz/operation/operation.pb.h"

namespace tq::commands::compute::legacyoutput {
namespace {

namespace v1 = tarvon::rozuz::compute::v1;
namespace ig = tarvon::rozuz::compute::v1::instancegroup;
using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::nanoseconds;
using std::chrono::seconds;

// The pool's form of a typed message, as the commands return it.
output::MessagePtr Pool(const google::protobuf::MessageLite& m) {
  return kit::MessageResult(m).message();
}

const lib::clock::WallTime kNow{seconds(1'700'000'000)};
NowFunc FixedNow() {
  return [] { return kNow; };
}

TEST(CellsTest, AgeRounding) {
  struct Case {
    lib::clock::Duration age;
    std::string want;
  };
  for (const Case& c : std::vector<Case>{
           {seconds(0), "0s"},
           {nanoseconds(499'999'999), "0s"},
           {nanoseconds(500'000'000), "1s"},
           {seconds(7), "7s"},
           {minutes(4) + seconds(5), "4m5s"},
           {minutes(5), "5m0s"},  // not above 5 minutes: seconds stay
           {minutes(5) + seconds(30), "6m"},
           {minutes(12) + seconds(29), "12m"},
           {hours(1) + minutes(30) + seconds(10), "1h30m"},
           {hours(4), "4h0m"},  // exactly 4 hours: rounded to minutes, only "0s" is cut
           {hours(4) + minutes(29), "4h"},
           {hours(4) + minutes(30), "5h"},
           {hours(30), "30h"},
           {-seconds(3), "-3s"},
       }) {
    EXPECT_EQ(AgeText(c.age), c.want) << c.age.count();
  }
}

TEST(CellsTest, Timestamps) {
  ig::LogRecord record;
  EXPECT_EQ(TimestampCell(*Pool(record), "timestamp"), "");
  record.mutable_timestamp()->set_seconds(1709622489);  // 2024-03-05 07:08:09 UTC
  record.mutable_timestamp()->set_nanos(999'000'000);
  EXPECT_EQ(TimestampCell(*Pool(record), "timestamp"), "2024-03-05 07:08:09");
  record.mutable_timestamp()->set_seconds(0);
  EXPECT_EQ(TimestampCell(*Pool(record), "timestamp"), "1970-01-01 00:00:00");

  v1::Host host;
  EXPECT_EQ(DeadlineCell(*Pool(host)), "");
  host.mutable_replacement()->set_host_id("h2");
  EXPECT_EQ(DeadlineCell(*Pool(host)), "");
  host.mutable_replacement()->mutable_deadline_at()->set_seconds(0);
  EXPECT_EQ(DeadlineCell(*Pool(host)), "");  // the epoch itself is no deadline
  host.mutable_replacement()->mutable_deadline_at()->set_seconds(1709622489);
  EXPECT_EQ(DeadlineCell(*Pool(host)), "2024-03-05T07:08:09Z");
}

TEST(CellsTest, OperationStatus) {
  tarvon::rozuz::operation::Operation op;
  EXPECT_EQ(OperationStatusCell(*Pool(op)), "RUNNING");
  op.set_done(true);
  EXPECT_EQ(OperationStatusCell(*Pool(op)), "DONE");
  op.mutable_error()->set_code(9);
  op.mutable_error()->set_message("disk is busy");
  EXPECT_EQ(OperationStatusCell(*Pool(op)), "ERROR: disk is busy");
}

TEST(CellsTest, PlacementAndSize) {
  v1::Disk disk;
  EXPECT_EQ(DiskPlacementCell(*Pool(disk)), "");
  disk.mutable_disk_placement_policy()->set_placement_group_id("g1");
  EXPECT_EQ(DiskPlacementCell(*Pool(disk)), "g1");
  disk.mutable_disk_placement_policy()->set_placement_group_partition(2);
  EXPECT_EQ(DiskPlacementCell(*Pool(disk)), "g1 [2]");

  v1::PlacementGroup group;
  EXPECT_EQ(PlacementStrategyCell(*Pool(group)), "");
  group.mutable_spread_placement_strategy();
  EXPECT_EQ(PlacementStrategyCell(*Pool(group)), "SPREAD");
  group.mutable_partition_placement_strategy()->set_partitions(3);
  EXPECT_EQ(PlacementStrategyCell(*Pool(group)), "PARTITION [3]");

  ig::InstanceGroup instance_group;
  EXPECT_EQ(GroupSizeCell(*Pool(instance_group)), "0");
  auto* state = instance_group.mutable_managed_instances_state();
  state->set_running_actual_count(3);
  state->set_target_size(5);
  EXPECT_EQ(GroupSizeCell(*Pool(instance_group)), "3 -> 5");
  state->set_running_actual_count(5);
  EXPECT_EQ(GroupSizeCell(*Pool(instance_group)), "5");
  state->set_processing_count(1);
  EXPECT_EQ(GroupSizeCell(*Pool(instance_group)), "5 -> 5");

  v1::HostGroup host_group;
  EXPECT_EQ(FixedScaleSizeCell(*Pool(host_group)), "");
  host_group.mutable_scale_policy()->mutable_fixed_scale()->set_size(4);
  EXPECT_EQ(FixedScaleSizeCell(*Pool(host_group)), "4");
}

TEST(CellsTest, Addresses) {
  v1::Instance instance;
  EXPECT_EQ(ExternalAddressCell(*Pool(instance)), "");
  EXPECT_EQ(InternalAddressCell(*Pool(instance)), "");
  auto* nic = instance.add_network_interfaces();
  nic->mutable_primary_v4_address()->set_address("10.0.0.5");
  EXPECT_EQ(ExternalAddressCell(*Pool(instance)), "");
  EXPECT_EQ(InternalAddressCell(*Pool(instance)), "10.0.0.5");
  nic->mutable_primary_v4_address()->mutable_one_to_one_nat();  // present, address not known yet
  EXPECT_EQ(ExternalAddressCell(*Pool(instance)), "");
  nic->mutable_primary_v4_address()->mutable_one_to_one_nat()->set_address("203.0.113.2");
  nic->mutable_primary_v6_address()->set_address("fd00::5");
  nic->mutable_primary_v6_address()->mutable_one_to_one_nat()->set_address("2001:db8::5");
  EXPECT_EQ(ExternalAddressCell(*Pool(instance)), "203.0.113.2, 2001:db8::5");
  EXPECT_EQ(InternalAddressCell(*Pool(instance)), "10.0.0.5, fd00::5");
  // Only the first interface counts.
  instance.add_network_interfaces()->mutable_primary_v4_address()->set_address("10.1.0.1");
  EXPECT_EQ(InternalAddressCell(*Pool(instance)), "10.0.0.5, fd00::5");

  v1::Instance v6_nat_only;
  v6_nat_only.add_network_interfaces()
      ->mutable_primary_v6_address()
      ->mutable_one_to_one_nat()
      ->set_address("2001:db8::7");
  EXPECT_EQ(ExternalAddressCell(*Pool(v6_nat_only)), "2001:db8::7");

  ig::ManagedInstance managed;
  managed.add_network_interfaces()->mutable_primary_v4_address()->set_address("10.2.0.1");
  EXPECT_EQ(InternalAddressCell(*Pool(managed)), "10.2.0.1");
}

TEST(CellsTest, ManagedStatusAndResourcePath) {
  ig::ManagedInstance managed;
  managed.set_status(ig::ManagedInstance::RUNNING_ACTUAL);
  managed.mutable_status_changed_at()->set_seconds(1'700'000'000 - 4 * 3600);
  EXPECT_EQ(ManagedStatusCell(*Pool(managed), FixedNow()), "RUNNING_ACTUAL [4h0m]");
  managed.mutable_status_changed_at()->set_seconds(1'700'000'000 - 330);
  EXPECT_EQ(ManagedStatusCell(*Pool(managed), FixedNow()), "RUNNING_ACTUAL [6m]");

  tarvon::rozuz::maintenance::v2::Maintenance m;
  EXPECT_EQ(ResourcePathCell(*Pool(m), "resource-manager.folder"), "");
  auto add = [&](std::string type, std::string id) {
    auto* r = m.add_resource_path();
    r->set_type(type);
    r->set_id(id);
  };
  add("compute.instance", "i1");
  add("resource-manager.folder", "f1");
  add("resource-manager.folder", "f2");
  EXPECT_EQ(ResourcePathCell(*Pool(m), "resource-manager.folder"), "f1");
  EXPECT_EQ(ResourcePathCell(*Pool(m), "resource-manager.rozuz"), "");
}

// Renders `items` through the registry's encoder for their list type.
template <class T>
std::string Table(const output::TextEncoderRegistry& tables, const std::vector<T>& items) {
  output::Result list = kit::MessageListResult(items);
  auto enc = tables.Get(list);
  EXPECT_TRUE(enc.ok()) << enc.error();
  if (!enc.ok()) return "";
  auto out = (*enc)->Encode(list);
  EXPECT_TRUE(out.ok()) << out.error();
  return out.ok() ? *out : "";
}

TEST(ComputeTablesTest, RegistryHoldsListsOnly) {
  auto tables = NewComputeTables(FixedNow());
  v1::Instance instance;
  EXPECT_FALSE(tables->Get(kit::MessageResult(instance)).ok());
  EXPECT_TRUE(tables->Get(kit::MessageListResult(std::vector<v1::Instance>{})).ok());
  v1::GetInstanceSerialPortOutputResponse serial;
  serial.set_contents("boot\r\nlogin: ");
  auto enc = tables->Get(kit::MessageResult(serial));
  ASSERT_TRUE(enc.ok());
  EXPECT_EQ(*(*enc)->Encode(kit::MessageResult(serial)), "boot\r\nlogin: ");
}

TEST(ComputeTablesTest, TablesAndLogLines) {
  auto tables = NewComputeTables(FixedNow());

  // An empty list still prints the header.
  EXPECT_EQ(Table(*tables, std::vector<v1::Zone>{}),
            "+----+--------+\n"
            "| ID | STATUS |\n"
            "+----+--------+\n"
            "+----+--------+\n");

  ig::InstanceGroup a, b;
  a.set_id("ig1");
  a.set_name("web");
  a.set_status(ig::InstanceGroup::ACTIVE);
  a.mutable_managed_instances_state()->set_running_actual_count(3);
  a.mutable_managed_instances_state()->set_target_size(5);
  b.set_id("ig2");
  b.set_name("db");
  b.set_status(ig::InstanceGroup::ACTIVE);
  b.mutable_managed_instances_state()->set_running_actual_count(5);
  b.mutable_managed_instances_state()->set_target_size(5);
  EXPECT_EQ(Table(*tables, std::vector<ig::InstanceGroup>{a, b}),
            "+-----+------+--------+--------+\n"
            "| ID  | NAME | STATUS |  SIZE  |\n"
            "+-----+------+--------+--------+\n"
            "| ig1 | web  | ACTIVE | 3 -> 5 |\n"
            "| ig2 | db   | ACTIVE |      5 |\n"
            "+-----+------+--------+--------+\n");

  v1::Host host;
  host.set_id("h1");
  host.set_server_id("s1");
  EXPECT_EQ(Table(*tables, std::vector<v1::Host>{host}),
            "+----+-----------+---------------------+----------------------+\n"
            "| ID | SERVER ID | REPLACEMENT HOST ID | REPLACEMENT DEADLINE |\n"
            "+----+-----------+---------------------+----------------------+\n"
            "| h1 | s1        |                     |                      |\n"
            "+----+-----------+---------------------+----------------------+\n");

  ig::LogRecord first, second;
  first.mutable_timestamp()->set_seconds(1709622489);
  first.set_message("created");
  second.set_message("no time");
  output::Result logs = kit::MessageListResult(std::vector<ig::LogRecord>{first, second});
  auto enc = tables->Get(logs);
  ASSERT_TRUE(enc.ok());
  EXPECT_EQ(*(*enc)->Encode(logs), "2024-03-05 07:08:09\tcreated\n\tno time\n");
}

}  // namespace
}  // namespace tq::commands::compute::legacyoutput
