// instance create: one CreateInstanceRequest built from flags (disks, file systems, network
// interfaces, metadata, placement, scheduling), sent and awaited unless --async.
#pragma once

#include <google/protobuf/duration.pb.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cli/flag_set.h"
#include "commands/kit/run_services.h"
#include "commands/compute/create/disk_spec.h"
#include "commands/compute/create/network_spec.h"
#include "commands/compute/helpers/property_holders.h"
#include "commands/kit/resource_verbs.h"
#include "commands/kit/syncer.h"
#include "tarvon/rozuz/compute/v1/instance_service.pb.h"
#include "tarvon/rozuz/compute/v1/maintenance.pb.h"

namespace tq::commands::compute::create {

inline constexpr char kDefaultImageFamily[] = "ubuntu-1804-lts";
inline constexpr char kDefaultImageFolder[] = "standard-images";
inline constexpr char kSshUser[] = "tq-user";

// The cloud-config that --ssh-key stores as user data, with the key's text in place.
std::string DefaultUserData(const std::string& key);

// "standard-v3" in the region "kz", else "standard-v2"; with GPUs "gpu-standard-v3" or
// "gpu-standard-v1".
std::string DefaultPlatform(const std::string& region, bool gpus);

class CreateRunner : public kit::RunnerBase {
 public:
  lib::errors::Result<framework::FlagsLoad> BindFlags(cli::FlagSet& fs,
                                                      framework::Dependencies* deps) override;
  // Creates with the boot image family "ubuntu-1804-lts" of "standard-images".
  lib::errors::Result<framework::Value> Run(const framework::Context& ctx,
                                            framework::Dependencies* deps,
                                            const std::vector<std::string>& args) override;

 protected:
  // Checks the flags, builds every part of the request and creates the instance.
  lib::errors::Result<framework::Value> RunWith(kit::Run& run,
                                                const std::vector<std::string>& args,
                                                const std::string& image_family,
                                                const std::string& image_folder);
  // --metadata, then the files of --metadata-from-file, then --ssh-key.
  lib::errors::Result<std::map<std::string, std::string>> ParseMetadata(kit::Run& run) const;
  lib::errors::Result<compute_v1::AttachedDiskSpec> BootDisk(kit::Run& run,
                                                             const std::string& image_family,
                                                             const std::string& image_folder);
  lib::errors::Result<std::vector<compute_v1::NetworkInterfaceSpec>> DeduceNetworkInterface(
      kit::Run& run, const std::string& zone) const;

  cli::FlagSet* fs_ = nullptr;
  commands::kit::Syncer syncer_;
  std::string name_;
  std::string description_;
  std::string zone_;
  std::map<std::string, std::string> labels_;
  std::map<std::string, std::string> metadata_;
  std::map<std::string, std::string> metadata_files_;
  std::string ssh_key_file_;
  CreateDisks create_disks_;
  AttachDisks attach_disks_;
  CreateBootDisk create_boot_disk_;
  UseBootDisk use_boot_disk_;
  AttachFilesystems attach_filesystems_;
  AttachLocalDisks attach_local_disks_;
  helpers::NetworkSetting network_setting_;
  NetworkInterfaces network_interfaces_;
  bool public_ip_ = false;
  std::string public_address_;
  helpers::SerialSetting serial_settings_;
  std::string image_folder_id_;
  int64_t memory_ = 0;
  int64_t cores_ = 0;
  int64_t core_fraction_ = 0;
  int64_t gpus_ = 0;
  std::string platform_id_;
  std::string hostname_;
  bool preemptible_ = false;
  std::string placement_group_id_;
  std::string placement_group_name_;
  int64_t placement_partition_ = 0;
  std::string host_group_id_;
  std::string host_group_name_;
  std::string host_id_;
  std::string gpu_cluster_id_;
  std::string gpu_cluster_name_;
  std::string service_account_id_;
  std::string service_account_name_;
  std::string reserved_pool_id_;
  std::string reserved_pool_name_;
  helpers::MetadataOptions metadata_options_;
  compute_v1::MaintenancePolicy maintenance_policy_ = compute_v1::MAINTENANCE_POLICY_UNSPECIFIED;
  std::unique_ptr<google::protobuf::Duration> maintenance_grace_period_;
  std::string region_;

 private:
  lib::errors::Result<framework::Value> Create(kit::Run& run,
                                               compute_v1::CreateInstanceRequest request);
};

}  // namespace tq::commands::compute::create
