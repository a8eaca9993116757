#include "commands/compute/instance/update.h"

#include <algorithm>

#include "commands/compute/helpers/compute_name.h"
#include "commands/compute/helpers/instance_lookup.h"
#include "commands/kit/lookups.h"
#include "commands/compute/helpers/metadata_files.h"
#include "commands/kit/wait_operation.h"
#include "flags/stringmap/stringmap.h"
#include "framework/clierrors.h"
#include "reqbuild/legacyflags/byte_size_value.h"
#include "reqbuild/legacyflags/enum_value.h"
#include "reqbuild/legacyflags/time_values.h"
#include "sdk/services/compute/compute.h"
#include "sdk/services/iam/iam.h"

namespace tq::commands::compute::instance {

namespace v1 = tarvon::rozuz::compute::v1;
namespace errs = lib::errors;
namespace lf = reqbuild::legacyflags;
using sdk::services::compute::InstanceClient;
using sdk::services::compute::InstanceService;

namespace {

// The flags that change the instance's resources; the request carries all four together.
const std::vector<std::string>& ResourceFlags() {
  static const std::vector<std::string> kFlags = {"memory", "cores", "core-fraction", "gpus"};
  return kFlags;
}

constexpr char kHostGroupKey[] = "tq.hostGroupId";
constexpr char kHostKey[] = "tq.hostId";

}  // namespace

const lf::FlagToPath& UpdateMaskTable() {
  static const lf::FlagToPath kTable = {
      {"new-name", "name"},
      {"description", ""},
      {"labels", ""},
      {"metadata", ""},
      {"metadata-from-file", "metadata"},
      {"platform-id", "platform_id"},
      {"platform", "platform_id"},
      {"placement-group-name", "placement_policy.placement_group_id"},
      {"placement-group-id", "placement_policy.placement_group_id"},
      {"placement-group-partition", "placement_policy.placement_group_partition"},
      {"host-group-id", "placement_policy.host_affinity_rules"},
      {"host-group-name", "placement_policy.host_affinity_rules"},
      {"host-id", "placement_policy.host_affinity_rules"},
      {"no-host-affinity-rules", "placement_policy.host_affinity_rules"},
      {"service-account-name", "service_account_id"},
      {"service-account-id", "service_account_id"},
      {"network-settings", "network_settings"},
      {"serial-port-settings", "serial_port_settings"},
      {"preemptible", "scheduling_policy.preemptible"},
      {"maintenance-policy", "maintenance_policy"},
      {"maintenance-grace-period", "maintenance_grace_period"},
      {"reserved-instance-pool-id", "reserved_instance_pool_id"},
      {"reserved-instance-pool-name", "reserved_instance_pool_id"},
  };
  return kTable;
}

errs::Result<framework::FlagsLoad> UpdateRunner::BindFlags(cli::FlagSet& fs,
                                                           framework::Dependencies*) {
  fs_ = &fs;
  arg_.Bind(fs, "instance", "Instance id.", "Instance name.");
  fs.BoolVarP(syncer_.async_target(), commands::kit::kAsyncFlag, "", false,
              commands::kit::kAsyncUsage);
  fs.StringVarP(&name_, "new-name", "", "", "A new name of the instance.");
  fs.StringVarP(&description_, "description", "", "",
                "Specifies a textual description of the instance.");
  flags::stringmap::Var(&fs, &labels_, "labels", "A list of label KEY=VALUE pairs to add.");
  flags::stringmap::Var(&fs, &metadata_, "metadata",
                        "Metadata to be made available to the guest operating system.");
  metadata_options_.Register(fs);
  flags::stringmap::Var(&fs, &metadata_files_, "metadata-from-file",
                        "Same as --metadata except that the value is read from a local file.");
  fs.SetAnnotation("metadata-from-file", cli::kAnnotationFilenameExt, {});
  lf::ByteSizeVar(fs, &memory_, "memory", 0,
                  "Specifies how much memory instance should have in GB.");
  fs.Int64VarP(&cores_, "cores", "", 0, "Specifies how many CPU cores instance should have.");
  fs.Int64VarP(&core_fraction_, "core-fraction", "", 0,
               "Specifies baseline performance for a core in percent.");
  fs.Int64VarP(&gpus_, "gpus", "", 0, "Specifies how many GPUs instance should have.");
  fs.StringVarP(&platform_id_, "platform-id", "", "", "Specifies platform ID for the instance.");
  fs.MarkHidden("platform-id");
  fs.StringVarP(&platform_id_, "platform", "", "", "Specifies platform for the instance.");
  network_setting_.Register(fs);
  serial_settings_.Register(fs);
  fs.BoolVarP(&preemptible_, "preemptible", "", false,
              "Specifies whether instance is preemptible.");
  lf::EnumVar(fs, lf::EnumRef(&maintenance_policy_, "tarvon.rozuz.compute.v1.MaintenancePolicy"),
              "maintenance-policy", v1::MAINTENANCE_POLICY_UNSPECIFIED,
              "Behaviour on maintenance events.");
  lf::DurationVar(fs, &maintenance_grace_period_, "maintenance-grace-period", nullptr,
                  "Time between notification via metadata service and maintenance.");
  fs.StringVarP(&placement_group_id_, "placement-group-id", "", "",
                "Placement group ID to add the instance to.");
  fs.StringVarP(&placement_group_name_, "placement-group-name", "", "",
                "Placement group name to add the instance to.");
  fs.Int64VarP(&placement_partition_, "placement-group-partition", "", 0,
               "Specifies placement group partition for the instance.");
  fs.StringVarP(&host_group_id_, "host-group-id", "", "",
                "Host group ID to place the instance to.");
  fs.StringVarP(&host_group_name_, "host-group-name", "", "",
                "Host group name to place the instance to.");
  fs.StringVarP(&host_id_, "host-id", "", "", "Host to place the instance to.");
  fs.BoolVarP(&no_host_affinity_rules_, "no-host-affinity-rules", "", false,
              "Clear host affinity rules");
  fs.StringVarP(&reserved_pool_id_, "reserved-instance-pool-id", "", "",
                "Link instance to specified reserved instance pool.");
  fs.StringVarP(&reserved_pool_name_, "reserved-instance-pool-name", "", "",
                "Link instance to specified reserved instance pool.");
  fs.StringVarP(&service_account_id_, "service-account-id", "", "",
                "Service account ID whose token can be obtained inside VM.");
  fs.StringVarP(&service_account_name_, "service-account-name", "", "",
                "Service account name whose token can be obtained inside VM.");
  return framework::FlagsLoad();
}

errs::Result<std::vector<std::string>> UpdateRunner::Mask() const {
  const bool resources = std::any_of(ResourceFlags().begin(), ResourceFlags().end(),
                                     [this](const std::string& f) { return Changed(f); });
  const bool options = Changed(helpers::kMetadataOptionsFlag);
  std::vector<std::string> paths;
  auto mask =
      lf::NewMaskFlagSet(fs_).UpdateMaskFromFlags(UpdateMaskTable(), v1::UpdateInstanceRequest());
  if (mask.ok()) {
    paths.assign(mask->paths().begin(), mask->paths().end());
  } else if (!errs::Is(mask.error(), lf::ErrNoFieldsToUpdate())) {
    return mask.error();
  } else if (!resources && !options) {
    return framework::Newf("no fields to update");
  }
  if (resources) paths.push_back("resources_spec");
  if (options) {
    for (std::string& path : metadata_options_.UpdateMask()) paths.push_back(std::move(path));
  }
  return paths;
}

errs::Result<framework::Value> UpdateRunner::Run(const framework::Context& ctx,
                                                 framework::Dependencies* deps,
                                                 const std::vector<std::string>& args) {
  auto paths = Mask();
  if (!paths.ok()) return paths.error();
  kit::Run run(ctx, deps);
  auto metadata = helpers::JoinMetadata(run, metadata_, metadata_files_);
  if (!metadata.ok()) return metadata.error();
  auto id = arg_.Resolve(run, args, helpers::InstanceLookup());
  if (!id.ok()) return id.error();

  auto placement_group_id = helpers::ResolveComputeName(run, placement_group_id_,
                                                        placement_group_name_, "placement-group");
  if (!placement_group_id.ok()) return placement_group_id.error();
  auto host_group_id =
      helpers::ResolveComputeName(run, host_group_id_, host_group_name_, "host-group");
  if (!host_group_id.ok()) return host_group_id.error();
  auto reserved_pool_id = helpers::ResolveComputeName(run, reserved_pool_id_, reserved_pool_name_,
                                                      "reserved-instance-pool");
  if (!reserved_pool_id.ok()) return reserved_pool_id.error();

  auto sdk = run.SDK();
  if (!sdk.ok()) return sdk.error();
  InstanceClient client(*sdk);

  std::string service_account_id = service_account_id_;
  if (!service_account_name_.empty()) {
    auto resolved = kit::ResolveNameInFolder<sdk::services::iam::ServiceAccountService>(
        run, service_account_name_, run.FolderID());
    if (!resolved.ok()) return resolved.error();
    service_account_id = *resolved;
  }

  if (placement_group_id->empty() && placement_partition_ != 0) {
    return framework::Newf(
        "empty placement-group-id or placement-group-name cannot be used with "
        "--placement-group-partition");
  }

  v1::UpdateInstanceRequest request;
  // The resources are sent whole: what was not given keeps the instance's current value.
  const int given =
      static_cast<int>(std::count_if(ResourceFlags().begin(), ResourceFlags().end(),
                                     [this](const std::string& f) { return Changed(f); }));
  if (given > 0) {
    v1::ResourcesSpec* spec = request.mutable_resources_spec();
    spec->set_cores(cores_);
    spec->set_core_fraction(core_fraction_);
    spec->set_memory(memory_);
    spec->set_gpus(gpus_);
    if (given < static_cast<int>(ResourceFlags().size())) {
      v1::GetInstanceRequest get;
      get.set_instance_id(*id);
      auto instance = client.Call<InstanceService::Get>(run.call_ctx(), get);
      if (!instance.ok()) return instance.error();
      if (!instance->has_resources()) return framework::Newf("nil resources description");
      const v1::Resources& current = instance->resources();
      if (!Changed("cores")) spec->set_cores(current.cores());
      if (!Changed("memory")) spec->set_memory(current.memory());
      if (!Changed("core-fraction")) spec->set_core_fraction(current.core_fraction());
      if (!Changed("gpus")) spec->set_gpus(current.gpus());
    }
  }

  if (Changed("network-settings")) {
    request.mutable_network_settings()->set_type(network_setting_.parsed());
  }
  if (Changed("serial-port-settings")) {
    request.mutable_serial_port_settings()->set_ssh_authorization(serial_settings_.parsed());
  }

  v1::PlacementPolicy* placement = request.mutable_placement_policy();
  placement->set_placement_group_id(*placement_group_id);
  placement->set_placement_group_partition(placement_partition_);
  bool rules = false;
  if (Changed("host-group-id") || Changed("host-group-name")) {
    if (host_group_id->empty()) return framework::Newf("empty host-group-id or host-group-name");
    auto* rule = placement->add_host_affinity_rules();
    rule->set_key(kHostGroupKey);
    rule->set_op(v1::PlacementPolicy::HostAffinityRule::IN);
    rule->add_values(*host_group_id);
    rules = true;
  }
  if (Changed("host-id")) {
    if (host_id_.empty()) return framework::Newf("empty host-id");
    auto* rule = placement->add_host_affinity_rules();
    rule->set_key(kHostKey);
    rule->set_op(v1::PlacementPolicy::HostAffinityRule::IN);
    rule->add_values(host_id_);
    rules = true;
  }
  if (no_host_affinity_rules_ && rules) {
    return framework::Newf(
        "--host-group-id, --host-group-name, --host-id are incompatible with "
        "--no-host-affinity-rules");
  }
  if (Changed(helpers::kMetadataOptionsFlag) && metadata_options_.parsed()) {
    *request.mutable_metadata_options() = *metadata_options_.parsed();
  }

  request.set_instance_id(*id);
  // The mask is always sent, also when metadata options alone left it empty.
  google::protobuf::FieldMask* mask = request.mutable_update_mask();
  for (const std::string& path : *paths) mask->add_paths(path);
  request.set_name(name_);
  request.set_description(description_);
  request.mutable_labels()->insert(labels_.begin(), labels_.end());
  request.mutable_metadata()->insert(metadata->begin(), metadata->end());
  request.set_platform_id(platform_id_);
  request.set_service_account_id(service_account_id);
  request.mutable_scheduling_policy()->set_preemptible(preemptible_);
  request.set_maintenance_policy(maintenance_policy_);
  if (maintenance_grace_period_) {
    *request.mutable_maintenance_grace_period() = *maintenance_grace_period_;
  }
  request.set_reserved_instance_pool_id(*reserved_pool_id);

  auto op = client.Call<InstanceService::Update>(run.call_ctx(), request);
  if (!op.ok()) return op.error();
  return kit::WaitOperation(run, syncer_.Async(), *op);
}

}  // namespace tq::commands::compute::instance
