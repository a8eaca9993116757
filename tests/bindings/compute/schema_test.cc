// Shape of the compute and maintenance packages as the pool serves them:
// files and their type counts, services and RPCs in order, operation types,
// enum names, declaration order, reserved numbers, wire forms and the lint
// options the descriptors must carry.
#include <gmock/gmock.h>
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/text_format.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "schema/options.h"
#include "schema/pool.h"
#include "tarvon/rozuz/api/tools/options.pb.h"

namespace tq {
namespace {

namespace pb = google::protobuf;

constexpr char kCompute[] = "tarvon.rozuz.compute.v1";
constexpr char kDir[] = "tarvon/rozuz/compute/v1/";

const pb::FileDescriptor* File(const std::string& name) {
  const pb::FileDescriptor* f = schema::Pool()->FindFileByName(name);
  EXPECT_NE(f, nullptr) << name;
  return f;
}

const pb::Descriptor* Message(const std::string& name) {
  const pb::Descriptor* d = schema::FindMessage(name);
  EXPECT_NE(d, nullptr) << name;
  return d;
}

std::unique_ptr<pb::Message> Parse(const std::string& type, const std::string& text) {
  std::unique_ptr<pb::Message> m = schema::NewMessage(type);
  EXPECT_NE(m, nullptr) << type;
  if (m != nullptr) EXPECT_TRUE(pb::TextFormat::ParseFromString(text, m.get())) << text;
  return m;
}

std::string Wire(const std::string& type, const std::string& text) {
  std::unique_ptr<pb::Message> m = Parse(type, text);
  return m == nullptr ? "" : m->SerializeAsString();
}

// Every message type of a message, nested ones and map entries included.
int CountMessages(const pb::Descriptor* d) {
  int n = 1;
  for (int i = 0; i < d->nested_type_count(); ++i) n += CountMessages(d->nested_type(i));
  return n;
}

int CountEnums(const pb::Descriptor* d) {
  int n = d->enum_type_count();
  for (int i = 0; i < d->nested_type_count(); ++i) n += CountEnums(d->nested_type(i));
  return n;
}

struct FileCounts {
  const char* file;
  int enums, messages, services;
};

// The package's 35 files with the counts its registration declares.
const FileCounts kComputeFiles[] = {
    {"application", 0, 6, 0},
    {"disk", 1, 4, 0},
    {"disk_placement_group", 1, 4, 0},
    {"disk_placement_group_service", 0, 15, 1},
    {"disk_service", 0, 19, 1},
    {"disk_type", 0, 1, 0},
    {"disk_type_service", 0, 3, 1},
    {"export", 0, 3, 0},
    {"filesystem", 1, 2, 0},
    {"filesystem_service", 0, 13, 1},
    {"gpu_cluster", 2, 2, 0},
    {"gpu_cluster_service", 0, 15, 1},
    {"hardware_generation", 1, 3, 0},
    {"host_group", 2, 6, 0},
    {"host_group_service", 0, 19, 1},
    {"host_type", 0, 1, 0},
    {"host_type_service", 0, 3, 1},
    {"image", 2, 4, 0},
    {"image_service", 0, 16, 1},
    {"instance", 8, 19, 0},
    {"instance_service", 3, 63, 1},
    {"kek", 0, 1, 0},
    {"maintenance", 1, 0, 0},
    {"maintenance_service", 0, 0, 1},
    {"package_options", 0, 0, 0},
    {"placement_group", 0, 4, 0},
    {"placement_group_service", 0, 15, 1},
    {"reserved_instance_pool", 1, 6, 0},
    {"reserved_instance_pool_service", 0, 16, 1},
    {"snapshot", 1, 2, 0},
    {"snapshot_schedule", 1, 5, 0},
    {"snapshot_schedule_service", 0, 23, 1},
    {"snapshot_service", 0, 15, 1},
    {"zone", 1, 1, 0},
    {"zone_service", 0, 3, 1},
};

TEST(ComputeSchema, FilesAndTheirTypeCounts) {
  std::vector<std::string> want, have;
  for (const FileCounts& c : kComputeFiles) {
    std::string name = std::string(kDir) + c.file + ".proto";
    want.push_back(name);
    const pb::FileDescriptor* f = File(name);
    if (f == nullptr) continue;
    EXPECT_EQ(f->package(), kCompute) << name;
    int enums = f->enum_type_count(), messages = 0;
    for (int i = 0; i < f->message_type_count(); ++i) {
      messages += CountMessages(f->message_type(i));
      enums += CountEnums(f->message_type(i));
    }
    EXPECT_EQ(enums, c.enums) << name;
    EXPECT_EQ(messages, c.messages) << name;
    EXPECT_EQ(f->service_count(), c.services) << name;
    EXPECT_EQ(f->extension_count(), 0) << name;
  }
  for (const std::string& name : schema::AllFileNames()) {
    if (name.rfind(kDir, 0) == 0 && name.find('/', sizeof(kDir) - 1) == std::string::npos) {
      have.push_back(name);
    }
  }
  EXPECT_EQ(have, want);
}

TEST(ComputeSchema, MaintenanceFiles) {
  const pb::FileDescriptor* freeze = File("tarvon/rozuz/maintenance/v2/change_freeze.proto");
  const pb::FileDescriptor* common = File("tarvon/rozuz/maintenance/v2/common.proto");
  ASSERT_NE(freeze, nullptr);
  ASSERT_NE(common, nullptr);
  for (auto [f, enums, messages] : {std::tuple{freeze, 2, 14}, std::tuple{common, 2, 7}}) {
    int e = f->enum_type_count(), m = 0;
    for (int i = 0; i < f->message_type_count(); ++i) {
      m += CountMessages(f->message_type(i));
      e += CountEnums(f->message_type(i));
    }
    EXPECT_EQ(e, enums) << f->name();
    EXPECT_EQ(m, messages) << f->name();
    EXPECT_EQ(f->service_count(), 0) << f->name();
  }
}

// "Rpc Request Response"; a name without a dot is of the compute package.
const std::map<std::string, std::vector<std::string>> kServices = {
    {"InstanceService",
     {"Get GetInstanceRequest Instance",
      "List ListInstancesRequest ListInstancesResponse",
      "Create CreateInstanceRequest tarvon.rozuz.operation.Operation",
      "Update UpdateInstanceRequest tarvon.rozuz.operation.Operation",
      "Delete DeleteInstanceRequest tarvon.rozuz.operation.Operation",
      "UpdateMetadata UpdateInstanceMetadataRequest tarvon.rozuz.operation.Operation",
      "GetSerialPortOutput GetInstanceSerialPortOutputRequest GetInstanceSerialPortOutputResponse",
      "Stop StopInstanceRequest tarvon.rozuz.operation.Operation",
      "Start StartInstanceRequest tarvon.rozuz.operation.Operation",
      "Restart RestartInstanceRequest tarvon.rozuz.operation.Operation",
      "AttachDisk AttachInstanceDiskRequest tarvon.rozuz.operation.Operation",
      "DetachDisk DetachInstanceDiskRequest tarvon.rozuz.operation.Operation",
      "AttachFilesystem AttachInstanceFilesystemRequest tarvon.rozuz.operation.Operation",
      "DetachFilesystem DetachInstanceFilesystemRequest tarvon.rozuz.operation.Operation",
      "AddOneToOneNat AddInstanceOneToOneNatRequest tarvon.rozuz.operation.Operation",
      "RemoveOneToOneNat RemoveInstanceOneToOneNatRequest tarvon.rozuz.operation.Operation",
      "UpdateNetworkInterface UpdateInstanceNetworkInterfaceRequest "
      "tarvon.rozuz.operation.Operation",
      "AttachNetworkInterface AttachInstanceNetworkInterfaceRequest "
      "tarvon.rozuz.operation.Operation",
      "DetachNetworkInterface DetachInstanceNetworkInterfaceRequest "
      "tarvon.rozuz.operation.Operation",
      "ListOperations ListInstanceOperationsRequest ListInstanceOperationsResponse",
      "SimulateMaintenanceEvent SimulateInstanceMaintenanceEventRequest "
      "tarvon.rozuz.operation.Operation",
      "Move MoveInstanceRequest tarvon.rozuz.operation.Operation",
      "Relocate RelocateInstanceRequest tarvon.rozuz.operation.Operation",
      "ListAccessBindings tarvon.rozuz.access.ListAccessBindingsRequest "
      "tarvon.rozuz.access.ListAccessBindingsResponse",
      "SetAccessBindings tarvon.rozuz.access.SetAccessBindingsRequest "
      "tarvon.rozuz.operation.Operation",
      "UpdateAccessBindings tarvon.rozuz.access.UpdateAccessBindingsRequest "
      "tarvon.rozuz.operation.Operation"}},
    {"PlacementGroupService",
     {"Get GetPlacementGroupRequest PlacementGroup",
      "List ListPlacementGroupsRequest ListPlacementGroupsResponse",
      "Create CreatePlacementGroupRequest tarvon.rozuz.operation.Operation",
      "Update UpdatePlacementGroupRequest tarvon.rozuz.operation.Operation",
      "Delete DeletePlacementGroupRequest tarvon.rozuz.operation.Operation",
      "ListInstances ListPlacementGroupInstancesRequest ListPlacementGroupInstancesResponse",
      "ListOperations ListPlacementGroupOperationsRequest ListPlacementGroupOperationsResponse",
      "ListAccessBindings tarvon.rozuz.access.ListAccessBindingsRequest "
      "tarvon.rozuz.access.ListAccessBindingsResponse",
      "SetAccessBindings tarvon.rozuz.access.SetAccessBindingsRequest "
      "tarvon.rozuz.operation.Operation",
      "UpdateAccessBindings tarvon.rozuz.access.UpdateAccessBindingsRequest "
      "tarvon.rozuz.operation.Operation"}},
    {"ReservedInstancePoolService",
     {"Get GetReservedInstancePoolRequest ReservedInstancePool",
      "List ListReservedInstancePoolsRequest ListReservedInstancePoolsResponse",
      "Create CreateReservedInstancePoolRequest tarvon.rozuz.operation.Operation",
      "Update UpdateReservedInstancePoolRequest tarvon.rozuz.operation.Operation",
      "Delete DeleteReservedInstancePoolRequest tarvon.rozuz.operation.Operation",
      "ListOperations ListReservedInstancePoolOperationsRequest "
      "ListReservedInstancePoolOperationsResponse",
      "ListInstances ListReservedInstancePoolInstancesRequest "
      "ListReservedInstancePoolInstancesResponse",
      "ListAccessBindings tarvon.rozuz.access.ListAccessBindingsRequest "
      "tarvon.rozuz.access.ListAccessBindingsResponse",
      "SetAccessBindings tarvon.rozuz.access.SetAccessBindingsRequest "
      "tarvon.rozuz.operation.Operation",
      "UpdateAccessBindings tarvon.rozuz.access.UpdateAccessBindingsRequest "
      "tarvon.rozuz.operation.Operation"}},
    {"SnapshotService",
     {"Get GetSnapshotRequest Snapshot", "List ListSnapshotsRequest ListSnapshotsResponse",
      "Create CreateSnapshotRequest tarvon.rozuz.operation.Operation",
      "Update UpdateSnapshotRequest tarvon.rozuz.operation.Operation",
      "Delete DeleteSnapshotRequest tarvon.rozuz.operation.Operation",
      "Export ExportSnapshotRequest tarvon.rozuz.operation.Operation",
      "ListOperations ListSnapshotOperationsRequest ListSnapshotOperationsResponse",
      "ListAccessBindings tarvon.rozuz.access.ListAccessBindingsRequest "
      "tarvon.rozuz.access.ListAccessBindingsResponse",
      "SetAccessBindings tarvon.rozuz.access.SetAccessBindingsRequest "
      "tarvon.rozuz.operation.Operation",
      "UpdateAccessBindings tarvon.rozuz.access.UpdateAccessBindingsRequest "
      "tarvon.rozuz.operation.Operation"}},
    {"SnapshotScheduleService",
     {"Get GetSnapshotScheduleRequest SnapshotSchedule",
      "Create CreateSnapshotScheduleRequest tarvon.rozuz.operation.Operation",
      "Update UpdateSnapshotScheduleRequest tarvon.rozuz.operation.Operation",
      "Delete DeleteSnapshotScheduleRequest tarvon.rozuz.operation.Operation",
      "UpdateDisks UpdateSnapshotScheduleDisksRequest tarvon.rozuz.operation.Operation",
      "Disable DisableSnapshotScheduleRequest tarvon.rozuz.operation.Operation",
      "Enable EnableSnapshotScheduleRequest tarvon.rozuz.operation.Operation",
      "List ListSnapshotSchedulesRequest ListSnapshotSchedulesResponse",
      "ListOperations ListSnapshotScheduleOperationsRequest "
      "ListSnapshotScheduleOperationsResponse",
      "ListSnapshots ListSnapshotScheduleSnapshotsRequest ListSnapshotScheduleSnapshotsResponse",
      "ListDisks ListSnapshotScheduleDisksRequest ListSnapshotScheduleDisksResponse",
      "ListAccessBindings tarvon.rozuz.access.ListAccessBindingsRequest "
      "tarvon.rozuz.access.ListAccessBindingsResponse",
      "SetAccessBindings tarvon.rozuz.access.SetAccessBindingsRequest "
      "tarvon.rozuz.operation.Operation",
      "UpdateAccessBindings tarvon.rozuz.access.UpdateAccessBindingsRequest "
      "tarvon.rozuz.operation.Operation"}},
    {"ZoneService",
     {"Get GetZoneRequest Zone",  //
      "List ListZonesRequest ListZonesResponse"}},
    {"MaintenanceService",
     {"List tarvon.rozuz.maintenance.v2.ListMaintenancesRequest "
      "tarvon.rozuz.maintenance.v2.ListMaintenancesResponse",
      "Get tarvon.rozuz.maintenance.v2.GetMaintenanceRequest "
      "tarvon.rozuz.maintenance.v2.Maintenance",
      "Reschedule tarvon.rozuz.maintenance.v2.RescheduleMaintenanceRequest "
      "tarvon.rozuz.operation.Operation"}},
};

std::string FullName(const std::string& name) {
  bool full = name.rfind("tarvon.", 0) == 0 || name.rfind("google.", 0) == 0;
  return full ? name : std::string(kCompute) + "." + name;
}

TEST(ComputeSchema, ServicesAndRpcsInOrder) {
  int rpcs = 0;
  for (const auto& [service, methods] : kServices) {
    const pb::ServiceDescriptor* s =
        schema::Pool()->FindServiceByName(std::string(kCompute) + "." + service);
    ASSERT_NE(s, nullptr) << service;
    std::vector<std::string> have;
    for (int i = 0; i < s->method_count(); ++i) {
      const pb::MethodDescriptor* m = s->method(i);
      EXPECT_FALSE(m->client_streaming() || m->server_streaming()) << m->full_name();
      std::string in = m->input_type()->full_name(), out = m->output_type()->full_name();
      auto shorten = [](const std::string& n) {
        std::string prefix = std::string(kCompute) + ".";
        return n.rfind(prefix, 0) == 0 ? n.substr(prefix.size()) : n;
      };
      have.push_back(m->name() + " " + shorten(in) + " " + shorten(out));
    }
    EXPECT_EQ(have, methods) << service;
    rpcs += s->method_count();
  }
  // 7 services with 75 RPCs, as many as the bindings declare.
  EXPECT_EQ(kServices.size(), 7u);
  EXPECT_EQ(rpcs, 75);
}

// method -> {metadata, response}; an empty metadata means none is named.
const std::map<std::string, std::pair<std::string, std::string>> kOperationTypes = {
    {"InstanceService.Create", {"CreateInstanceMetadata", "Instance"}},
    {"InstanceService.Update", {"UpdateInstanceMetadata", "Instance"}},
    {"InstanceService.Delete", {"DeleteInstanceMetadata", "google.protobuf.Empty"}},
    {"InstanceService.UpdateMetadata", {"UpdateInstanceMetadataMetadata", "Instance"}},
    {"InstanceService.Stop", {"StopInstanceMetadata", "google.protobuf.Empty"}},
    {"InstanceService.Start", {"StartInstanceMetadata", "Instance"}},
    {"InstanceService.Restart", {"RestartInstanceMetadata", "google.protobuf.Empty"}},
    {"InstanceService.AttachDisk", {"AttachInstanceDiskMetadata", "Instance"}},
    {"InstanceService.DetachDisk", {"DetachInstanceDiskMetadata", "Instance"}},
    {"InstanceService.AttachFilesystem", {"AttachInstanceFilesystemMetadata", "Instance"}},
    {"InstanceService.DetachFilesystem", {"DetachInstanceFilesystemMetadata", "Instance"}},
    {"InstanceService.AddOneToOneNat", {"AddInstanceOneToOneNatMetadata", "Instance"}},
    {"InstanceService.RemoveOneToOneNat", {"RemoveInstanceOneToOneNatMetadata", "Instance"}},
    {"InstanceService.UpdateNetworkInterface",
     {"UpdateInstanceNetworkInterfaceMetadata", "Instance"}},
    {"InstanceService.AttachNetworkInterface",
     {"AttachInstanceNetworkInterfaceMetadata", "Instance"}},
    {"InstanceService.DetachNetworkInterface",
     {"DetachInstanceNetworkInterfaceMetadata", "Instance"}},
    {"InstanceService.SimulateMaintenanceEvent",
     {"SimulateInstanceMaintenanceEventMetadata", "google.protobuf.Empty"}},
    {"InstanceService.Move", {"MoveInstanceMetadata", "Instance"}},
    {"InstanceService.Relocate", {"RelocateInstanceMetadata", "Instance"}},
    {"PlacementGroupService.Create", {"CreatePlacementGroupMetadata", "PlacementGroup"}},
    {"PlacementGroupService.Update", {"UpdatePlacementGroupMetadata", "PlacementGroup"}},
    {"PlacementGroupService.Delete", {"DeletePlacementGroupMetadata", "google.protobuf.Empty"}},
    {"ReservedInstancePoolService.Create",
     {"CreateReservedInstancePoolMetadata", "ReservedInstancePool"}},
    {"ReservedInstancePoolService.Update",
     {"UpdateReservedInstancePoolMetadata", "ReservedInstancePool"}},
    {"ReservedInstancePoolService.Delete",
     {"DeleteReservedInstancePoolMetadata", "DeleteReservedInstancePoolResponse"}},
    {"SnapshotService.Create", {"CreateSnapshotMetadata", "Snapshot"}},
    {"SnapshotService.Update", {"UpdateSnapshotMetadata", "Snapshot"}},
    {"SnapshotService.Delete", {"DeleteSnapshotMetadata", "google.protobuf.Empty"}},
    {"SnapshotService.Export", {"ExportSnapshotMetadata", "ExportResponse"}},
    {"SnapshotScheduleService.Create", {"CreateSnapshotScheduleMetadata", "SnapshotSchedule"}},
    {"SnapshotScheduleService.Update", {"UpdateSnapshotScheduleMetadata", "SnapshotSchedule"}},
    {"SnapshotScheduleService.Delete", {"DeleteSnapshotScheduleMetadata", "google.protobuf.Empty"}},
    {"SnapshotScheduleService.UpdateDisks",
     {"UpdateSnapshotScheduleDisksMetadata", "SnapshotSchedule"}},
    {"SnapshotScheduleService.Disable", {"DisableSnapshotScheduleMetadata", "SnapshotSchedule"}},
    {"SnapshotScheduleService.Enable", {"EnableSnapshotScheduleMetadata", "SnapshotSchedule"}},
    {"MaintenanceService.Reschedule", {"", "tarvon.rozuz.maintenance.v2.Maintenance"}},
};

TEST(ComputeSchema, OperationTypesResolveFromEachRpc) {
  std::map<std::string, std::pair<std::string, std::string>> want = kOperationTypes;
  for (const char* service :
       {"InstanceService", "PlacementGroupService", "ReservedInstancePoolService",
        "SnapshotService", "SnapshotScheduleService"}) {
    want[std::string(service) + ".SetAccessBindings"] = {
        "tarvon.rozuz.access.SetAccessBindingsMetadata",
        "tarvon.rozuz.access.AccessBindingsOperationResult"};
    want[std::string(service) + ".UpdateAccessBindings"] = {
        "tarvon.rozuz.access.UpdateAccessBindingsMetadata",
        "tarvon.rozuz.access.AccessBindingsOperationResult"};
  }
  std::map<std::string, std::pair<std::string, std::string>> have;
  for (const auto& [service, methods] : kServices) {
    const pb::ServiceDescriptor* s =
        schema::Pool()->FindServiceByName(std::string(kCompute) + "." + service);
    ASSERT_NE(s, nullptr) << service;
    for (int i = 0; i < s->method_count(); ++i) {
      const pb::MethodDescriptor* m = s->method(i);
      schema::OperationTypes t;
      bool has = schema::GetOperationTypes(m, &t);
      // Exactly the methods that return an operation carry the option.
      EXPECT_EQ(has, m->output_type()->full_name() == "tarvon.rozuz.operation.Operation")
          << m->full_name();
      if (!has) continue;
      std::string key = service + "." + m->name();
      EXPECT_NE(t.response, nullptr) << key << ": " << t.response_name;
      if (t.metadata_name.empty()) {
        EXPECT_EQ(t.metadata, nullptr) << key;
      } else {
        EXPECT_NE(t.metadata, nullptr) << key << ": " << t.metadata_name;
      }
      have[key] = {t.metadata ? t.metadata->full_name() : "",
                   t.response ? t.response->full_name() : ""};
    }
  }
  for (auto& [key, types] : want) {
    if (!types.first.empty()) types.first = FullName(types.first);
    types.second = FullName(types.second);
  }
  EXPECT_EQ(have, want);
}

// The access types are named relative to tarvon.rozuz, as the service's
// neighbours do.
TEST(ComputeSchema, AccessOperationNamesAreRelative) {
  const pb::MethodDescriptor* m =
      schema::Pool()->FindMethodByName("tarvon.rozuz.compute.v1.SnapshotService.SetAccessBindings");
  ASSERT_NE(m, nullptr);
  schema::OperationTypes t;
  ASSERT_TRUE(schema::GetOperationTypes(m, &t));
  EXPECT_EQ(t.metadata_name, "access.SetAccessBindingsMetadata");
  EXPECT_EQ(t.response_name, "access.AccessBindingsOperationResult");
}

// enum full name -> its values in declaration order.
const std::map<std::string, std::vector<std::pair<int, std::string>>> kEnums = {
    {"Disk.Status",
     {{0, "STATUS_UNSPECIFIED"}, {1, "CREATING"}, {2, "READY"}, {3, "ERROR"}, {4, "DELETING"}}},
    {"DiskPlacementGroup.Status",
     {{0, "STATUS_UNSPECIFIED"}, {1, "CREATING"}, {2, "READY"}, {4, "DELETING"}}},
    {"Filesystem.Status",
     {{0, "STATUS_UNSPECIFIED"}, {1, "CREATING"}, {2, "READY"}, {3, "ERROR"}, {4, "DELETING"}}},
    {"GpuInterconnectType", {{0, "GPU_INTERCONNECT_TYPE_UNSPECIFIED"}, {1, "INFINIBAND"}}},
    {"GpuCluster.Status",
     {{0, "STATUS_UNSPECIFIED"}, {1, "CREATING"}, {2, "READY"}, {3, "ERROR"}, {4, "DELETING"}}},
    {"PCITopology",
     {{0, "PCI_TOPOLOGY_UNSPECIFIED"}, {1, "PCI_TOPOLOGY_V1"}, {2, "PCI_TOPOLOGY_V2"}}},
    {"HostGroup.Status",
     {{0, "STATUS_UNSPECIFIED"}, {1, "CREATING"}, {2, "READY"}, {3, "UPDATING"}, {4, "DELETING"}}},
    {"Host.Status", {{0, "STATUS_UNSPECIFIED"}, {1, "UP"}, {2, "DOWN"}}},
    {"Image.Status",
     {{0, "STATUS_UNSPECIFIED"}, {1, "CREATING"}, {2, "READY"}, {3, "ERROR"}, {4, "DELETING"}}},
    {"Os.Type", {{0, "TYPE_UNSPECIFIED"}, {1, "LINUX"}, {2, "WINDOWS"}}},
    {"IpVersion", {{0, "IP_VERSION_UNSPECIFIED"}, {1, "IPV4"}, {2, "IPV6"}}},
    {"MetadataOption", {{0, "METADATA_OPTION_UNSPECIFIED"}, {1, "ENABLED"}, {2, "DISABLED"}}},
    {"Instance.Status",
     {{0, "STATUS_UNSPECIFIED"},
      {1, "PROVISIONING"},
      {2, "RUNNING"},
      {3, "STOPPING"},
      {4, "STOPPED"},
      {5, "STARTING"},
      {6, "RESTARTING"},
      {7, "UPDATING"},
      {8, "ERROR"},
      {9, "CRASHED"},
      {10, "DELETING"}}},
    {"AttachedDisk.Mode", {{0, "MODE_UNSPECIFIED"}, {1, "READ_ONLY"}, {2, "READ_WRITE"}}},
    {"AttachedFilesystem.Mode", {{0, "MODE_UNSPECIFIED"}, {1, "READ_ONLY"}, {2, "READ_WRITE"}}},
    {"NetworkSettings.Type",
     {{0, "TYPE_UNSPECIFIED"},
      {1, "STANDARD"},
      {2, "SOFTWARE_ACCELERATED"},
      {3, "HARDWARE_ACCELERATED"}}},
    {"PlacementPolicy.HostAffinityRule.Operator",
     {{0, "OPERATOR_UNSPECIFIED"}, {1, "IN"}, {2, "NOT_IN"}}},
    {"SerialPortSettings.SSHAuthorization",
     {{0, "SSH_AUTHORIZATION_UNSPECIFIED"}, {1, "INSTANCE_METADATA"}, {2, "OS_LOGIN"}}},
    {"InstanceView", {{0, "BASIC"}, {1, "FULL"}}},
    {"AttachedDiskSpec.Mode", {{0, "MODE_UNSPECIFIED"}, {1, "READ_ONLY"}, {2, "READ_WRITE"}}},
    {"AttachedFilesystemSpec.Mode", {{0, "MODE_UNSPECIFIED"}, {1, "READ_ONLY"}, {2, "READ_WRITE"}}},
    {"MaintenancePolicy", {{0, "MAINTENANCE_POLICY_UNSPECIFIED"}, {1, "RESTART"}, {2, "MIGRATE"}}},
    {"ReservedInstancePool.Status",
     {{0, "STATUS_UNSPECIFIED"}, {1, "CREATING"}, {2, "UPDATING"}, {3, "READY"}, {4, "DELETING"}}},
    {"Snapshot.Status",
     {{0, "STATUS_UNSPECIFIED"}, {1, "CREATING"}, {2, "READY"}, {3, "ERROR"}, {4, "DELETING"}}},
    {"SnapshotSchedule.Status",
     {{0, "STATUS_UNSPECIFIED"},
      {1, "CREATING"},
      {2, "ACTIVE"},
      {3, "INACTIVE"},
      {4, "DELETING"},
      {5, "UPDATING"}}},
    {"Zone.Status", {{0, "STATUS_UNSPECIFIED"}, {1, "UP"}, {2, "DOWN"}}},
    {"tarvon.rozuz.maintenance.v2.ChangeFreeze.Status",
     {{0, "STATUS_UNSPECIFIED"},
      {1, "SCHEDULED"},
      {2, "ACTIVE"},
      {3, "COMPLETED"},
      {4, "CANCELLED"}}},
    {"tarvon.rozuz.maintenance.v2.ChangeFreezeErrorCode.Type",
     {{0, "TYPE_UNSPECIFIED"},
      {1, "RESOURCE_NOT_FOUND"},
      {2, "CHANGE_FREEZE_NOT_FOUND"},
      {3, "EXCEEDS_YEARLY_LIMIT"},
      {4, "EXCEEDS_MAX_DURATION"},
      {5, "INSUFFICIENT_GAP"},
      {6, "OVERLAPPING_CHANGE_FREEZE"},
      {7, "INVALID_TIME_RANGE"},
      {8, "START_TIME_IN_PAST"},
      {9, "START_TIME_TOO_FAR"},
      {10, "CANNOT_DELETE_PAST_PERIOD"}}},
    {"tarvon.rozuz.maintenance.v2.Maintenance.Status",
     {{0, "STATUS_UNSPECIFIED"},
      {1, "SCHEDULED"},
      {2, "RUNNING"},
      {3, "SUCCEEDED"},
      {4, "CANCELLED"}}},
    {"tarvon.rozuz.maintenance.v2.RescheduleMaintenanceRequest.Type",
     {{0, "TYPE_UNSPECIFIED"},
      {1, "IMMEDIATE"},
      {2, "NEXT_AVAILABLE_WINDOW"},
      {3, "SPECIFIC_TIME"}}},
};

TEST(ComputeSchema, EnumValues) {
  int compute_enums = 0;
  for (const auto& [name, values] : kEnums) {
    const pb::EnumDescriptor* e = schema::Pool()->FindEnumTypeByName(FullName(name));
    ASSERT_NE(e, nullptr) << name;
    std::vector<std::pair<int, std::string>> have;
    for (int i = 0; i < e->value_count(); ++i) {
      have.emplace_back(e->value(i)->number(), e->value(i)->name());
      EXPECT_EQ(schema::EnumName(e, e->value(i)->number()), e->value(i)->name());
    }
    EXPECT_EQ(have, values) << name;
    if (name.rfind("tarvon.", 0) != 0) ++compute_enums;
  }
  EXPECT_EQ(compute_enums, 26);
}

// A number no value declares is named by its decimal digits; the tables are
// per enum, so one name may stand for different numbers.
TEST(ComputeSchema, EnumNamesOfUndeclaredNumbers) {
  struct Case {
    std::string enum_name;
    int number;
    std::string want;
  } cases[] = {
      {"DiskPlacementGroup.Status", 3, "3"},
      {"InstanceView", 5, "5"},
      {"InstanceView", 0, "BASIC"},
      {"Zone.Status", 3, "3"},
      {"Zone.Status", 7, "7"},
      {"Zone.Status", -1, "-1"},
      {"ReservedInstancePool.Status", 5, "5"},
      {"MaintenancePolicy", 3, "3"},
      {"Instance.Status", 11, "11"},
      {"tarvon.rozuz.maintenance.v2.Maintenance.Status", 7, "7"},
  };
  for (const Case& c : cases) {
    const pb::EnumDescriptor* e = schema::Pool()->FindEnumTypeByName(FullName(c.enum_name));
    ASSERT_NE(e, nullptr) << c.enum_name;
    EXPECT_EQ(schema::EnumName(e, c.number), c.want) << c.enum_name << " " << c.number;
  }
  const pb::EnumDescriptor* dpg =
      schema::Pool()->FindEnumTypeByName(FullName("DiskPlacementGroup.Status"));
  EXPECT_EQ(dpg->FindValueByName("ERROR"), nullptr);
  EXPECT_EQ(schema::Pool()
                ->FindEnumTypeByName(FullName("Instance.Status"))
                ->FindValueByName("UPDATING")
                ->number(),
            7);
  EXPECT_EQ(schema::Pool()
                ->FindEnumTypeByName(FullName("SnapshotSchedule.Status"))
                ->FindValueByName("UPDATING")
                ->number(),
            5);
}

// An undeclared enum number read from the wire is kept and written back.
TEST(ComputeSchema, UndeclaredEnumNumbersSurviveTheWire) {
  for (auto [type, field] :
       {std::pair{"Zone", "status"}, std::pair{"Instance", "status"},
        std::pair{"ReservedInstancePool", "status"}, std::pair{"Instance", "maintenance_policy"}}) {
    const pb::Descriptor* d = Message(FullName(type));
    ASSERT_NE(d, nullptr);
    const pb::FieldDescriptor* f = d->FindFieldByName(field);
    ASSERT_NE(f, nullptr) << type << "." << field;
    std::string wire;
    for (uint32_t tag = f->number() << 3; true; tag >>= 7) {
      if (tag < 0x80) {
        wire.push_back(static_cast<char>(tag));
        break;
      }
      wire.push_back(static_cast<char>((tag & 0x7f) | 0x80));
    }
    wire.push_back(7);
    std::unique_ptr<pb::Message> m = schema::NewMessage(FullName(type));
    ASSERT_TRUE(m->ParseFromString(wire));
    EXPECT_EQ(m->GetReflection()->GetEnumValue(*m, f), 7) << type;
    EXPECT_EQ(m->SerializeAsString(), wire) << type;
  }
}

// Index paths of the legacy accessors follow declaration order.
TEST(ComputeSchema, DeclarationOrder) {
  EXPECT_EQ(Message(FullName("PlacementPolicy"))->index(), 12);
  const pb::EnumDescriptor* op =
      schema::Pool()->FindEnumTypeByName(FullName("PlacementPolicy.HostAffinityRule.Operator"));
  ASSERT_NE(op, nullptr);
  EXPECT_EQ(op->index(), 0);
  EXPECT_EQ(op->containing_type()->index(), 0);
  EXPECT_EQ(Message(FullName("ListZonesResponse"))->index(), 1);
  EXPECT_EQ(Message(FullName("ScalePolicy"))->index(), 2);
  EXPECT_EQ(Message(FullName("Replacement"))->index(), 3);
  EXPECT_EQ(Message(FullName("ListDiskSnapshotSchedulesResponse"))->index(), 16);
  EXPECT_EQ(schema::Pool()->FindEnumTypeByName(FullName("MaintenancePolicy"))->index(), 0);
  EXPECT_EQ(schema::Pool()->FindEnumTypeByName(FullName("Zone.Status"))->index(), 0);

  // The creation specs stand between the list-operations response and Move.
  const pb::FileDescriptor* f = File(std::string(kDir) + "instance_service.proto");
  ASSERT_NE(f, nullptr);
  std::vector<std::string> names;
  for (int i = 0; i < f->message_type_count(); ++i) names.push_back(f->message_type(i)->name());
  const std::vector<std::string> want = {"GetInstanceRequest",
                                         "ListInstancesRequest",
                                         "ListInstancesResponse",
                                         "CreateInstanceRequest",
                                         "CreateInstanceMetadata",
                                         "UpdateInstanceRequest",
                                         "UpdateInstanceMetadata",
                                         "DeleteInstanceRequest",
                                         "DeleteInstanceMetadata",
                                         "GetInstanceSerialPortOutputRequest",
                                         "GetInstanceSerialPortOutputResponse",
                                         "UpdateInstanceMetadataRequest",
                                         "UpdateInstanceMetadataMetadata",
                                         "StopInstanceRequest",
                                         "StopInstanceMetadata",
                                         "StartInstanceRequest",
                                         "StartInstanceMetadata",
                                         "RestartInstanceRequest",
                                         "RestartInstanceMetadata",
                                         "GuestStopInstanceMetadata",
                                         "PreemptInstanceMetadata",
                                         "CrashInstanceMetadata",
                                         "AttachInstanceDiskRequest",
                                         "AttachInstanceDiskMetadata",
                                         "DetachInstanceDiskRequest",
                                         "DetachInstanceDiskMetadata",
                                         "AttachInstanceFilesystemRequest",
                                         "AttachInstanceFilesystemMetadata",
                                         "DetachInstanceFilesystemRequest",
                                         "DetachInstanceFilesystemMetadata",
                                         "AddInstanceOneToOneNatRequest",
                                         "AddInstanceOneToOneNatMetadata",
                                         "RemoveInstanceOneToOneNatRequest",
                                         "RemoveInstanceOneToOneNatMetadata",
                                         "UpdateInstanceNetworkInterfaceRequest",
                                         "UpdateInstanceNetworkInterfaceMetadata",
                                         "AttachInstanceNetworkInterfaceRequest",
                                         "AttachInstanceNetworkInterfaceMetadata",
                                         "DetachInstanceNetworkInterfaceRequest",
                                         "DetachInstanceNetworkInterfaceMetadata",
                                         "SimulateInstanceMaintenanceEventRequest",
                                         "SimulateInstanceMaintenanceEventMetadata",
                                         "ListInstanceOperationsRequest",
                                         "ListInstanceOperationsResponse",
                                         "ResourcesSpec",
                                         "AttachedDiskSpec",
                                         "AttachedLocalDiskSpec",
                                         "PhysicalLocalDiskSpec",
                                         "AttachedFilesystemSpec",
                                         "NetworkInterfaceSpec",
                                         "PrimaryAddressSpec",
                                         "OneToOneNatSpec",
                                         "DnsRecordSpec",
                                         "MoveInstanceRequest",
                                         "MoveInstanceMetadata",
                                         "RelocateInstanceRequest",
                                         "RelocateInstanceMetadata"};
  EXPECT_EQ(names, want);
  EXPECT_EQ(names.size(), 57u);

  // Field order differs from number order where the schema says so.
  auto numbers = [](const std::string& type) {
    std::vector<int> out;
    const pb::Descriptor* d = Message(FullName(type));
    for (int i = 0; d != nullptr && i < d->field_count(); ++i) out.push_back(d->field(i)->number());
    return out;
  };
  EXPECT_THAT(numbers("Instance"),
              ::testing::ElementsAre(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 18, 19,
                                     20, 27, 28, 21, 22, 26, 29, 30, 23, 24, 31, 33, 32));
  EXPECT_THAT(numbers("AttachedDiskSpec.DiskSpec"),
              ::testing::ElementsAre(1, 2, 3, 4, 8, 7, 5, 6, 9));
  EXPECT_THAT(numbers("NetworkInterfaceSpec"), ::testing::ElementsAre(7, 1, 2, 3, 6));
  EXPECT_THAT(numbers("PlacementPolicy"), ::testing::ElementsAre(1, 3, 2));
  EXPECT_THAT(numbers("ReservedInstancePool"),
              ::testing::ElementsAre(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 19, 13, 14, 15, 16, 17,
                                     18, 20));
  EXPECT_THAT(numbers("CreateReservedInstancePoolRequest"),
              ::testing::ElementsAre(1, 2, 3, 4, 5, 6, 7, 8, 9, 13, 10, 11, 12));
}

TEST(ComputeSchema, ReservedNumbers) {
  struct Case {
    std::string type;
    std::vector<int> reserved;
  } cases[] = {
      {"Instance", {15, 25}},
      {"NetworkInterfaceSpec", {4, 5}},
      {"AttachInstanceNetworkInterfaceRequest", {5}},
      {"CreateSnapshotRequest", {5}},
  };
  for (const Case& c : cases) {
    const pb::Descriptor* d = Message(FullName(c.type));
    ASSERT_NE(d, nullptr);
    for (int n : c.reserved) {
      EXPECT_TRUE(d->IsReservedNumber(n)) << c.type << " " << n;
      EXPECT_EQ(d->FindFieldByNumber(n), nullptr) << c.type << " " << n;
    }
  }
  const pb::Descriptor* snap = Message(FullName("CreateSnapshotRequest"));
  EXPECT_EQ(snap->FindFieldByName("labels")->number(), 6);
  EXPECT_EQ(snap->FindFieldByName("hardware_generation")->number(), 7);
}

TEST(ComputeSchema, Oneofs) {
  struct Case {
    std::string type, oneof;
    std::vector<std::string> members;
  } cases[] = {
      {"AttachedLocalDisk", "type", {"physical_local_disk"}},
      {"AttachedDiskSpec", "disk", {"disk_spec", "disk_id"}},
      {"AttachedDiskSpec.DiskSpec", "source", {"image_id", "snapshot_id"}},
      {"AttachedLocalDiskSpec", "type", {"physical_local_disk"}},
      {"DetachInstanceDiskRequest", "disk", {"disk_id", "device_name"}},
      {"DetachInstanceFilesystemRequest", "filesystem", {"filesystem_id", "device_name"}},
      {"PlacementGroup",
       "placement_strategy",
       {"spread_placement_strategy", "partition_placement_strategy"}},
      {"CreatePlacementGroupRequest",
       "placement_strategy",
       {"spread_placement_strategy", "partition_placement_strategy"}},
      {"BootDiskSpec", "boot_source", {"disk_id", "image_id", "snapshot_id", "product_ids"}},
      {"SnapshotSchedule", "retention_policy", {"retention_period", "snapshot_count"}},
      {"CreateSnapshotScheduleRequest", "retention_policy", {"retention_period", "snapshot_count"}},
      {"UpdateSnapshotScheduleRequest", "retention_policy", {"retention_period", "snapshot_count"}},
      {"Disk", "source", {"source_image_id", "source_snapshot_id"}},
      {"HardwareGeneration", "features", {"legacy_features", "generation2_features"}},
      {"ScalePolicy", "scale_type", {"fixed_scale"}},
      {"Application", "container", {"container_solution"}},
      {"tarvon.rozuz.maintenance.v2.ListMaintenancesRequest",
       "container",
       {"rozuz_id", "folder_id", "resource_id"}},
  };
  for (const Case& c : cases) {
    const pb::Descriptor* d = Message(FullName(c.type));
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->real_oneof_decl_count(), 1) << c.type;
    const pb::OneofDescriptor* o = d->oneof_decl(0);
    EXPECT_EQ(o->name(), c.oneof) << c.type;
    std::vector<std::string> members;
    for (int i = 0; i < o->field_count(); ++i) members.push_back(o->field(i)->name());
    EXPECT_EQ(members, c.members) << c.type;
  }
}

// Wire forms the bindings' edge cases turn on.
TEST(ComputeSchema, WireForms) {
  // A selected member is written even when empty; an unset plain field is not.
  EXPECT_EQ(Wire(FullName("AttachedDiskSpec"), R"(disk_id: "")"), std::string("\x2a\x00", 2));
  EXPECT_EQ(Wire(FullName("DetachInstanceDiskRequest"), R"(device_name: "")"),
            std::string("\x1a\x00", 2));
  EXPECT_EQ(Wire(FullName("DetachInstanceDiskRequest"), ""), "");
  EXPECT_EQ(Wire(FullName("BootDiskSpec"), "product_ids {}"), std::string("\x22\x00", 2));
  EXPECT_EQ(Wire(FullName("SnapshotSchedule"), "snapshot_count: 0"), std::string("\x50\x00", 2));
  EXPECT_EQ(Wire(FullName("CreatePlacementGroupRequest"), "spread_placement_strategy {}"),
            std::string("\x2a\x00", 2));
  EXPECT_EQ(Wire(FullName("PlacementGroup"), "spread_placement_strategy {}"),
            std::string("\x3a\x00", 2));

  // The last member set wins.
  std::unique_ptr<pb::Message> spec = Parse(FullName("AttachedDiskSpec"), R"(disk_id: "d1")");
  ASSERT_NE(spec, nullptr);
  const pb::Reflection* r = spec->GetReflection();
  const pb::Descriptor* d = spec->GetDescriptor();
  r->MutableMessage(spec.get(), d->FindFieldByName("disk_spec"));
  EXPECT_FALSE(r->HasField(*spec, d->FindFieldByName("disk_id")));
  EXPECT_EQ(r->GetString(*spec, d->FindFieldByName("disk_id")), "");
  EXPECT_EQ(spec->SerializeAsString(), std::string("\x22\x00", 2));
  r->SetString(spec.get(), d->FindFieldByName("disk_id"), "");
  EXPECT_FALSE(r->HasField(*spec, d->FindFieldByName("disk_spec")));
  EXPECT_EQ(spec->SerializeAsString(), std::string("\x2a\x00", 2));
  std::unique_ptr<pb::Message> source =
      Parse(FullName("AttachedDiskSpec.DiskSpec"), R"(image_id: "img")");
  ASSERT_NE(source, nullptr);
  source->GetReflection()->SetString(
      source.get(), source->GetDescriptor()->FindFieldByName("snapshot_id"), "snap");
  EXPECT_EQ(source->SerializeAsString(), "\x32\x04snap");
  // No source selected: neither field 5 nor 6 is written.
  EXPECT_EQ(Wire(FullName("AttachedDiskSpec.DiskSpec"), R"(name: "n")"), "\x0a\x01n");

  // An empty index is not sent; a set one travels as field 7.
  EXPECT_EQ(Wire(FullName("NetworkInterfaceSpec"), R"(subnet_id: "s")"), "\x0a\x01s");
  EXPECT_EQ(Wire(FullName("NetworkInterfaceSpec"), R"(index: "1")"), "\x3a\x01\x31");

  // The spec and the resource swap the numbers of address and IP version.
  std::string nat_spec =
      Wire(FullName("OneToOneNatSpec"), R"(address: "1.2.3.4" ip_version: IPV4)");
  std::string nat = Wire(FullName("OneToOneNat"), R"(address: "1.2.3.4" ip_version: IPV4)");
  EXPECT_NE(nat_spec, nat);
  EXPECT_EQ(nat_spec, std::string("\x08\x01\x12\x07"
                                  "1.2.3.4",
                                  11));
  EXPECT_EQ(nat, std::string("\x0a\x07"
                             "1.2.3.4"
                             "\x10\x01",
                             11));

  // Without a view a Get asks for BASIC, which is not written.
  EXPECT_EQ(Wire(FullName("GetInstanceRequest"), R"(instance_id: "i" view: BASIC)"), "\x0a\x01i");

  // A KMS key with empty fields encodes to nothing.
  EXPECT_EQ(Wire(FullName("KMSKey"), R"(key_id: "" version_id: "")"), "");

  // Page sizes are 64-bit.
  EXPECT_EQ(Wire(FullName("ListZonesRequest"), "page_size: 4294967296"),
            std::string("\x08\x80\x80\x80\x80\x10", 6));
}

TEST(ComputeSchema, LintOptions) {
  namespace tools = tarvon::rozuz::api::tools;
  std::vector<std::string> http_verb;
  for (const std::string& name : schema::AllFileNames()) {
    if (name.rfind(kDir, 0) != 0) continue;
    const pb::FileDescriptor* f = File(name);
    for (int s = 0; f != nullptr && s < f->service_count(); ++s) {
      for (int m = 0; m < f->service(s)->method_count(); ++m) {
        const pb::MethodDescriptor* md = f->service(s)->method(m);
        if (md->options().GetExtension(tools::method).lint_skip().http_verb()) {
          http_verb.push_back(md->service()->name() + "." + md->name());
        }
      }
    }
  }
  // Every UpdateAccessBindings of the compute services, and UpdateMetadata.
  EXPECT_THAT(
      http_verb,
      ::testing::IsSupersetOf(
          {"InstanceService.UpdateMetadata", "InstanceService.UpdateAccessBindings",
           "PlacementGroupService.UpdateAccessBindings",
           "ReservedInstancePoolService.UpdateAccessBindings",
           "SnapshotService.UpdateAccessBindings", "SnapshotScheduleService.UpdateAccessBindings",
           "DiskService.UpdateAccessBindings", "DiskPlacementGroupService.UpdateAccessBindings",
           "FilesystemService.UpdateAccessBindings", "GpuClusterService.UpdateAccessBindings",
           "HostGroupService.UpdateAccessBindings", "ImageService.UpdateAccessBindings"}));

  const pb::FieldDescriptor* del =
      Message(FullName("UpdateInstanceMetadataRequest"))->FindFieldByName("delete");
  EXPECT_TRUE(del->options().GetExtension(tools::field).lint_skip().all());
  const pb::EnumDescriptor* view = schema::Pool()->FindEnumTypeByName(FullName("InstanceView"));
  EXPECT_TRUE(view->options().GetExtension(tools::enumeration).lint_skip().unspecified_value());

  const pb::FileDescriptor* options = File(std::string(kDir) + "package_options.proto");
  ASSERT_NE(options, nullptr);
  EXPECT_EQ(schema::ApiEndpointOf(options), "compute");
  EXPECT_TRUE(options->options().GetExtension(tools::file).lint_skip().java_package());
  EXPECT_EQ(options->message_type_count(), 0);
  // No other file of the package carries the file option.
  for (const FileCounts& c : kComputeFiles) {
    if (std::string(c.file) == "package_options") continue;
    const pb::FileDescriptor* f = File(std::string(kDir) + c.file + ".proto");
    if (f != nullptr) EXPECT_FALSE(f->options().HasExtension(tools::file)) << c.file;
  }
}

}  // namespace
}  // namespace tq

