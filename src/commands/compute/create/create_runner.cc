#include "commands/compute/create/create_runner.h"

#include "commands/compute/create/disk_spec.h"
#include "commands/compute/create/network_spec.h"
#include "commands/compute/helpers/property_holders.h"
#include "commands/compute/create/container_flags.h"
#include "commands/compute/helpers/compute_name.h"
#include "commands/kit/lookups.h"
#include "commands/compute/helpers/metadata_files.h"
#include "commands/compute/helpers/zone.h"
#include "framework/clierrors.h"
#include "sdk/services/compute/compute.h"
#include "sdk/services/iam/iam.h"
#include "sdk/services/vpc/vpc.h"

namespace tq::commands::compute::create {

namespace errors = lib::errors;
namespace svc = sdk::services::compute;

namespace {

constexpr char kMetadataDocs[] = "https://rozuz.tarvon.example/docs/compute/concepts/vm-metadata";
constexpr char kHostGroupKey[] = "tq.hostGroupId";
constexpr char kHostKey[] = "tq.hostId";

using kit::FlagKind;

// The boot disk holders of the container variant take container-optimised images only.
template <class H>
kit::FlagRow BootRow(std::string name, std::string help, bool coi) {
  return {.name = std::move(name),
          .kind = FlagKind::kComposite,
          .help = std::move(help),
          .collector = [coi] {
            auto holder = std::make_shared<H>();
            holder->coi = coi;
            return holder;
          }};
}

}  // namespace

std::string DefaultUserData(const std::string& key) {
  return "#cloud-config\n"
         "datasource:\n"
         "  Ec2:\n"
         "    strict_id: false\n"
         "ssh_pwauth: no\n"
         "users:\n"
         "  - name: tq-user\n"
         "    sudo: ALL=(ALL) NOPASSWD:ALL\n"
         "    shell: /bin/bash\n"
         "    ssh_authorized_keys:\n"
         "      - " +
         key + "\n";
}

std::string DefaultPlatform(const std::string& region, bool gpus) {
  const bool kz = region == "kz";
  if (gpus) return kz ? "gpu-standard-v3" : "gpu-standard-v1";
  return kz ? "standard-v3" : "standard-v2";
}

std::vector<kit::FlagRow> CreateRows(bool coi) {
  auto platform = [](framework::Dependencies* deps) {
    auto* services = kit::ServicesOf(deps);
    return DefaultPlatform(services != nullptr ? services->Profile().region : "", false);
  };
  return {
      {"name", FlagKind::kString, "A name of the instance."},
      {"description", FlagKind::kString, "Specifies a textual description of the instance."},
      {"labels", FlagKind::kMap,
       "A list of label KEY=VALUE pairs to add. For example, to add two labels named 'foo' and "
       "'bar', both with the value 'baz', use '--labels foo=baz,bar=baz'."},
      {"zone", FlagKind::kString, "The zone of the instance to create."},
      {"metadata", FlagKind::kMap,
       std::string("Metadata to be made available to the guest operating system running on the "
                   "instance.\nSee for details ") +
           kMetadataDocs},
      kit::CompositeRow<helpers::MetadataOptions>(helpers::kMetadataOptionsFlag,
                                                  helpers::kMetadataOptionsHelp),
      {.name = "metadata-from-file",
       .kind = FlagKind::kMap,
       .help = "Same as --metadata except that the value for the entry will be read from a local "
               "file.",
       .file_ext = true},
      {.name = "ssh-key",
       .kind = FlagKind::kString,
       .help = "Creates user 'tq-user' and adds SSH key from specified file to authorized keys "
               "using cloud-config.\nIf your need more flexibility, use cloud-config passed in "
               "'user-data' metadata key.",
       .file_ext = true,
       .file_exts = {"pub"}},
      {"public-ip", FlagKind::kBool,
       "If true, one-to-one NAT public IP will be created for the default network interface. "
       "Cannot be passed together with --network-interface"},
      {"public-address", FlagKind::kString,
       "If set, one-to-one NAT public IP will be created for the default network interface with "
       "the specified value. Cannot be passed together with --network-interface"},
      kit::CompositeRow<CreateDisks>("create-disk",
                                     "Creates and attaches persistent disks to the instance."),
      kit::CompositeRow<AttachDisks>(
          "attach-disk",
          "Attaches persistent disks to the instances. The specified disks must already exist."),
      BootRow<CreateBootDisk>("create-boot-disk",
                              "Creates a new disk and uses it as a boot disk of the instance.", coi),
      BootRow<UseBootDisk>("use-boot-disk",
                           "Uses an already existing disk as a boot disk of the instance.", coi),
      kit::CompositeRow<AttachFilesystems>("attach-filesystem",
                                           "Attaches filesystems to the instances. The specified "
                                           "filesystems must already exist."),
      kit::CompositeRow<AttachLocalDisks>("attach-local-disk",
                                          "Attaches local disks to the instances."),
      kit::CompositeRow<helpers::NetworkSetting>("network-settings",
                                                 "Network settings for the instance."),
      kit::CompositeRow<NetworkInterfaces>("network-interface",
                                           "Adds a network interface to the instance."),
      kit::CompositeRow<helpers::SerialSetting>("serial-port-settings",
                                                "Serial port settings for the instance."),
      {"memory", FlagKind::kByteSize,
       "Specifies how much memory instance should have in GB. You can also use M and T suffixes "
       "to specify smaller or greater size respectively.",
       std::to_string(int64_t{2} << 30)},
      {"cores", FlagKind::kInt64, "Specifies how many CPU cores instance should have.", "2"},
      {"core-fraction", FlagKind::kInt64,
       "If provided, specifies baseline performance for a core in percent."},
      {"gpus", FlagKind::kInt64, "Specifies how many GPUs instance should have."},
      {.name = "platform-id",
       .kind = FlagKind::kString,
       .help = "Specifies platform ID for the instance.",
       .hidden = true,
       .def_of = platform},
      {.name = "platform",
       .kind = FlagKind::kString,
       .help = "Specifies platform for the instance.",
       .def_of = platform},
      {"hostname", FlagKind::kString, "Creates instance with specified hostname."},
      {"preemptible", FlagKind::kBool, "Creates preemptible instance."},
      kit::EnumRow("maintenance-policy", "tarvon.rozuz.compute.v1.MaintenancePolicy",
                   "Behaviour on maintenance events."),
      {"maintenance-grace-period", FlagKind::kDuration,
       "Time between notification via metadata service and maintenance."},
      {"placement-group-id", FlagKind::kString, "Placement group to create the instance in."},
      {"placement-group-name", FlagKind::kString, "Placement group to create the instance in."},
      {"placement-group-partition", FlagKind::kInt64,
       "Specifies placement group partition for the instance."},
      {"host-group-id", FlagKind::kString, "Host group to create the instance in."},
      {"host-group-name", FlagKind::kString, "Host group to create the instance in."},
      {"host-id", FlagKind::kString, "Host to create the instance in."},
      {"gpu-cluster-id", FlagKind::kString, "GPU cluster to create the instance in."},
      {"gpu-cluster-name", FlagKind::kString, "GPU cluster to create the instance in."},
      {"service-account-id", FlagKind::kString,
       "Service account, which token can be obtained inside VM from metadata service."},
      {"service-account-name", FlagKind::kString,
       "Service account, which token can be obtained inside VM from metadata service."},
      {"reserved-instance-pool-id", FlagKind::kString,
       "Reserved instance pool to create the instance in."},
      {"reserved-instance-pool-name", FlagKind::kString,
       "Reserved instance pool to create the instance in."},
      {.name = "image-folder-id",
       .kind = FlagKind::kString,
       .help = "The folder ID against which all image and image family references will be "
               "resolved.",
       .hidden = coi},
      kit::AsyncRow(),
  };
}

namespace {

// --metadata with the verb's own entries over it, then the files of --metadata-from-file, then
// --ssh-key.
errors::Result<std::map<std::string, std::string>> ParseMetadata(
    kit::Call& c, std::map<std::string, std::string> own) {
  std::map<std::string, std::string> given = c.flags.Map("metadata");
  for (auto& [key, value] : own) given[key] = std::move(value);
  auto metadata = helpers::JoinMetadata(c.run, given, c.flags.Map("metadata-from-file"));
  if (!metadata.ok()) return metadata.error();
  const std::string& key_file = c.flags.String("ssh-key");
  if (key_file.empty()) return metadata;
  auto key = c.run.deps()->Filesystem().ReadFile(key_file);
  if (!key.ok()) return errors::Errorf("unable to read file '%v': %w", key_file, key.error());
  for (const char* conflicting : {"user-data", "ssh-keys"}) {
    if (metadata->count(conflicting) > 0) {
      return framework::Newf(
          "--ssh-key flag conflicts with %s metadata key. Please add your ssh key to %s manually",
          conflicting, conflicting);
    }
  }
  (*metadata)["user-data"] = DefaultUserData(*key);
  (*metadata)["ssh-keys"] = std::string(kSshUser) + ":" + *key;
  return metadata;
}

errors::Result<compute_v1::AttachedDiskSpec> BootDisk(kit::Call& c,
                                                      const std::string& image_family,
                                                      const std::string& image_folder) {
  kit::Run& run = c.run;
  const auto& use_boot = c.flags.Composite<UseBootDisk>("use-boot-disk");
  if (const auto& elem = c.flags.Composite<CreateBootDisk>("create-boot-disk").parsed()) {
    auto spec = elem->Parse(run, c.flags.String("image-folder-id"), true);
    if (!spec.ok()) return errors::Errorf("flag --create-boot-disk: %w", spec.error());
    auto* disk = spec->mutable_disk_spec();
    if (disk->source_case() == compute_v1::AttachedDiskSpec::DiskSpec::SOURCE_NOT_SET) {
      auto fallback = DefaultBootDisk(run, image_family, image_folder);
      if (!fallback.ok()) return fallback.error();
      disk->set_image_id(fallback->disk_spec().image_id());
    }
    return spec;
  }
  if (const auto& elem = use_boot.parsed()) {
    auto spec = elem->Parse(run);
    if (!spec.ok()) return errors::Errorf("flag --use-boot-disk: %w", spec.error());
    if (use_boot.coi) {
      if (auto err = ValidateCOIDisk(run, spec->disk_id())) {
        return errors::Errorf("disk can't be used: '%s': %w", spec->disk_id(), err);
      }
    }
    return spec;
  }
  return DefaultBootDisk(run, image_family, image_folder);
}

errors::Result<std::vector<compute_v1::NetworkInterfaceSpec>> DeduceNetworkInterface(
    kit::Call& c, const std::string& zone) {
  kit::Run& run = c.run;
  auto sdk = run.SDK();
  if (!sdk.ok()) return sdk.error();
  const std::string& folder = run.FolderID();
  namespace vpc = sdk::services::vpc;
  tarvon::rozuz::vpc::v1::ListSubnetsRequest req;
  req.set_folder_id(folder);
  req.set_page_size(100);
  // Every page is read: a subnet listed after the first hundred still counts.
  auto it = vpc::SubnetClient(*sdk).Iterator<vpc::SubnetService::List>(run.call_ctx(), req);
  auto [subnets, err] = it.TakeAll();
  if (err) return err;
  std::vector<std::string> ids;
  for (const auto& subnet : subnets) {
    if (subnet.zone_id() == zone) ids.push_back(subnet.id());
  }
  if (ids.size() > 1) {
    return framework::Newf(
        "there are more than one subnets in zone '%s' in folder with id '%s'.\nPlease choose "
        "subnet using --network-interface flag",
        zone, folder);
  }
  if (ids.empty()) {
    return framework::Newf(
        "there are no subnets in zone '%s' in folder with id '%s'. You can create one by running: "
        "tq vpc subnet create",
        zone, folder);
  }
  compute_v1::NetworkInterfaceSpec spec;
  spec.set_subnet_id(ids[0]);
  auto* v4 = spec.mutable_primary_v4_address_spec();
  if (!c.flags.String("public-address").empty()) {
    v4->mutable_one_to_one_nat_spec()->set_address(c.flags.String("public-address"));
  } else if (c.flags.Bool("public-ip")) {
    v4->mutable_one_to_one_nat_spec()->set_ip_version(compute_v1::IPV4);
  }
  return std::vector<compute_v1::NetworkInterfaceSpec>{std::move(spec)};
}

// The disks, file systems and network interfaces of the flags, each under its flag's name.
errors::Error AddAttachments(kit::Call& c, compute_v1::CreateInstanceRequest& request) {
  const kit::Flags& f = c.flags;
  const std::string& image_folder_id = f.String("image-folder-id");
  for (const auto& elem : f.Composite<CreateDisks>("create-disk").items()) {
    auto spec = elem->Parse(c.run, image_folder_id, false);
    if (!spec.ok()) return errors::Errorf("flag --create-disk: %w", spec.error());
    *request.add_secondary_disk_specs() = std::move(*spec);
  }
  for (const auto& elem : f.Composite<AttachDisks>("attach-disk").items()) {
    auto spec = elem->Parse(c.run);
    if (!spec.ok()) return errors::Errorf("flag --attach-disk: %w", spec.error());
    *request.add_secondary_disk_specs() = std::move(*spec);
  }
  for (const auto& elem : f.Composite<AttachLocalDisks>("attach-local-disk").items()) {
    auto spec = elem->Parse(c.run);
    if (!spec.ok()) return errors::Errorf("flag --attach-local-disk: %w", spec.error());
    *request.add_local_disk_specs() = std::move(*spec);
  }
  for (const auto& elem : f.Composite<AttachFilesystems>("attach-filesystem").items()) {
    auto spec = elem->Parse(c.run);
    if (!spec.ok()) return errors::Errorf("flag --attach-filesystem: %w", spec.error());
    *request.add_filesystem_specs() = std::move(*spec);
  }
  for (const auto& elem : f.Composite<NetworkInterfaces>("network-interface").items()) {
    auto spec = elem->Parse(c.run);
    if (!spec.ok()) return errors::Errorf("flag --network-interface: %w", spec.error());
    *request.add_network_interface_specs() = std::move(*spec);
  }
  return {};
}

// Placement, scheduling and the other settings named by flags, then the call.
errors::Result<framework::Value> Create(kit::Call& c, compute_v1::CreateInstanceRequest request,
                                        const std::string& name, const std::string& platform) {
  const kit::Flags& f = c.flags;
  kit::Run& run = c.run;
  auto sdk = run.SDK();
  if (!sdk.ok()) return sdk.error();

  auto resolve = [&](const std::string& prefix) {
    return helpers::ResolveComputeName(run, f.String(prefix + "-id"), f.String(prefix + "-name"),
                                       prefix);
  };
  auto placement_group = resolve("placement-group");
  if (!placement_group.ok()) return placement_group.error();
  auto host_group = resolve("host-group");
  if (!host_group.ok()) return host_group.error();
  auto gpu_cluster = resolve("gpu-cluster");
  if (!gpu_cluster.ok()) return gpu_cluster.error();
  auto reserved_pool = resolve("reserved-instance-pool");
  if (!reserved_pool.ok()) return reserved_pool.error();
  auto service_account =
      c.Related<sdk::services::iam::ServiceAccountService>("service-account", kit::NameScope::kFolder);
  if (!service_account.ok()) return service_account.error();

  const int64_t partition = f.Int("placement-group-partition");
  if (partition != 0 && placement_group->empty()) {
    return framework::Newf(
        "flag --placement-group-partition cannot be used without --placement-group-name or "
        "--placement-group-id");
  }

  request.set_folder_id(run.FolderID());
  request.set_name(name);
  request.set_description(f.String("description"));
  request.mutable_labels()->insert(f.Map("labels").begin(), f.Map("labels").end());
  request.set_platform_id(platform);
  auto* resources = request.mutable_resources_spec();
  resources->set_memory(f.Bytes("memory"));
  resources->set_cores(f.Int("cores"));
  resources->set_core_fraction(f.Int("core-fraction"));
  resources->set_gpus(f.Int("gpus"));
  request.set_hostname(f.String("hostname"));
  request.set_service_account_id(*service_account);

  auto* placement = request.mutable_placement_policy();
  if (!placement_group->empty()) {
    placement->set_placement_group_id(*placement_group);
    placement->set_placement_group_partition(partition);
  }
  auto rule = [placement](const char* key, const std::string& value) {
    auto* r = placement->add_host_affinity_rules();
    r->set_key(key);
    r->set_op(compute_v1::PlacementPolicy::HostAffinityRule::IN);
    r->add_values(value);
  };
  if (!host_group->empty()) rule(kHostGroupKey, *host_group);
  if (!f.String("host-id").empty()) rule(kHostKey, f.String("host-id"));
  if (!gpu_cluster->empty()) request.mutable_gpu_settings()->set_gpu_cluster_id(*gpu_cluster);
  const auto& options = f.Composite<helpers::MetadataOptions>(helpers::kMetadataOptionsFlag);
  if (options.parsed()) *request.mutable_metadata_options() = *options.parsed();
  request.set_maintenance_policy(
      static_cast<compute_v1::MaintenancePolicy>(f.Enum("maintenance-policy")));
  if (const auto* grace = f.Duration("maintenance-grace-period")) {
    *request.mutable_maintenance_grace_period() = *grace;
  }
  request.set_reserved_instance_pool_id(*reserved_pool);
  const auto network = f.Composite<helpers::NetworkSetting>("network-settings").parsed();
  if (network != compute_v1::NetworkSettings::TYPE_UNSPECIFIED) {
    request.mutable_network_settings()->set_type(network);
  }
  const auto serial = f.Composite<helpers::SerialSetting>("serial-port-settings").parsed();
  if (serial != compute_v1::SerialPortSettings::SSH_AUTHORIZATION_UNSPECIFIED) {
    request.mutable_serial_port_settings()->set_ssh_authorization(serial);
  }
  if (f.Bool("preemptible")) request.mutable_scheduling_policy()->set_preemptible(true);
  return c.On<svc::InstanceService>().SendAndWait<svc::InstanceService::Create>(request);
}

}  // namespace

errors::Result<framework::Value> CreateInstance(kit::Call& c, const std::string& image_family,
                                                const std::string& image_folder,
                                                std::map<std::string, std::string> metadata) {
  const kit::Flags& f = c.flags;
  if (!f.Composite<NetworkInterfaces>("network-interface").items().empty()) {
    if (f.Bool("public-ip")) {
      return framework::Newf(
          "flag --public-ip cannot be used together with --network-interface. Use "
          "'--network-interface' option 'nat-ip-version=ipv4' to get public address");
    }
    if (!f.String("public-address").empty()) {
      return framework::Newf(
          "flag --public-address cannot be used together with --network-interface. Use "
          "'--network-interface' option 'nat-address=' to set public address");
    }
  }
  if (f.Composite<CreateBootDisk>("create-boot-disk").parsed() &&
      f.Composite<UseBootDisk>("use-boot-disk").parsed()) {
    return framework::Newf(
        "maximum one of '--create-boot-disk' or '--use-boot-disk' should be set");
  }
  std::string name = f.String("name");
  if (!c.args.empty()) {
    if (!name.empty()) {
      return framework::Newf("positional argument can not be used with flag '--name'");
    }
    name = c.args[0];
  }

  compute_v1::CreateInstanceRequest request;
  auto all = ParseMetadata(c, std::move(metadata));
  if (!all.ok()) return all.error();
  request.mutable_metadata()->insert(all->begin(), all->end());

  auto boot = BootDisk(c, image_family, image_folder);
  if (!boot.ok()) return boot.error();
  *request.mutable_boot_disk_spec() = std::move(*boot);
  if (errors::Error err = AddAttachments(c, request)) return err;

  std::string zone = helpers::ZoneWithFallbacks(c.run, f.String("zone"));
  if (zone.empty()) return framework::Newf("flag --zone is required");
  request.set_zone_id(zone);

  if (f.Composite<NetworkInterfaces>("network-interface").items().empty()) {
    auto deduced = DeduceNetworkInterface(c, zone);
    if (!deduced.ok()) return deduced.error();
    for (auto& spec : *deduced) *request.add_network_interface_specs() = std::move(spec);
  }

  std::vector<compute_v1::AttachedDiskSpec*> created{request.mutable_boot_disk_spec()};
  for (auto& spec : *request.mutable_secondary_disk_specs()) created.push_back(&spec);
  if (auto err = SetCreatedDiskSizes(c.run, created)) return err;

  // --platform-id is the hidden older spelling of --platform, which wins when both are given.
  std::string platform = f.Changed("platform") ? f.String("platform") : f.String("platform-id");
  if (!f.Changed("platform") && f.Changed("gpus")) {
    platform = DefaultPlatform(c.run.Profile().region, true);
  }
  return Create(c, std::move(request), name, platform);
}

kit::Verb CreateVerb() {
  return {.use = "create <INSTANCE-NAME> [Flags...] [Global Flags...]",
          .short_help = "Create a virtual machine instance",
          .async = true,
          .flags = CreateRows(false),
          .run = [](kit::Call& c) {
            return CreateInstance(c, kDefaultImageFamily, kDefaultImageFolder, {});
          }};
}

}  // namespace tq::commands::compute::create
