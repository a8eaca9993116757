#include "commands/compute/instance/update.h"

#include <algorithm>

#include "commands/compute/helpers/compute_name.h"
#include "commands/compute/helpers/instance_lookup.h"
#include "commands/compute/helpers/property_holders.h"
#include "commands/compute/instance/command.h"
#include "commands/kit/lookups.h"
#include "commands/compute/helpers/metadata_files.h"
#include "framework/clierrors.h"
#include "sdk/services/compute/compute.h"
#include "sdk/services/iam/iam.h"

namespace tq::commands::compute::instance {

namespace v1 = tarvon::rozuz::compute::v1;
namespace errs = lib::errors;
namespace lf = reqbuild::legacyflags;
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

namespace {

using kit::FlagKind;

std::vector<kit::FlagRow> UpdateRows() {
  return {
      {"new-name", FlagKind::kString, "A new name of the instance."},
      {"description", FlagKind::kString, "Specifies a textual description of the instance."},
      {"labels", FlagKind::kMap, "A list of label KEY=VALUE pairs to add."},
      {"metadata", FlagKind::kMap, "Metadata to be made available to the guest operating system."},
      kit::CompositeRow<helpers::MetadataOptions>(helpers::kMetadataOptionsFlag,
                                                  helpers::kMetadataOptionsHelp),
      {.name = "metadata-from-file",
       .kind = FlagKind::kMap,
       .help = "Same as --metadata except that the value is read from a local file.",
       .file_ext = true},
      {"memory", FlagKind::kByteSize, "Specifies how much memory instance should have in GB."},
      {"cores", FlagKind::kInt64, "Specifies how many CPU cores instance should have."},
      {"core-fraction", FlagKind::kInt64, "Specifies baseline performance for a core in percent."},
      {"gpus", FlagKind::kInt64, "Specifies how many GPUs instance should have."},
      {.name = "platform-id",
       .kind = FlagKind::kString,
       .help = "Specifies platform ID for the instance.",
       .hidden = true},
      {"platform", FlagKind::kString, "Specifies platform for the instance."},
      kit::CompositeRow<helpers::NetworkSetting>("network-settings",
                                                 "Network settings for the instance."),
      kit::CompositeRow<helpers::SerialSetting>("serial-port-settings",
                                                "Serial port settings for the instance."),
      {"preemptible", FlagKind::kBool, "Specifies whether instance is preemptible."},
      kit::EnumRow("maintenance-policy", "tarvon.rozuz.compute.v1.MaintenancePolicy",
                   "Behaviour on maintenance events."),
      {"maintenance-grace-period", FlagKind::kDuration,
       "Time between notification via metadata service and maintenance."},
      {"placement-group-id", FlagKind::kString, "Placement group ID to add the instance to."},
      {"placement-group-name", FlagKind::kString, "Placement group name to add the instance to."},
      {"placement-group-partition", FlagKind::kInt64,
       "Specifies placement group partition for the instance."},
      {"host-group-id", FlagKind::kString, "Host group ID to place the instance to."},
      {"host-group-name", FlagKind::kString, "Host group name to place the instance to."},
      {"host-id", FlagKind::kString, "Host to place the instance to."},
      {"no-host-affinity-rules", FlagKind::kBool, "Clear host affinity rules"},
      {"reserved-instance-pool-id", FlagKind::kString,
       "Link instance to specified reserved instance pool."},
      {"reserved-instance-pool-name", FlagKind::kString,
       "Link instance to specified reserved instance pool."},
      {"service-account-id", FlagKind::kString,
       "Service account ID whose token can be obtained inside VM."},
      {"service-account-name", FlagKind::kString,
       "Service account name whose token can be obtained inside VM."},
  };
}

// The mask: the table's paths of the given flags (sorted), then "resources_spec", then the
// paths of the metadata options.
errs::Result<std::vector<std::string>> Mask(const kit::Flags& flags) {
  const bool resources = std::any_of(ResourceFlags().begin(), ResourceFlags().end(),
                                     [&](const std::string& f) { return flags.Changed(f); });
  const bool options = flags.Changed(helpers::kMetadataOptionsFlag);
  std::vector<std::string> paths;
  auto mask = flags.Mask(UpdateMaskTable(), v1::UpdateInstanceRequest());
  if (mask.ok()) {
    paths.assign(mask->paths().begin(), mask->paths().end());
  } else if (!errs::Is(mask.error(), lf::ErrNoFieldsToUpdate())) {
    return mask.error();
  } else if (!resources && !options) {
    return framework::Newf("no fields to update");
  }
  if (resources) paths.push_back("resources_spec");
  if (options) {
    const auto& holder = flags.Composite<helpers::MetadataOptions>(helpers::kMetadataOptionsFlag);
    for (std::string& path : holder.UpdateMask()) paths.push_back(std::move(path));
  }
  return paths;
}

// The resources are sent whole: what was not given keeps the instance's current value.
errs::Error SetResources(kit::Call& c, const std::string& id, v1::UpdateInstanceRequest& request) {
  const kit::Flags& f = c.flags;
  const auto given = std::count_if(ResourceFlags().begin(), ResourceFlags().end(),
                                   [&](const std::string& flag) { return f.Changed(flag); });
  if (given == 0) return {};
  v1::ResourcesSpec* spec = request.mutable_resources_spec();
  spec->set_cores(f.Int("cores"));
  spec->set_core_fraction(f.Int("core-fraction"));
  spec->set_memory(f.Bytes("memory"));
  spec->set_gpus(f.Int("gpus"));
  if (given == static_cast<long>(ResourceFlags().size())) return {};
  v1::GetInstanceRequest get;
  get.set_instance_id(id);
  auto instance = c.On<InstanceService>().Send<InstanceService::Get>(get);
  if (!instance.ok()) return instance.error();
  if (!instance->has_resources()) return framework::Newf("nil resources description");
  const v1::Resources& current = instance->resources();
  if (!f.Changed("cores")) spec->set_cores(current.cores());
  if (!f.Changed("memory")) spec->set_memory(current.memory());
  if (!f.Changed("core-fraction")) spec->set_core_fraction(current.core_fraction());
  if (!f.Changed("gpus")) spec->set_gpus(current.gpus());
  return {};
}

// The host affinity rules of the placement flags.
errs::Error SetHostRules(const kit::Flags& f, const std::string& host_group_id,
                         v1::PlacementPolicy* placement) {
  bool rules = false;
  auto add = [&](const char* key, const std::string& value) {
    auto* rule = placement->add_host_affinity_rules();
    rule->set_key(key);
    rule->set_op(v1::PlacementPolicy::HostAffinityRule::IN);
    rule->add_values(value);
    rules = true;
  };
  if (f.Changed("host-group-id") || f.Changed("host-group-name")) {
    if (host_group_id.empty()) return framework::Newf("empty host-group-id or host-group-name");
    add(kHostGroupKey, host_group_id);
  }
  if (f.Changed("host-id")) {
    if (f.String("host-id").empty()) return framework::Newf("empty host-id");
    add(kHostKey, f.String("host-id"));
  }
  if (f.Bool("no-host-affinity-rules") && rules) {
    return framework::Newf(
        "--host-group-id, --host-group-name, --host-id are incompatible with "
        "--no-host-affinity-rules");
  }
  return {};
}

errs::Result<framework::Value> Update(kit::Call& c) {
  const kit::Flags& f = c.flags;
  auto paths = Mask(f);
  if (!paths.ok()) return paths.error();
  auto metadata = helpers::JoinMetadata(c.run, f.Map("metadata"), f.Map("metadata-from-file"));
  if (!metadata.ok()) return metadata.error();
  auto id = c.Resolve();
  if (!id.ok()) return id.error();

  auto name = [&](const std::string& prefix, const std::string& kind) {
    return helpers::ResolveComputeName(c.run, f.String(prefix + "-id"), f.String(prefix + "-name"),
                                       kind);
  };
  auto placement_group_id = name("placement-group", "placement-group");
  if (!placement_group_id.ok()) return placement_group_id.error();
  auto host_group_id = name("host-group", "host-group");
  if (!host_group_id.ok()) return host_group_id.error();
  auto reserved_pool_id = name("reserved-instance-pool", "reserved-instance-pool");
  if (!reserved_pool_id.ok()) return reserved_pool_id.error();
  if (auto sdk = c.run.SDK(); !sdk.ok()) return sdk.error();
  auto service_account_id =
      c.Related<sdk::services::iam::ServiceAccountService>("service-account", kit::NameScope::kFolder);
  if (!service_account_id.ok()) return service_account_id.error();

  const int64_t partition = f.Int("placement-group-partition");
  if (placement_group_id->empty() && partition != 0) {
    return framework::Newf(
        "empty placement-group-id or placement-group-name cannot be used with "
        "--placement-group-partition");
  }

  v1::UpdateInstanceRequest request;
  if (errs::Error err = SetResources(c, *id, request)) return err;
  if (f.Changed("network-settings")) {
    request.mutable_network_settings()->set_type(
        f.Composite<helpers::NetworkSetting>("network-settings").parsed());
  }
  if (f.Changed("serial-port-settings")) {
    request.mutable_serial_port_settings()->set_ssh_authorization(
        f.Composite<helpers::SerialSetting>("serial-port-settings").parsed());
  }
  v1::PlacementPolicy* placement = request.mutable_placement_policy();
  placement->set_placement_group_id(*placement_group_id);
  placement->set_placement_group_partition(partition);
  if (errs::Error err = SetHostRules(f, *host_group_id, placement)) return err;
  const auto& options = f.Composite<helpers::MetadataOptions>(helpers::kMetadataOptionsFlag);
  if (f.Changed(helpers::kMetadataOptionsFlag) && options.parsed()) {
    *request.mutable_metadata_options() = *options.parsed();
  }

  request.set_instance_id(*id);
  // The mask is always sent, also when metadata options alone left it empty.
  google::protobuf::FieldMask* mask = request.mutable_update_mask();
  for (const std::string& path : *paths) mask->add_paths(path);
  request.set_name(f.String("new-name"));
  request.set_description(f.String("description"));
  request.mutable_labels()->insert(f.Map("labels").begin(), f.Map("labels").end());
  request.mutable_metadata()->insert(metadata->begin(), metadata->end());
  // --platform-id is the hidden older spelling of --platform, which wins when both are given.
  request.set_platform_id(f.Changed("platform") ? f.String("platform") : f.String("platform-id"));
  request.set_service_account_id(*service_account_id);
  request.mutable_scheduling_policy()->set_preemptible(f.Bool("preemptible"));
  request.set_maintenance_policy(static_cast<v1::MaintenancePolicy>(f.Enum("maintenance-policy")));
  if (const auto* grace = f.Duration("maintenance-grace-period")) {
    *request.mutable_maintenance_grace_period() = *grace;
  }
  request.set_reserved_instance_pool_id(*reserved_pool_id);
  return c.On<InstanceService>().SendAndWait<InstanceService::Update>(request);
}

}  // namespace

kit::Verb UpdateVerb() {
  return {.use = "update <INSTANCE-NAME>|<INSTANCE-ID> [Flags...] [Global Flags...]",
          .short_help = "Update the specified virtual machine instance",
          .ref = InstanceSpec(),
          .late_ref = true,
          .async = true,
          .flags = UpdateRows(),
          .run = Update};
}

}  // namespace tq::commands::compute::instance