namespace tq {
namespace {

// Every service of both compute packages: how many there are, and that each
// operation-returning RPC names types that resolve (Reschedule names no
// metadata) while the access-binding RPCs take the access package's types.
TEST(ComputeSchema, AllComputeServices) {
  int services = 0, rpcs = 0;
  for (const std::string& name : schema::AllFileNames()) {
    if (name.rfind("tarvon/rozuz/compute/v1/", 0) != 0) continue;
    const pb::FileDescriptor* f = schema::Pool()->FindFileByName(name);
    ASSERT_NE(f, nullptr) << name;
    for (int s = 0; s < f->service_count(); ++s) {
      ++services;
      for (int m = 0; m < f->service(s)->method_count(); ++m) {
        const pb::MethodDescriptor* md = f->service(s)->method(m);
        ++rpcs;
        bool returns_operation =
            md->output_type()->full_name() == "tarvon.rozuz.operation.Operation";
        schema::OperationTypes t;
        EXPECT_EQ(schema::GetOperationTypes(md, &t), returns_operation) << md->full_name();
        if (returns_operation) {
          EXPECT_NE(t.response, nullptr) << md->full_name();
          if (md->full_name() != "tarvon.rozuz.compute.v1.MaintenanceService.Reschedule") {
            EXPECT_NE(t.metadata, nullptr) << md->full_name();
          }
        }
        if (md->name().find("AccessBindings") != std::string::npos) {
          EXPECT_EQ(md->input_type()->file()->package(), "tarvon.rozuz.access") << md->full_name();
        }
      }
    }
  }
  // compute.v1: 15 services, 143 RPCs; instancegroup: 1 service, 23 RPCs.
  EXPECT_EQ(services, 16);
  EXPECT_EQ(rpcs, 166);
}

}  // namespace
}  // namespace tq

namespace tq {
namespace {

// The serialized descriptors of the platform's own files are these sizes
// less their two code-generation naming options (package path and short
// name: 40 bytes for compute.v1, 48 for maintenance.v2), which ours do not
// carry. Equal sizes mean no name, number, option or rule is missing.
TEST(ComputeSchema, SerializedDescriptorSizes) {
  struct Case {
    std::string file;
    size_t size;
  } cases[] = {
      {"tarvon/rozuz/compute/v1/instance_service.proto", 17119 - 40},
      {"tarvon/rozuz/maintenance/v2/change_freeze.proto", 2943 - 48},
      {"tarvon/rozuz/maintenance/v2/common.proto", 2103 - 48},
  };
  for (const Case& c : cases) {
    const pb::FileDescriptor* f = schema::Pool()->FindFileByName(c.file);
    ASSERT_NE(f, nullptr) << c.file;
    pb::FileDescriptorProto proto;
    f->CopyTo(&proto);
    f->CopyJsonNameTo(&proto);
    EXPECT_EQ(proto.ByteSizeLong(), c.size) << c.file;
  }
}

}  // namespace
}  // namespace tq
