// The compute services. Rows written by tq_services_rowgen from the schema.
#pragma once

#include <string_view>

#include "google/protobuf/empty.pb.h"
#include "sdk/services/client.h"
#include "sdk/services/resolver.h"
#include "sdk/services/rpc.h"
#include "tarvon/rozuz/access/access.pb.h"
#include "tarvon/rozuz/compute/v1/disk.pb.h"
#include "tarvon/rozuz/compute/v1/disk_placement_group.pb.h"
#include "tarvon/rozuz/compute/v1/disk_placement_group_service.pb.h"
#include "tarvon/rozuz/compute/v1/disk_service.pb.h"
#include "tarvon/rozuz/compute/v1/disk_type.pb.h"
#include "tarvon/rozuz/compute/v1/disk_type_service.pb.h"
#include "tarvon/rozuz/compute/v1/export.pb.h"
#include "tarvon/rozuz/compute/v1/filesystem.pb.h"
#include "tarvon/rozuz/compute/v1/filesystem_service.pb.h"
#include "tarvon/rozuz/compute/v1/gpu_cluster.pb.h"
#include "tarvon/rozuz/compute/v1/gpu_cluster_service.pb.h"
#include "tarvon/rozuz/compute/v1/host_group.pb.h"
#include "tarvon/rozuz/compute/v1/host_group_service.pb.h"
#include "tarvon/rozuz/compute/v1/host_type.pb.h"
#include "tarvon/rozuz/compute/v1/host_type_service.pb.h"
#include "tarvon/rozuz/compute/v1/image.pb.h"
#include "tarvon/rozuz/compute/v1/image_service.pb.h"
#include "tarvon/rozuz/compute/v1/instance.pb.h"
#include "tarvon/rozuz/compute/v1/instance_service.pb.h"
#include "tarvon/rozuz/compute/v1/instancegroup/instance_group.pb.h"
#include "tarvon/rozuz/compute/v1/instancegroup/instance_group_service.pb.h"
#include "tarvon/rozuz/compute/v1/placement_group.pb.h"
#include "tarvon/rozuz/compute/v1/placement_group_service.pb.h"
#include "tarvon/rozuz/compute/v1/reserved_instance_pool.pb.h"
#include "tarvon/rozuz/compute/v1/reserved_instance_pool_service.pb.h"
#include "tarvon/rozuz/compute/v1/snapshot.pb.h"
#include "tarvon/rozuz/compute/v1/snapshot_schedule.pb.h"
#include "tarvon/rozuz/compute/v1/snapshot_schedule_service.pb.h"
#include "tarvon/rozuz/compute/v1/snapshot_service.pb.h"
#include "tarvon/rozuz/compute/v1/zone.pb.h"
#include "tarvon/rozuz/compute/v1/zone_service.pb.h"
#include "tarvon/rozuz/maintenance/v2/common.pb.h"
#include "tarvon/rozuz/operation/operation.pb.h"

