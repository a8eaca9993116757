// instance update: one Update call whose mask comes from the flags that were given.
#pragma once

#include <google/protobuf/duration.pb.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "commands/kit/resource_arg.h"
#include "commands/compute/helpers/property_holders.h"
#include "commands/kit/resource_verbs.h"
#include "commands/kit/syncer.h"
#include "reqbuild/legacyflags/mask_flag_set.h"
#include "tarvon/rozuz/compute/v1/maintenance.pb.h"

namespace tq::commands::compute::instance {

// Flag name -> path of UpdateInstanceRequest (empty: the flag's own name); 23 rows.
const reqbuild::legacyflags::FlagToPath& UpdateMaskTable();

class UpdateRunner final : public kit::RunnerBase {
 public:
  lib::errors::Result<framework::FlagsLoad> BindFlags(cli::FlagSet& fs,
                                                      framework::Dependencies* deps) override;
  lib::errors::Result<framework::Value> Run(const framework::Context& ctx,
                                            framework::Dependencies* deps,
                                            const std::vector<std::string>& args) override;

 private:
  bool Changed(std::string_view flag) const { return fs_->Changed(flag); }
  // The mask: the table's paths of the given flags (sorted), then "resources_spec", then the
  // paths of the metadata options.
  lib::errors::Result<std::vector<std::string>> Mask() const;

  commands::kit::Syncer syncer_;
  kit::Arg arg_;
  cli::FlagSet* fs_ = nullptr;
  std::string name_;
  std::string description_;
  std::string platform_id_;
  std::map<std::string, std::string> labels_;
  std::map<std::string, std::string> metadata_;
  std::map<std::string, std::string> metadata_files_;
  int64_t memory_ = 0;
  int64_t cores_ = 0;
  int64_t core_fraction_ = 0;
  int64_t gpus_ = 0;
  std::string placement_group_id_;
  std::string placement_group_name_;
  int64_t placement_partition_ = 0;
  std::string host_group_id_;
  std::string host_group_name_;
  std::string host_id_;
  bool no_host_affinity_rules_ = false;
  helpers::NetworkSetting network_setting_;
  helpers::SerialSetting serial_settings_;
  bool preemptible_ = false;
  std::string service_account_id_;
  std::string service_account_name_;
  helpers::MetadataOptions metadata_options_;
  tarvon::rozuz::compute::v1::MaintenancePolicy maintenance_policy_ =
      tarvon::rozuz::compute::v1::MAINTENANCE_POLICY_UNSPECIFIED;
  std::unique_ptr<google::protobuf::Duration> maintenance_grace_period_;
  std::string reserved_pool_id_;
  std::string reserved_pool_name_;
};

}  // namespace tq::commands::compute::instance