namespace tq::sdk::services::compute {

struct DiskService {
  static constexpr std::string_view kName = "tarvon.rozuz.compute.v1.DiskService";
  using Get =
      Unary<"Get", tarvon::rozuz::compute::v1::GetDiskRequest, tarvon::rozuz::compute::v1::Disk>;
  using List =
      Paged<"List", tarvon::rozuz::compute::v1::ListDisksRequest,
            tarvon::rozuz::compute::v1::ListDisksResponse, tarvon::rozuz::compute::v1::Disk>;
  using Create = Op<"Create", tarvon::rozuz::compute::v1::CreateDiskRequest,
                    tarvon::rozuz::compute::v1::CreateDiskMetadata,
                    tarvon::rozuz::compute::v1::Disk, "disk_id">;
  using Update = Op<"Update", tarvon::rozuz::compute::v1::UpdateDiskRequest,
                    tarvon::rozuz::compute::v1::UpdateDiskMetadata,
                    tarvon::rozuz::compute::v1::Disk, "disk_id">;
  using Delete =
      Op<"Delete", tarvon::rozuz::compute::v1::DeleteDiskRequest,
         tarvon::rozuz::compute::v1::DeleteDiskMetadata, google::protobuf::Empty, "disk_id">;
  using ListOperations =
      Paged<"ListOperations", tarvon::rozuz::compute::v1::ListDiskOperationsRequest,
            tarvon::rozuz::compute::v1::ListDiskOperationsResponse,
            tarvon::rozuz::operation::Operation>;
  using Move =
      Op<"Move", tarvon::rozuz::compute::v1::MoveDiskRequest,
         tarvon::rozuz::compute::v1::MoveDiskMetadata, tarvon::rozuz::compute::v1::Disk, "disk_id">;
  using Relocate = Op<"Relocate", tarvon::rozuz::compute::v1::RelocateDiskRequest,
                      tarvon::rozuz::compute::v1::RelocateDiskMetadata,
                      tarvon::rozuz::compute::v1::Disk, "disk_id">;
  using ListSnapshotSchedules =
      Paged<"ListSnapshotSchedules", tarvon::rozuz::compute::v1::ListDiskSnapshotSchedulesRequest,
            tarvon::rozuz::compute::v1::ListDiskSnapshotSchedulesResponse,
            tarvon::rozuz::compute::v1::SnapshotSchedule>;
  using ListAccessBindings =
      Paged<"ListAccessBindings", tarvon::rozuz::access::ListAccessBindingsRequest,
            tarvon::rozuz::access::ListAccessBindingsResponse,
            tarvon::rozuz::access::AccessBinding>;
  using SetAccessBindings = Op<"SetAccessBindings", tarvon::rozuz::access::SetAccessBindingsRequest,
                               tarvon::rozuz::access::SetAccessBindingsMetadata,
                               tarvon::rozuz::access::AccessBindingsOperationResult>;
  using UpdateAccessBindings =
      Op<"UpdateAccessBindings", tarvon::rozuz::access::UpdateAccessBindingsRequest,
         tarvon::rozuz::access::UpdateAccessBindingsMetadata,
         tarvon::rozuz::access::AccessBindingsOperationResult>;
  using Rpcs =
      RpcList<Get, List, Create, Update, Delete, ListOperations, Move, Relocate,
              ListSnapshotSchedules, ListAccessBindings, SetAccessBindings, UpdateAccessBindings>;
  using ResolveBy = List;
  static constexpr ResolverRow kResolver{"Disk", "folder_id", Scope::kFolder};
};
using DiskClient = Client<DiskService>;
using DiskResolver = NameResolver<DiskService>;

struct DiskPlacementGroupService {
  static constexpr std::string_view kName = "tarvon.rozuz.compute.v1.DiskPlacementGroupService";
  using Get = Unary<"Get", tarvon::rozuz::compute::v1::GetDiskPlacementGroupRequest,
                    tarvon::rozuz::compute::v1::DiskPlacementGroup>;
  using List = Paged<"List", tarvon::rozuz::compute::v1::ListDiskPlacementGroupsRequest,
                     tarvon::rozuz::compute::v1::ListDiskPlacementGroupsResponse,
                     tarvon::rozuz::compute::v1::DiskPlacementGroup>;
  using Create = Op<"Create", tarvon::rozuz::compute::v1::CreateDiskPlacementGroupRequest,
                    tarvon::rozuz::compute::v1::CreateDiskPlacementGroupMetadata,
                    tarvon::rozuz::compute::v1::DiskPlacementGroup, "disk_placement_group_id">;
  using Update = Op<"Update", tarvon::rozuz::compute::v1::UpdateDiskPlacementGroupRequest,
                    tarvon::rozuz::compute::v1::UpdateDiskPlacementGroupMetadata,
                    tarvon::rozuz::compute::v1::DiskPlacementGroup, "disk_placement_group_id">;
  using Delete = Op<"Delete", tarvon::rozuz::compute::v1::DeleteDiskPlacementGroupRequest,
                    tarvon::rozuz::compute::v1::DeleteDiskPlacementGroupMetadata,
                    google::protobuf::Empty, "disk_placement_group_id">;
  using ListDisks =
      Paged<"ListDisks", tarvon::rozuz::compute::v1::ListDiskPlacementGroupDisksRequest,
            tarvon::rozuz::compute::v1::ListDiskPlacementGroupDisksResponse,
            tarvon::rozuz::compute::v1::Disk>;
  using ListOperations =
      Paged<"ListOperations", tarvon::rozuz::compute::v1::ListDiskPlacementGroupOperationsRequest,
            tarvon::rozuz::compute::v1::ListDiskPlacementGroupOperationsResponse,
            tarvon::rozuz::operation::Operation>;
  using ListAccessBindings =
      Paged<"ListAccessBindings", tarvon::rozuz::access::ListAccessBindingsRequest,
            tarvon::rozuz::access::ListAccessBindingsResponse,
            tarvon::rozuz::access::AccessBinding>;
  using SetAccessBindings = Op<"SetAccessBindings", tarvon::rozuz::access::SetAccessBindingsRequest,
                               tarvon::rozuz::access::SetAccessBindingsMetadata,
                               tarvon::rozuz::access::AccessBindingsOperationResult>;
  using UpdateAccessBindings =
      Op<"UpdateAccessBindings", tarvon::rozuz::access::UpdateAccessBindingsRequest,
         tarvon::rozuz::access::UpdateAccessBindingsMetadata,
         tarvon::rozuz::access::AccessBindingsOperationResult>;
  using Rpcs = RpcList<Get, List, Create, Update, Delete, ListDisks, ListOperations,
                       ListAccessBindings, SetAccessBindings, UpdateAccessBindings>;
  using ResolveBy = List;
  static constexpr ResolverRow kResolver{"DiskPlacementGroup", "folder_id", Scope::kFolder};
};
using DiskPlacementGroupClient = Client<DiskPlacementGroupService>;
using DiskPlacementGroupResolver = NameResolver<DiskPlacementGroupService>;

struct DiskTypeService {
  static constexpr std::string_view kName = "tarvon.rozuz.compute.v1.DiskTypeService";
  using Get = Unary<"Get", tarvon::rozuz::compute::v1::GetDiskTypeRequest,
                    tarvon::rozuz::compute::v1::DiskType>;
  using List = Unary<"List", tarvon::rozuz::compute::v1::ListDiskTypesRequest,
                     tarvon::rozuz::compute::v1::ListDiskTypesResponse>;
  using Rpcs = RpcList<Get, List>;
};
using DiskTypeClient = Client<DiskTypeService>;

struct FilesystemService {
  static constexpr std::string_view kName = "tarvon.rozuz.compute.v1.FilesystemService";
  using Get = Unary<"Get", tarvon::rozuz::compute::v1::GetFilesystemRequest,
                    tarvon::rozuz::compute::v1::Filesystem>;
  using List = Paged<"List", tarvon::rozuz::compute::v1::ListFilesystemsRequest,
                     tarvon::rozuz::compute::v1::ListFilesystemsResponse,
                     tarvon::rozuz::compute::v1::Filesystem>;
  using Create = Op<"Create", tarvon::rozuz::compute::v1::CreateFilesystemRequest,
                    tarvon::rozuz::compute::v1::CreateFilesystemMetadata,
                    tarvon::rozuz::compute::v1::Filesystem, "filesystem_id">;
  using Update = Op<"Update", tarvon::rozuz::compute::v1::UpdateFilesystemRequest,
                    tarvon::rozuz::compute::v1::UpdateFilesystemMetadata,
                    tarvon::rozuz::compute::v1::Filesystem, "filesystem_id">;
  using Delete = Op<"Delete", tarvon::rozuz::compute::v1::DeleteFilesystemRequest,
                    tarvon::rozuz::compute::v1::DeleteFilesystemMetadata, google::protobuf::Empty,
                    "filesystem_id">;
  using ListOperations =
      Paged<"ListOperations", tarvon::rozuz::compute::v1::ListFilesystemOperationsRequest,
            tarvon::rozuz::compute::v1::ListFilesystemOperationsResponse,
            tarvon::rozuz::operation::Operation>;
  using ListAccessBindings =
      Paged<"ListAccessBindings", tarvon::rozuz::access::ListAccessBindingsRequest,
            tarvon::rozuz::access::ListAccessBindingsResponse,
            tarvon::rozuz::access::AccessBinding>;
  using SetAccessBindings = Op<"SetAccessBindings", tarvon::rozuz::access::SetAccessBindingsRequest,
                               tarvon::rozuz::access::SetAccessBindingsMetadata,
                               tarvon::rozuz::access::AccessBindingsOperationResult>;
  using UpdateAccessBindings =
      Op<"UpdateAccessBindings", tarvon::rozuz::access::UpdateAccessBindingsRequest,
         tarvon::rozuz::access::UpdateAccessBindingsMetadata,
         tarvon::rozuz::access::AccessBindingsOperationResult>;
  using Rpcs = RpcList<Get, List, Create, Update, Delete, ListOperations, ListAccessBindings,
                       SetAccessBindings, UpdateAccessBindings>;
  using ResolveBy = List;
  static constexpr ResolverRow kResolver{"Filesystem", "folder_id", Scope::kFolder};
};
using FilesystemClient = Client<FilesystemService>;
using FilesystemResolver = NameResolver<FilesystemService>;

struct GpuClusterService {
  static constexpr std::string_view kName = "tarvon.rozuz.compute.v1.GpuClusterService";
  using Get = Unary<"Get", tarvon::rozuz::compute::v1::GetGpuClusterRequest,
                    tarvon::rozuz::compute::v1::GpuCluster>;
  using List = Paged<"List", tarvon::rozuz::compute::v1::ListGpuClustersRequest,
                     tarvon::rozuz::compute::v1::ListGpuClustersResponse,
                     tarvon::rozuz::compute::v1::GpuCluster>;
  using Create = Op<"Create", tarvon::rozuz::compute::v1::CreateGpuClusterRequest,
                    tarvon::rozuz::compute::v1::CreateGpuClusterMetadata,
                    tarvon::rozuz::compute::v1::GpuCluster, "gpu_cluster_id">;
  using Update = Op<"Update", tarvon::rozuz::compute::v1::UpdateGpuClusterRequest,
                    tarvon::rozuz::compute::v1::UpdateGpuClusterMetadata,
                    tarvon::rozuz::compute::v1::GpuCluster, "gpu_cluster_id">;
  using Delete = Op<"Delete", tarvon::rozuz::compute::v1::DeleteGpuClusterRequest,
                    tarvon::rozuz::compute::v1::DeleteGpuClusterMetadata, google::protobuf::Empty,
                    "gpu_cluster_id">;
  using ListOperations =
      Paged<"ListOperations", tarvon::rozuz::compute::v1::ListGpuClusterOperationsRequest,
            tarvon::rozuz::compute::v1::ListGpuClusterOperationsResponse,
            tarvon::rozuz::operation::Operation>;
  using ListInstances =
      Paged<"ListInstances", tarvon::rozuz::compute::v1::ListGpuClusterInstancesRequest,
            tarvon::rozuz::compute::v1::ListGpuClusterInstancesResponse,
            tarvon::rozuz::compute::v1::Instance>;
  using ListAccessBindings =
      Paged<"ListAccessBindings", tarvon::rozuz::access::ListAccessBindingsRequest,
            tarvon::rozuz::access::ListAccessBindingsResponse,
            tarvon::rozuz::access::AccessBinding>;
  using SetAccessBindings = Op<"SetAccessBindings", tarvon::rozuz::access::SetAccessBindingsRequest,
                               tarvon::rozuz::access::SetAccessBindingsMetadata,
                               tarvon::rozuz::access::AccessBindingsOperationResult>;
  using UpdateAccessBindings =
      Op<"UpdateAccessBindings", tarvon::rozuz::access::UpdateAccessBindingsRequest,
         tarvon::rozuz::access::UpdateAccessBindingsMetadata,
         tarvon::rozuz::access::AccessBindingsOperationResult>;
  using Rpcs = RpcList<Get, List, Create, Update, Delete, ListOperations, ListInstances,
                       ListAccessBindings, SetAccessBindings, UpdateAccessBindings>;
  using ResolveBy = List;
  static constexpr ResolverRow kResolver{"GpuCluster", "folder_id", Scope::kFolder};
};
using GpuClusterClient = Client<GpuClusterService>;
using GpuClusterResolver = NameResolver<GpuClusterService>;

struct HostGroupService {
  static constexpr std::string_view kName = "tarvon.rozuz.compute.v1.HostGroupService";
  using Get = Unary<"Get", tarvon::rozuz::compute::v1::GetHostGroupRequest,
                    tarvon::rozuz::compute::v1::HostGroup>;
  using List = Paged<"List", tarvon::rozuz::compute::v1::ListHostGroupsRequest,
                     tarvon::rozuz::compute::v1::ListHostGroupsResponse,
                     tarvon::rozuz::compute::v1::HostGroup>;
  using Create = Op<"Create", tarvon::rozuz::compute::v1::CreateHostGroupRequest,
                    tarvon::rozuz::compute::v1::CreateHostGroupMetadata,
                    tarvon::rozuz::compute::v1::HostGroup, "host_group_id">;
  using Update = Op<"Update", tarvon::rozuz::compute::v1::UpdateHostGroupRequest,
                    tarvon::rozuz::compute::v1::UpdateHostGroupMetadata,
                    tarvon::rozuz::compute::v1::HostGroup, "host_group_id">;
  using Delete = Op<"Delete", tarvon::rozuz::compute::v1::DeleteHostGroupRequest,
                    tarvon::rozuz::compute::v1::DeleteHostGroupMetadata, google::protobuf::Empty,
                    "host_group_id">;
  using ListOperations =
      Paged<"ListOperations", tarvon::rozuz::compute::v1::ListHostGroupOperationsRequest,
            tarvon::rozuz::compute::v1::ListHostGroupOperationsResponse,
            tarvon::rozuz::operation::Operation>;
  using ListInstances =
      Paged<"ListInstances", tarvon::rozuz::compute::v1::ListHostGroupInstancesRequest,
            tarvon::rozuz::compute::v1::ListHostGroupInstancesResponse,
            tarvon::rozuz::compute::v1::Instance>;
  using ListHosts = Paged<"ListHosts", tarvon::rozuz::compute::v1::ListHostGroupHostsRequest,
                          tarvon::rozuz::compute::v1::ListHostGroupHostsResponse,
                          tarvon::rozuz::compute::v1::Host>;
  using UpdateHost = Op<"UpdateHost", tarvon::rozuz::compute::v1::UpdateHostGroupHostRequest,
                        tarvon::rozuz::compute::v1::UpdateHostGroupHostMetadata,
                        tarvon::rozuz::compute::v1::Host, "host_group_id">;
  using ListAccessBindings =
      Paged<"ListAccessBindings", tarvon::rozuz::access::ListAccessBindingsRequest,
            tarvon::rozuz::access::ListAccessBindingsResponse,
            tarvon::rozuz::access::AccessBinding>;
  using SetAccessBindings = Op<"SetAccessBindings", tarvon::rozuz::access::SetAccessBindingsRequest,
                               tarvon::rozuz::access::SetAccessBindingsMetadata,
                               tarvon::rozuz::access::AccessBindingsOperationResult>;
  using UpdateAccessBindings =
      Op<"UpdateAccessBindings", tarvon::rozuz::access::UpdateAccessBindingsRequest,
         tarvon::rozuz::access::UpdateAccessBindingsMetadata,
         tarvon::rozuz::access::AccessBindingsOperationResult>;
  using Rpcs = RpcList<Get, List, Create, Update, Delete, ListOperations, ListInstances, ListHosts,
                       UpdateHost, ListAccessBindings, SetAccessBindings, UpdateAccessBindings>;
  using ResolveBy = List;
  static constexpr ResolverRow kResolver{"HostGroup", "folder_id", Scope::kFolder};
};
using HostGroupClient = Client<HostGroupService>;
using HostGroupResolver = NameResolver<HostGroupService>;

struct HostTypeService {
  static constexpr std::string_view kName = "tarvon.rozuz.compute.v1.HostTypeService";
  using Get = Unary<"Get", tarvon::rozuz::compute::v1::GetHostTypeRequest,
                    tarvon::rozuz::compute::v1::HostType>;
  using List = Unary<"List", tarvon::rozuz::compute::v1::ListHostTypesRequest,
                     tarvon::rozuz::compute::v1::ListHostTypesResponse>;
  using Rpcs = RpcList<Get, List>;
};
using HostTypeClient = Client<HostTypeService>;

struct ImageService {
  static constexpr std::string_view kName = "tarvon.rozuz.compute.v1.ImageService";
  using Get =
      Unary<"Get", tarvon::rozuz::compute::v1::GetImageRequest, tarvon::rozuz::compute::v1::Image>;
  using GetLatestByFamily =
      Unary<"GetLatestByFamily", tarvon::rozuz::compute::v1::GetImageLatestByFamilyRequest,
            tarvon::rozuz::compute::v1::Image>;
  using List =
      Paged<"List", tarvon::rozuz::compute::v1::ListImagesRequest,
            tarvon::rozuz::compute::v1::ListImagesResponse, tarvon::rozuz::compute::v1::Image>;
  using Create = Op<"Create", tarvon::rozuz::compute::v1::CreateImageRequest,
                    tarvon::rozuz::compute::v1::CreateImageMetadata,
                    tarvon::rozuz::compute::v1::Image, "image_id">;
  using Update = Op<"Update", tarvon::rozuz::compute::v1::UpdateImageRequest,
                    tarvon::rozuz::compute::v1::UpdateImageMetadata,
                    tarvon::rozuz::compute::v1::Image, "image_id">;
  using Delete =
      Op<"Delete", tarvon::rozuz::compute::v1::DeleteImageRequest,
         tarvon::rozuz::compute::v1::DeleteImageMetadata, google::protobuf::Empty, "image_id">;
  using Export = Op<"Export", tarvon::rozuz::compute::v1::ExportImageRequest,
                    tarvon::rozuz::compute::v1::ExportImageMetadata,
                    tarvon::rozuz::compute::v1::ExportResponse, "image_id">;
  using ListOperations =
      Paged<"ListOperations", tarvon::rozuz::compute::v1::ListImageOperationsRequest,
            tarvon::rozuz::compute::v1::ListImageOperationsResponse,
            tarvon::rozuz::operation::Operation>;
  using ListAccessBindings =
      Paged<"ListAccessBindings", tarvon::rozuz::access::ListAccessBindingsRequest,
            tarvon::rozuz::access::ListAccessBindingsResponse,
            tarvon::rozuz::access::AccessBinding>;
  using SetAccessBindings = Op<"SetAccessBindings", tarvon::rozuz::access::SetAccessBindingsRequest,
                               tarvon::rozuz::access::SetAccessBindingsMetadata,
                               tarvon::rozuz::access::AccessBindingsOperationResult>;
  using UpdateAccessBindings =
      Op<"UpdateAccessBindings", tarvon::rozuz::access::UpdateAccessBindingsRequest,
         tarvon::rozuz::access::UpdateAccessBindingsMetadata,
         tarvon::rozuz::access::AccessBindingsOperationResult>;
  using Rpcs = RpcList<Get, GetLatestByFamily, List, Create, Update, Delete, Export, ListOperations,
                       ListAccessBindings, SetAccessBindings, UpdateAccessBindings>;
  using ResolveBy = List;
  static constexpr ResolverRow kResolver{"Image", "folder_id", Scope::kFolder};
};
using ImageClient = Client<ImageService>;
using ImageResolver = NameResolver<ImageService>;

struct InstanceService {
  static constexpr std::string_view kName = "tarvon.rozuz.compute.v1.InstanceService";
  using Get = Unary<"Get", tarvon::rozuz::compute::v1::GetInstanceRequest,
                    tarvon::rozuz::compute::v1::Instance>;
  using List = Paged<"List", tarvon::rozuz::compute::v1::ListInstancesRequest,
                     tarvon::rozuz::compute::v1::ListInstancesResponse,
                     tarvon::rozuz::compute::v1::Instance>;
  using Create = Op<"Create", tarvon::rozuz::compute::v1::CreateInstanceRequest,
                    tarvon::rozuz::compute::v1::CreateInstanceMetadata,
                    tarvon::rozuz::compute::v1::Instance, "instance_id">;
  using Update = Op<"Update", tarvon::rozuz::compute::v1::UpdateInstanceRequest,
                    tarvon::rozuz::compute::v1::UpdateInstanceMetadata,
                    tarvon::rozuz::compute::v1::Instance, "instance_id">;
  using Delete = Op<"Delete", tarvon::rozuz::compute::v1::DeleteInstanceRequest,
                    tarvon::rozuz::compute::v1::DeleteInstanceMetadata, google::protobuf::Empty,
                    "instance_id">;
  using UpdateMetadata =
      Op<"UpdateMetadata", tarvon::rozuz::compute::v1::UpdateInstanceMetadataRequest,
         tarvon::rozuz::compute::v1::UpdateInstanceMetadataMetadata,
         tarvon::rozuz::compute::v1::Instance, "instance_id">;
  using GetSerialPortOutput =
      Unary<"GetSerialPortOutput", tarvon::rozuz::compute::v1::GetInstanceSerialPortOutputRequest,
            tarvon::rozuz::compute::v1::GetInstanceSerialPortOutputResponse>;
  using Stop =
      Op<"Stop", tarvon::rozuz::compute::v1::StopInstanceRequest,
         tarvon::rozuz::compute::v1::StopInstanceMetadata, google::protobuf::Empty, "instance_id">;
  using Start = Op<"Start", tarvon::rozuz::compute::v1::StartInstanceRequest,
                   tarvon::rozuz::compute::v1::StartInstanceMetadata,
                   tarvon::rozuz::compute::v1::Instance, "instance_id">;
  using Restart = Op<"Restart", tarvon::rozuz::compute::v1::RestartInstanceRequest,
                     tarvon::rozuz::compute::v1::RestartInstanceMetadata, google::protobuf::Empty,
                     "instance_id">;
  using AttachDisk = Op<"AttachDisk", tarvon::rozuz::compute::v1::AttachInstanceDiskRequest,
                        tarvon::rozuz::compute::v1::AttachInstanceDiskMetadata,
                        tarvon::rozuz::compute::v1::Instance, "instance_id">;
  using DetachDisk = Op<"DetachDisk", tarvon::rozuz::compute::v1::DetachInstanceDiskRequest,
                        tarvon::rozuz::compute::v1::DetachInstanceDiskMetadata,
                        tarvon::rozuz::compute::v1::Instance, "instance_id">;
  using AttachFilesystem =
      Op<"AttachFilesystem", tarvon::rozuz::compute::v1::AttachInstanceFilesystemRequest,
         tarvon::rozuz::compute::v1::AttachInstanceFilesystemMetadata,
         tarvon::rozuz::compute::v1::Instance, "instance_id">;
  using DetachFilesystem =
      Op<"DetachFilesystem", tarvon::rozuz::compute::v1::DetachInstanceFilesystemRequest,
         tarvon::rozuz::compute::v1::DetachInstanceFilesystemMetadata,
         tarvon::rozuz::compute::v1::Instance, "instance_id">;
  using AddOneToOneNat =
      Op<"AddOneToOneNat", tarvon::rozuz::compute::v1::AddInstanceOneToOneNatRequest,
         tarvon::rozuz::compute::v1::AddInstanceOneToOneNatMetadata,
         tarvon::rozuz::compute::v1::Instance, "instance_id">;
  using RemoveOneToOneNat =
      Op<"RemoveOneToOneNat", tarvon::rozuz::compute::v1::RemoveInstanceOneToOneNatRequest,
         tarvon::rozuz::compute::v1::RemoveInstanceOneToOneNatMetadata,
         tarvon::rozuz::compute::v1::Instance, "instance_id">;
  using UpdateNetworkInterface =
      Op<"UpdateNetworkInterface",
         tarvon::rozuz::compute::v1::UpdateInstanceNetworkInterfaceRequest,
         tarvon::rozuz::compute::v1::UpdateInstanceNetworkInterfaceMetadata,
         tarvon::rozuz::compute::v1::Instance, "instance_id">;
  using AttachNetworkInterface =
      Op<"AttachNetworkInterface",
         tarvon::rozuz::compute::v1::AttachInstanceNetworkInterfaceRequest,
         tarvon::rozuz::compute::v1::AttachInstanceNetworkInterfaceMetadata,
         tarvon::rozuz::compute::v1::Instance, "instance_id">;
  using DetachNetworkInterface =
      Op<"DetachNetworkInterface",
         tarvon::rozuz::compute::v1::DetachInstanceNetworkInterfaceRequest,
         tarvon::rozuz::compute::v1::DetachInstanceNetworkInterfaceMetadata,
         tarvon::rozuz::compute::v1::Instance, "instance_id">;
  using ListOperations =
      Paged<"ListOperations", tarvon::rozuz::compute::v1::ListInstanceOperationsRequest,
            tarvon::rozuz::compute::v1::ListInstanceOperationsResponse,
            tarvon::rozuz::operation::Operation>;
  using SimulateMaintenanceEvent =
      Op<"SimulateMaintenanceEvent",
         tarvon::rozuz::compute::v1::SimulateInstanceMaintenanceEventRequest,
         tarvon::rozuz::compute::v1::SimulateInstanceMaintenanceEventMetadata,
         google::protobuf::Empty, "instance_id">;
  using Move = Op<"Move", tarvon::rozuz::compute::v1::MoveInstanceRequest,
                  tarvon::rozuz::compute::v1::MoveInstanceMetadata,
                  tarvon::rozuz::compute::v1::Instance, "instance_id">;
  using Relocate = Op<"Relocate", tarvon::rozuz::compute::v1::RelocateInstanceRequest,
                      tarvon::rozuz::compute::v1::RelocateInstanceMetadata,
                      tarvon::rozuz::compute::v1::Instance, "instance_id">;
  using ListAccessBindings =
      Paged<"ListAccessBindings", tarvon::rozuz::access::ListAccessBindingsRequest,
            tarvon::rozuz::access::ListAccessBindingsResponse,
            tarvon::rozuz::access::AccessBinding>;
  using SetAccessBindings = Op<"SetAccessBindings", tarvon::rozuz::access::SetAccessBindingsRequest,
                               tarvon::rozuz::access::SetAccessBindingsMetadata,
                               tarvon::rozuz::access::AccessBindingsOperationResult>;
  using UpdateAccessBindings =
      Op<"UpdateAccessBindings", tarvon::rozuz::access::UpdateAccessBindingsRequest,
         tarvon::rozuz::access::UpdateAccessBindingsMetadata,
         tarvon::rozuz::access::AccessBindingsOperationResult>;
  using Rpcs =
      RpcList<Get, List, Create, Update, Delete, UpdateMetadata, GetSerialPortOutput, Stop, Start,
              Restart, AttachDisk, DetachDisk, AttachFilesystem, DetachFilesystem, AddOneToOneNat,
              RemoveOneToOneNat, UpdateNetworkInterface, AttachNetworkInterface,
              DetachNetworkInterface, ListOperations, SimulateMaintenanceEvent, Move, Relocate,
              ListAccessBindings, SetAccessBindings, UpdateAccessBindings>;
  using ResolveBy = List;
  static constexpr ResolverRow kResolver{"Instance", "folder_id", Scope::kFolder};
};
using InstanceClient = Client<InstanceService>;
using InstanceResolver = NameResolver<InstanceService>;

struct MaintenanceService {
  static constexpr std::string_view kName = "tarvon.rozuz.compute.v1.MaintenanceService";
  using List = Paged<"List", tarvon::rozuz::maintenance::v2::ListMaintenancesRequest,
                     tarvon::rozuz::maintenance::v2::ListMaintenancesResponse,
                     tarvon::rozuz::maintenance::v2::Maintenance>;
  using Get = Unary<"Get", tarvon::rozuz::maintenance::v2::GetMaintenanceRequest,
                    tarvon::rozuz::maintenance::v2::Maintenance>;
  using Reschedule = Op<"Reschedule", tarvon::rozuz::maintenance::v2::RescheduleMaintenanceRequest,
                        google::protobuf::Empty, tarvon::rozuz::maintenance::v2::Maintenance>;
  using Rpcs = RpcList<List, Get, Reschedule>;
};
using MaintenanceClient = Client<MaintenanceService>;

struct PlacementGroupService {
  static constexpr std::string_view kName = "tarvon.rozuz.compute.v1.PlacementGroupService";
  using Get = Unary<"Get", tarvon::rozuz::compute::v1::GetPlacementGroupRequest,
                    tarvon::rozuz::compute::v1::PlacementGroup>;
  using List = Paged<"List", tarvon::rozuz::compute::v1::ListPlacementGroupsRequest,
                     tarvon::rozuz::compute::v1::ListPlacementGroupsResponse,
                     tarvon::rozuz::compute::v1::PlacementGroup>;
  using Create = Op<"Create", tarvon::rozuz::compute::v1::CreatePlacementGroupRequest,
                    tarvon::rozuz::compute::v1::CreatePlacementGroupMetadata,
                    tarvon::rozuz::compute::v1::PlacementGroup, "placement_group_id">;
  using Update = Op<"Update", tarvon::rozuz::compute::v1::UpdatePlacementGroupRequest,
                    tarvon::rozuz::compute::v1::UpdatePlacementGroupMetadata,
                    tarvon::rozuz::compute::v1::PlacementGroup, "placement_group_id">;
  using Delete = Op<"Delete", tarvon::rozuz::compute::v1::DeletePlacementGroupRequest,
                    tarvon::rozuz::compute::v1::DeletePlacementGroupMetadata,
                    google::protobuf::Empty, "placement_group_id">;
  using ListInstances =
      Paged<"ListInstances", tarvon::rozuz::compute::v1::ListPlacementGroupInstancesRequest,
            tarvon::rozuz::compute::v1::ListPlacementGroupInstancesResponse,
            tarvon::rozuz::compute::v1::Instance>;
  using ListOperations =
      Paged<"ListOperations", tarvon::rozuz::compute::v1::ListPlacementGroupOperationsRequest,
            tarvon::rozuz::compute::v1::ListPlacementGroupOperationsResponse,
            tarvon::rozuz::operation::Operation>;
  using ListAccessBindings =
      Paged<"ListAccessBindings", tarvon::rozuz::access::ListAccessBindingsRequest,
            tarvon::rozuz::access::ListAccessBindingsResponse,
            tarvon::rozuz::access::AccessBinding>;
  using SetAccessBindings = Op<"SetAccessBindings", tarvon::rozuz::access::SetAccessBindingsRequest,
                               tarvon::rozuz::access::SetAccessBindingsMetadata,
                               tarvon::rozuz::access::AccessBindingsOperationResult>;
  using UpdateAccessBindings =
      Op<"UpdateAccessBindings", tarvon::rozuz::access::UpdateAccessBindingsRequest,
         tarvon::rozuz::access::UpdateAccessBindingsMetadata,
         tarvon::rozuz::access::AccessBindingsOperationResult>;
  using Rpcs = RpcList<Get, List, Create, Update, Delete, ListInstances, ListOperations,
                       ListAccessBindings, SetAccessBindings, UpdateAccessBindings>;
  using ResolveBy = List;
  static constexpr ResolverRow kResolver{"PlacementGroup", "folder_id", Scope::kFolder};
};
using PlacementGroupClient = Client<PlacementGroupService>;
using PlacementGroupResolver = NameResolver<PlacementGroupService>;

struct ReservedInstancePoolService {
  static constexpr std::string_view kName = "tarvon.rozuz.compute.v1.ReservedInstancePoolService";
  using Get = Unary<"Get", tarvon::rozuz::compute::v1::GetReservedInstancePoolRequest,
                    tarvon::rozuz::compute::v1::ReservedInstancePool>;
  using List = Paged<"List", tarvon::rozuz::compute::v1::ListReservedInstancePoolsRequest,
                     tarvon::rozuz::compute::v1::ListReservedInstancePoolsResponse,
                     tarvon::rozuz::compute::v1::ReservedInstancePool>;
  using Create = Op<"Create", tarvon::rozuz::compute::v1::CreateReservedInstancePoolRequest,
                    tarvon::rozuz::compute::v1::CreateReservedInstancePoolMetadata,
                    tarvon::rozuz::compute::v1::ReservedInstancePool, "reserved_instance_pool_id">;
  using Update = Op<"Update", tarvon::rozuz::compute::v1::UpdateReservedInstancePoolRequest,
                    tarvon::rozuz::compute::v1::UpdateReservedInstancePoolMetadata,
                    tarvon::rozuz::compute::v1::ReservedInstancePool, "reserved_instance_pool_id">;
  using Delete = Op<"Delete", tarvon::rozuz::compute::v1::DeleteReservedInstancePoolRequest,
                    tarvon::rozuz::compute::v1::DeleteReservedInstancePoolMetadata,
                    tarvon::rozuz::compute::v1::DeleteReservedInstancePoolResponse,
                    "reserved_instance_pool_id">;
  using ListOperations =
      Paged<"ListOperations", tarvon::rozuz::compute::v1::ListReservedInstancePoolOperationsRequest,
            tarvon::rozuz::compute::v1::ListReservedInstancePoolOperationsResponse,
            tarvon::rozuz::operation::Operation>;
  using ListInstances =
      Paged<"ListInstances", tarvon::rozuz::compute::v1::ListReservedInstancePoolInstancesRequest,
            tarvon::rozuz::compute::v1::ListReservedInstancePoolInstancesResponse,
            tarvon::rozuz::compute::v1::Instance>;
  using ListAccessBindings =
      Paged<"ListAccessBindings", tarvon::rozuz::access::ListAccessBindingsRequest,
            tarvon::rozuz::access::ListAccessBindingsResponse,
            tarvon::rozuz::access::AccessBinding>;
  using SetAccessBindings = Op<"SetAccessBindings", tarvon::rozuz::access::SetAccessBindingsRequest,
                               tarvon::rozuz::access::SetAccessBindingsMetadata,
                               tarvon::rozuz::access::AccessBindingsOperationResult>;
  using UpdateAccessBindings =
      Op<"UpdateAccessBindings", tarvon::rozuz::access::UpdateAccessBindingsRequest,
         tarvon::rozuz::access::UpdateAccessBindingsMetadata,
         tarvon::rozuz::access::AccessBindingsOperationResult>;
  using Rpcs = RpcList<Get, List, Create, Update, Delete, ListOperations, ListInstances,
                       ListAccessBindings, SetAccessBindings, UpdateAccessBindings>;
  using ResolveBy = List;
  static constexpr ResolverRow kResolver{"ReservedInstancePool", "folder_id", Scope::kFolder};
};
using ReservedInstancePoolClient = Client<ReservedInstancePoolService>;
using ReservedInstancePoolResolver = NameResolver<ReservedInstancePoolService>;

struct SnapshotService {
  static constexpr std::string_view kName = "tarvon.rozuz.compute.v1.SnapshotService";
  using Get = Unary<"Get", tarvon::rozuz::compute::v1::GetSnapshotRequest,
                    tarvon::rozuz::compute::v1::Snapshot>;
  using List = Paged<"List", tarvon::rozuz::compute::v1::ListSnapshotsRequest,
                     tarvon::rozuz::compute::v1::ListSnapshotsResponse,
                     tarvon::rozuz::compute::v1::Snapshot>;
  using Create = Op<"Create", tarvon::rozuz::compute::v1::CreateSnapshotRequest,
                    tarvon::rozuz::compute::v1::CreateSnapshotMetadata,
                    tarvon::rozuz::compute::v1::Snapshot, "snapshot_id">;
  using Update = Op<"Update", tarvon::rozuz::compute::v1::UpdateSnapshotRequest,
                    tarvon::rozuz::compute::v1::UpdateSnapshotMetadata,
                    tarvon::rozuz::compute::v1::Snapshot, "snapshot_id">;
  using Delete = Op<"Delete", tarvon::rozuz::compute::v1::DeleteSnapshotRequest,
                    tarvon::rozuz::compute::v1::DeleteSnapshotMetadata, google::protobuf::Empty,
                    "snapshot_id">;
  using Export = Op<"Export", tarvon::rozuz::compute::v1::ExportSnapshotRequest,
                    tarvon::rozuz::compute::v1::ExportSnapshotMetadata,
                    tarvon::rozuz::compute::v1::ExportResponse, "snapshot_id">;
  using ListOperations =
      Paged<"ListOperations", tarvon::rozuz::compute::v1::ListSnapshotOperationsRequest,
            tarvon::rozuz::compute::v1::ListSnapshotOperationsResponse,
            tarvon::rozuz::operation::Operation>;
  using ListAccessBindings =
      Paged<"ListAccessBindings", tarvon::rozuz::access::ListAccessBindingsRequest,
            tarvon::rozuz::access::ListAccessBindingsResponse,
            tarvon::rozuz::access::AccessBinding>;
  using SetAccessBindings = Op<"SetAccessBindings", tarvon::rozuz::access::SetAccessBindingsRequest,
                               tarvon::rozuz::access::SetAccessBindingsMetadata,
                               tarvon::rozuz::access::AccessBindingsOperationResult>;
  using UpdateAccessBindings =
      Op<"UpdateAccessBindings", tarvon::rozuz::access::UpdateAccessBindingsRequest,
         tarvon::rozuz::access::UpdateAccessBindingsMetadata,
         tarvon::rozuz::access::AccessBindingsOperationResult>;
  using Rpcs = RpcList<Get, List, Create, Update, Delete, Export, ListOperations,
                       ListAccessBindings, SetAccessBindings, UpdateAccessBindings>;
  using ResolveBy = List;
  static constexpr ResolverRow kResolver{"Snapshot", "folder_id", Scope::kFolder};
};
using SnapshotClient = Client<SnapshotService>;
using SnapshotResolver = NameResolver<SnapshotService>;

struct SnapshotScheduleService {
  static constexpr std::string_view kName = "tarvon.rozuz.compute.v1.SnapshotScheduleService";
  using Get = Unary<"Get", tarvon::rozuz::compute::v1::GetSnapshotScheduleRequest,
                    tarvon::rozuz::compute::v1::SnapshotSchedule>;
  using Create = Op<"Create", tarvon::rozuz::compute::v1::CreateSnapshotScheduleRequest,
                    tarvon::rozuz::compute::v1::CreateSnapshotScheduleMetadata,
                    tarvon::rozuz::compute::v1::SnapshotSchedule, "snapshot_schedule_id">;
  using Update = Op<"Update", tarvon::rozuz::compute::v1::UpdateSnapshotScheduleRequest,
                    tarvon::rozuz::compute::v1::UpdateSnapshotScheduleMetadata,
                    tarvon::rozuz::compute::v1::SnapshotSchedule, "snapshot_schedule_id">;
  using Delete = Op<"Delete", tarvon::rozuz::compute::v1::DeleteSnapshotScheduleRequest,
                    tarvon::rozuz::compute::v1::DeleteSnapshotScheduleMetadata,
                    google::protobuf::Empty, "snapshot_schedule_id">;
  using UpdateDisks =
      Op<"UpdateDisks", tarvon::rozuz::compute::v1::UpdateSnapshotScheduleDisksRequest,
         tarvon::rozuz::compute::v1::UpdateSnapshotScheduleDisksMetadata,
         tarvon::rozuz::compute::v1::SnapshotSchedule, "snapshot_schedule_id">;
  using Disable = Op<"Disable", tarvon::rozuz::compute::v1::DisableSnapshotScheduleRequest,
                     tarvon::rozuz::compute::v1::DisableSnapshotScheduleMetadata,
                     tarvon::rozuz::compute::v1::SnapshotSchedule, "snapshot_schedule_id">;
  using Enable = Op<"Enable", tarvon::rozuz::compute::v1::EnableSnapshotScheduleRequest,
                    tarvon::rozuz::compute::v1::EnableSnapshotScheduleMetadata,
                    tarvon::rozuz::compute::v1::SnapshotSchedule, "snapshot_schedule_id">;
  using List = Paged<"List", tarvon::rozuz::compute::v1::ListSnapshotSchedulesRequest,
                     tarvon::rozuz::compute::v1::ListSnapshotSchedulesResponse,
                     tarvon::rozuz::compute::v1::SnapshotSchedule>;
  using ListOperations =
      Paged<"ListOperations", tarvon::rozuz::compute::v1::ListSnapshotScheduleOperationsRequest,
            tarvon::rozuz::compute::v1::ListSnapshotScheduleOperationsResponse,
            tarvon::rozuz::operation::Operation>;
  using ListSnapshots =
      Paged<"ListSnapshots", tarvon::rozuz::compute::v1::ListSnapshotScheduleSnapshotsRequest,
            tarvon::rozuz::compute::v1::ListSnapshotScheduleSnapshotsResponse,
            tarvon::rozuz::compute::v1::Snapshot>;
  using ListDisks = Paged<"ListDisks", tarvon::rozuz::compute::v1::ListSnapshotScheduleDisksRequest,
                          tarvon::rozuz::compute::v1::ListSnapshotScheduleDisksResponse,
                          tarvon::rozuz::compute::v1::Disk>;
  using ListAccessBindings =
      Paged<"ListAccessBindings", tarvon::rozuz::access::ListAccessBindingsRequest,
            tarvon::rozuz::access::ListAccessBindingsResponse,
            tarvon::rozuz::access::AccessBinding>;
  using SetAccessBindings = Op<"SetAccessBindings", tarvon::rozuz::access::SetAccessBindingsRequest,
                               tarvon::rozuz::access::SetAccessBindingsMetadata,
                               tarvon::rozuz::access::AccessBindingsOperationResult>;
  using UpdateAccessBindings =
      Op<"UpdateAccessBindings", tarvon::rozuz::access::UpdateAccessBindingsRequest,
         tarvon::rozuz::access::UpdateAccessBindingsMetadata,
         tarvon::rozuz::access::AccessBindingsOperationResult>;
  using Rpcs = RpcList<Get, Create, Update, Delete, UpdateDisks, Disable, Enable, List,
                       ListOperations, ListSnapshots, ListDisks, ListAccessBindings,
                       SetAccessBindings, UpdateAccessBindings>;
  using ResolveBy = List;
  static constexpr ResolverRow kResolver{"SnapshotSchedule", "folder_id", Scope::kFolder};
};
using SnapshotScheduleClient = Client<SnapshotScheduleService>;
using SnapshotScheduleResolver = NameResolver<SnapshotScheduleService>;

struct ZoneService {
  static constexpr std::string_view kName = "tarvon.rozuz.compute.v1.ZoneService";
  using Get =
      Unary<"Get", tarvon::rozuz::compute::v1::GetZoneRequest, tarvon::rozuz::compute::v1::Zone>;
  using List = Unary<"List", tarvon::rozuz::compute::v1::ListZonesRequest,
                     tarvon::rozuz::compute::v1::ListZonesResponse>;
  using Rpcs = RpcList<Get, List>;
};
using ZoneClient = Client<ZoneService>;

struct InstanceGroupService {
  static constexpr std::string_view kName =
      "tarvon.rozuz.compute.v1.instancegroup.InstanceGroupService";
  using Get = Unary<"Get", tarvon::rozuz::compute::v1::instancegroup::GetInstanceGroupRequest,
                    tarvon::rozuz::compute::v1::instancegroup::InstanceGroup>;
  using List = Paged<"List", tarvon::rozuz::compute::v1::instancegroup::ListInstanceGroupsRequest,
                     tarvon::rozuz::compute::v1::instancegroup::ListInstanceGroupsResponse,
                     tarvon::rozuz::compute::v1::instancegroup::InstanceGroup>;
  using Create = Op<"Create", tarvon::rozuz::compute::v1::instancegroup::CreateInstanceGroupRequest,
                    tarvon::rozuz::compute::v1::instancegroup::CreateInstanceGroupMetadata,
                    tarvon::rozuz::compute::v1::instancegroup::InstanceGroup, "instance_group_id">;
  using CreateFromYaml =
      Op<"CreateFromYaml",
         tarvon::rozuz::compute::v1::instancegroup::CreateInstanceGroupFromYamlRequest,
         tarvon::rozuz::compute::v1::instancegroup::CreateInstanceGroupMetadata,
         tarvon::rozuz::compute::v1::instancegroup::InstanceGroup, "instance_group_id">;
  using Update = Op<"Update", tarvon::rozuz::compute::v1::instancegroup::UpdateInstanceGroupRequest,
                    tarvon::rozuz::compute::v1::instancegroup::UpdateInstanceGroupMetadata,
                    tarvon::rozuz::compute::v1::instancegroup::InstanceGroup, "instance_group_id">;
  using UpdateFromYaml =
      Op<"UpdateFromYaml",
         tarvon::rozuz::compute::v1::instancegroup::UpdateInstanceGroupFromYamlRequest,
         tarvon::rozuz::compute::v1::instancegroup::UpdateInstanceGroupMetadata,
         tarvon::rozuz::compute::v1::instancegroup::InstanceGroup, "instance_group_id">;
  using Delete = Op<"Delete", tarvon::rozuz::compute::v1::instancegroup::DeleteInstanceGroupRequest,
                    tarvon::rozuz::compute::v1::instancegroup::DeleteInstanceGroupMetadata,
                    google::protobuf::Empty, "instance_group_id">;
  using Start = Op<"Start", tarvon::rozuz::compute::v1::instancegroup::StartInstanceGroupRequest,
                   tarvon::rozuz::compute::v1::instancegroup::StartInstanceGroupMetadata,
                   tarvon::rozuz::compute::v1::instancegroup::InstanceGroup, "instance_group_id">;
  using Stop = Op<"Stop", tarvon::rozuz::compute::v1::instancegroup::StopInstanceGroupRequest,
                  tarvon::rozuz::compute::v1::instancegroup::StopInstanceGroupMetadata,
                  tarvon::rozuz::compute::v1::instancegroup::InstanceGroup, "instance_group_id">;
  using RollingRestart =
      Op<"RollingRestart", tarvon::rozuz::compute::v1::instancegroup::RollingRestartRequest,
         tarvon::rozuz::compute::v1::instancegroup::RollingRestartMetadata,
         tarvon::rozuz::compute::v1::instancegroup::InstanceGroup, "instance_group_id">;
  using RollingRecreate =
      Op<"RollingRecreate", tarvon::rozuz::compute::v1::instancegroup::RollingRecreateRequest,
         tarvon::rozuz::compute::v1::instancegroup::RollingRecreateMetadata,
         tarvon::rozuz::compute::v1::instancegroup::InstanceGroup, "instance_group_id">;
  using ListInstances =
      Paged<"ListInstances",
            tarvon::rozuz::compute::v1::instancegroup::ListInstanceGroupInstancesRequest,
            tarvon::rozuz::compute::v1::instancegroup::ListInstanceGroupInstancesResponse,
            tarvon::rozuz::compute::v1::instancegroup::ManagedInstance>;
  using DeleteInstances =
      Op<"DeleteInstances", tarvon::rozuz::compute::v1::instancegroup::DeleteInstancesRequest,
         tarvon::rozuz::compute::v1::instancegroup::DeleteInstancesMetadata,
         tarvon::rozuz::compute::v1::instancegroup::InstanceGroup, "instance_group_id">;
  using StopInstances =
      Op<"StopInstances", tarvon::rozuz::compute::v1::instancegroup::StopInstancesRequest,
         tarvon::rozuz::compute::v1::instancegroup::StopInstancesMetadata,
         tarvon::rozuz::compute::v1::instancegroup::InstanceGroup, "instance_group_id">;
  using ResumeProcesses =
      Op<"ResumeProcesses",
         tarvon::rozuz::compute::v1::instancegroup::ResumeInstanceGroupProcessesRequest,
         tarvon::rozuz::compute::v1::instancegroup::ResumeInstanceGroupProcessMetadata,
         tarvon::rozuz::compute::v1::instancegroup::InstanceGroup, "instance_group_id">;
  using PauseProcesses =
      Op<"PauseProcesses",
         tarvon::rozuz::compute::v1::instancegroup::PauseInstanceGroupProcessesRequest,
         tarvon::rozuz::compute::v1::instancegroup::PauseInstanceGroupProcessMetadata,
         tarvon::rozuz::compute::v1::instancegroup::InstanceGroup, "instance_group_id">;
  using DisableZones =
      Op<"DisableZones", tarvon::rozuz::compute::v1::instancegroup::DisableZonesRequest,
         tarvon::rozuz::compute::v1::instancegroup::DisableZonesMetadata,
         tarvon::rozuz::compute::v1::instancegroup::InstanceGroup, "instance_group_id">;
  using EnableZones =
      Op<"EnableZones", tarvon::rozuz::compute::v1::instancegroup::EnableZonesRequest,
         tarvon::rozuz::compute::v1::instancegroup::EnableZonesMetadata,
         tarvon::rozuz::compute::v1::instancegroup::InstanceGroup, "instance_group_id">;
  using ListOperations =
      Paged<"ListOperations",
            tarvon::rozuz::compute::v1::instancegroup::ListInstanceGroupOperationsRequest,
            tarvon::rozuz::compute::v1::instancegroup::ListInstanceGroupOperationsResponse,
            tarvon::rozuz::operation::Operation>;
  using ListLogRecords =
      Paged<"ListLogRecords",
            tarvon::rozuz::compute::v1::instancegroup::ListInstanceGroupLogRecordsRequest,
            tarvon::rozuz::compute::v1::instancegroup::ListInstanceGroupLogRecordsResponse,
            tarvon::rozuz::compute::v1::instancegroup::LogRecord>;
  using ListAccessBindings =
      Paged<"ListAccessBindings", tarvon::rozuz::access::ListAccessBindingsRequest,
            tarvon::rozuz::access::ListAccessBindingsResponse,
            tarvon::rozuz::access::AccessBinding>;
  using SetAccessBindings =
      Op<"SetAccessBindings", tarvon::rozuz::access::SetAccessBindingsRequest,
         tarvon::rozuz::access::SetAccessBindingsMetadata, google::protobuf::Empty>;
  using UpdateAccessBindings =
      Op<"UpdateAccessBindings", tarvon::rozuz::access::UpdateAccessBindingsRequest,
         tarvon::rozuz::access::UpdateAccessBindingsMetadata, google::protobuf::Empty>;
  using Rpcs =
      RpcList<Get, List, Create, CreateFromYaml, Update, UpdateFromYaml, Delete, Start, Stop,
              RollingRestart, RollingRecreate, ListInstances, DeleteInstances, StopInstances,
              ResumeProcesses, PauseProcesses, DisableZones, EnableZones, ListOperations,
              ListLogRecords, ListAccessBindings, SetAccessBindings, UpdateAccessBindings>;
  using ResolveBy = List;
  static constexpr ResolverRow kResolver{"InstanceGroup", "folder_id", Scope::kFolder};
};
using InstanceGroupClient = Client<InstanceGroupService>;
using InstanceGroupResolver = NameResolver<InstanceGroupService>;

using Services =
    std::tuple<DiskService, DiskPlacementGroupService, DiskTypeService, FilesystemService,
               GpuClusterService, HostGroupService, HostTypeService, ImageService, InstanceService,
               MaintenanceService, PlacementGroupService, ReservedInstancePoolService,
               SnapshotService, SnapshotScheduleService, ZoneService, InstanceGroupService>;

}  // namespace tq::sdk::services::compute
