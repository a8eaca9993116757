#include "commands/compute/create/create_runner.h"

#include "cli/flag.h"
#include "commands/compute/create/container_flags.h"
#include "commands/compute/helpers/compute_name.h"
#include "commands/kit/lookups.h"
#include "commands/compute/helpers/metadata_files.h"
#include "commands/kit/wait_operation.h"
#include "commands/compute/helpers/zone.h"
#include "flags/stringmap/stringmap.h"
#include "framework/clierrors.h"
#include "reqbuild/legacyflags/byte_size_value.h"
#include "reqbuild/legacyflags/checks.h"
#include "reqbuild/legacyflags/enum_value.h"
#include "reqbuild/legacyflags/key_value_flag_set.h"
#include "reqbuild/legacyflags/time_values.h"
#include "sdk/services/compute/compute.h"
#include "sdk/services/iam/iam.h"
#include "sdk/services/vpc/vpc.h"

namespace tq::commands::compute::create {

namespace errors = lib::errors;
namespace lf = reqbuild::legacyflags;
namespace svc = sdk::services::compute;

namespace {

constexpr int64_t kGiB = int64_t{1} << 30;
constexpr char kMetadataDocs[] = "https://rozuz.tarvon.example/docs/compute/concepts/vm-metadata";
constexpr char kHostGroupKey[] = "tq.hostGroupId";
constexpr char kHostKey[] = "tq.hostId";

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

errors::Result<framework::FlagsLoad> CreateRunner::BindFlags(cli::FlagSet& fs,
                                                             framework::Dependencies* deps) {
  fs_ = &fs;
  if (auto services = kit::ServicesOf(deps)) region_ = services->Profile().region;
  const std::string platform = DefaultPlatform(region_, false);

  fs.StringVarP(&name_, "name", "", "", "A name of the instance.");
  fs.StringVarP(&description_, "description", "", "",
                "Specifies a textual description of the instance.");
  flags::stringmap::Var(&fs, &labels_, "labels",
                        "A list of label KEY=VALUE pairs to add. For example, to add two labels "
                        "named 'foo' and 'bar', both with the value 'baz', use '--labels "
                        "foo=baz,bar=baz'.");
  fs.StringVarP(&zone_, "zone", "", "", "The zone of the instance to create.");
  flags::stringmap::Var(&fs, &metadata_, "metadata",
                        std::string("Metadata to be made available to the guest operating system "
                                    "running on the instance.\nSee for details ") +
                            kMetadataDocs);
  metadata_options_.Register(fs);
  flags::stringmap::Var(&fs, &metadata_files_, "metadata-from-file",
                        "Same as --metadata except that the value for the entry will be read from "
                        "a local file.");
  (void)fs.SetAnnotation("metadata-from-file", cli::kAnnotationFilenameExt, {});
  fs.StringVarP(&ssh_key_file_, "ssh-key", "", "",
                "Creates user 'tq-user' and adds SSH key from specified file to authorized keys "
                "using cloud-config.\nIf your need more flexibility, use cloud-config passed in "
                "'user-data' metadata key.");
  (void)fs.SetAnnotation("ssh-key", cli::kAnnotationFilenameExt, {"pub"});
  fs.BoolVarP(&public_ip_, "public-ip", "", false,
              "If true, one-to-one NAT public IP will be created for the default network "
              "interface. Cannot be passed together with --network-interface");
  fs.StringVarP(&public_address_, "public-address", "", "",
                "If set, one-to-one NAT public IP will be created for the default network "
                "interface with the specified value. Cannot be passed together with "
                "--network-interface");
  lf::KeyValueFlagSetVar(fs, &create_disks_, "create-disk",
                         "Creates and attaches persistent disks to the instance.");
  lf::KeyValueFlagSetVar(fs, &attach_disks_, "attach-disk",
                         "Attaches persistent disks to the instances. The specified disks must "
                         "already exist.");
  lf::KeyValueFlagSetVar(fs, &create_boot_disk_, "create-boot-disk",
                         "Creates a new disk and uses it as a boot disk of the instance.");
  lf::KeyValueFlagSetVar(fs, &use_boot_disk_, "use-boot-disk",
                         "Uses an already existing disk as a boot disk of the instance.");
  lf::KeyValueFlagSetVar(fs, &attach_filesystems_, "attach-filesystem",
                         "Attaches filesystems to the instances. The specified filesystems must "
                         "already exist.");
  lf::KeyValueFlagSetVar(fs, &attach_local_disks_, "attach-local-disk",
                         "Attaches local disks to the instances.");
  network_setting_.Register(fs);
  lf::KeyValueFlagSetVar(fs, &network_interfaces_, "network-interface",
                         "Adds a network interface to the instance.");
  serial_settings_.Register(fs);
  lf::ByteSizeVar(fs, &memory_, "memory", 2 * kGiB,
                  "Specifies how much memory instance should have in GB. You can also use M and T "
                  "suffixes to specify smaller or greater size respectively.");
  fs.Int64VarP(&cores_, "cores", "", 2, "Specifies how many CPU cores instance should have.");
  fs.Int64VarP(&core_fraction_, "core-fraction", "", 0,
               "If provided, specifies baseline performance for a core in percent.");
  fs.Int64VarP(&gpus_, "gpus", "", 0, "Specifies how many GPUs instance should have.");
  fs.StringVarP(&platform_id_, "platform-id", "", platform,
                "Specifies platform ID for the instance.");
  (void)fs.MarkHidden("platform-id");
  fs.StringVarP(&platform_id_, "platform", "", platform, "Specifies platform for the instance.");
  fs.StringVarP(&hostname_, "hostname", "", "", "Creates instance with specified hostname.");
  fs.BoolVarP(&preemptible_, "preemptible", "", false, "Creates preemptible instance.");
  lf::EnumVar(fs, lf::EnumRef(&maintenance_policy_, "tarvon.rozuz.compute.v1.MaintenancePolicy"),
              "maintenance-policy", compute_v1::MAINTENANCE_POLICY_UNSPECIFIED,
              "Behaviour on maintenance events.");
  lf::DurationVar(fs, &maintenance_grace_period_, "maintenance-grace-period", nullptr,
                  "Time between notification via metadata service and maintenance.");
  fs.StringVarP(&placement_group_id_, "placement-group-id", "", "",
                "Placement group to create the instance in.");
  fs.StringVarP(&placement_group_name_, "placement-group-name", "", "",
                "Placement group to create the instance in.");
  fs.Int64VarP(&placement_partition_, "placement-group-partition", "", 0,
               "Specifies placement group partition for the instance.");
  fs.StringVarP(&host_group_id_, "host-group-id", "", "", "Host group to create the instance in.");
  fs.StringVarP(&host_group_name_, "host-group-name", "", "",
                "Host group to create the instance in.");
  fs.StringVarP(&host_id_, "host-id", "", "", "Host to create the instance in.");
  fs.StringVarP(&gpu_cluster_id_, "gpu-cluster-id", "", "",
                "GPU cluster to create the instance in.");
  fs.StringVarP(&gpu_cluster_name_, "gpu-cluster-name", "", "",
                "GPU cluster to create the instance in.");
  fs.StringVarP(&service_account_id_, "service-account-id", "", "",
                "Service account, which token can be obtained inside VM from metadata service.");
  fs.StringVarP(&service_account_name_, "service-account-name", "", "",
                "Service account, which token can be obtained inside VM from metadata service.");
  fs.StringVarP(&reserved_pool_id_, "reserved-instance-pool-id", "", "",
                "Reserved instance pool to create the instance in.");
  fs.StringVarP(&reserved_pool_name_, "reserved-instance-pool-name", "", "",
                "Reserved instance pool to create the instance in.");
  fs.StringVarP(&image_folder_id_, "image-folder-id", "", "",
                "The folder ID against which all image and image family references will be "
                "resolved.");
  fs.BoolVarP(syncer_.async_target(), commands::kit::kAsyncFlag, "", false,
              commands::kit::kAsyncUsage);
  return framework::FlagsLoad();
}

errors::Result<framework::Value> CreateRunner::Run(const framework::Context& ctx,
                                                   framework::Dependencies* deps,
                                                   const std::vector<std::string>& args) {
  kit::Run run(ctx, deps);
  return RunWith(run, args, kDefaultImageFamily, kDefaultImageFolder);
}

errors::Result<std::map<std::string, std::string>> CreateRunner::ParseMetadata(
    kit::Run& run) const {
  auto metadata = helpers::JoinMetadata(run, metadata_, metadata_files_);
  if (!metadata.ok()) return metadata.error();
  if (ssh_key_file_.empty()) return metadata;
  auto key = run.deps()->Filesystem().ReadFile(ssh_key_file_);
  if (!key.ok()) return errors::Errorf("unable to read file '%v': %w", ssh_key_file_, key.error());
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

errors::Result<compute_v1::AttachedDiskSpec> CreateRunner::BootDisk(
    kit::Run& run, const std::string& image_family, const std::string& image_folder) {
  if (const auto& elem = create_boot_disk_.parsed()) {
    auto spec = elem->Parse(run, image_folder_id_, true);
    if (!spec.ok()) return errors::Errorf("flag --create-boot-disk: %w", spec.error());
    auto* disk = spec->mutable_disk_spec();
    if (disk->source_case() == compute_v1::AttachedDiskSpec::DiskSpec::SOURCE_NOT_SET) {
      auto fallback = DefaultBootDisk(run, image_family, image_folder);
      if (!fallback.ok()) return fallback.error();
      disk->set_image_id(fallback->disk_spec().image_id());
    }
    return spec;
  }
  if (const auto& elem = use_boot_disk_.parsed()) {
    auto spec = elem->Parse(run);
    if (!spec.ok()) return errors::Errorf("flag --use-boot-disk: %w", spec.error());
    if (use_boot_disk_.coi) {
      if (auto err = ValidateCOIDisk(run, spec->disk_id())) {
        return errors::Errorf("disk can't be used: '%s': %w", spec->disk_id(), err);
      }
    }
    return spec;
  }
  return DefaultBootDisk(run, image_family, image_folder);
}

errors::Result<std::vector<compute_v1::NetworkInterfaceSpec>> CreateRunner::DeduceNetworkInterface(
    kit::Run& run, const std::string& zone) const {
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
  if (!public_address_.empty()) {
    v4->mutable_one_to_one_nat_spec()->set_address(public_address_);
  } else if (public_ip_) {
    v4->mutable_one_to_one_nat_spec()->set_ip_version(compute_v1::IPV4);
  }
  return std::vector<compute_v1::NetworkInterfaceSpec>{std::move(spec)};
}

errors::Result<framework::Value> CreateRunner::RunWith(kit::Run& run,
                                                       const std::vector<std::string>& args,
                                                       const std::string& image_family,
                                                       const std::string& image_folder) {
  if (!network_interfaces_.items().empty()) {
    if (public_ip_) {
      return framework::Newf(
          "flag --public-ip cannot be used together with --network-interface. Use "
          "'--network-interface' option 'nat-ip-version=ipv4' to get public address");
    }
    if (!public_address_.empty()) {
      return framework::Newf(
          "flag --public-address cannot be used together with --network-interface. Use "
          "'--network-interface' option 'nat-address=' to set public address");
    }
  }
  if (create_boot_disk_.parsed() && use_boot_disk_.parsed()) {
    return framework::Newf(
        "maximum one of '--create-boot-disk' or '--use-boot-disk' should be set");
  }
  if (!args.empty()) {
    if (!name_.empty())
      return framework::Newf("positional argument can not be used with flag '--name'");
    name_ = args[0];
  }

  compute_v1::CreateInstanceRequest request;
  auto metadata = ParseMetadata(run);
  if (!metadata.ok()) return metadata.error();
  request.mutable_metadata()->insert(metadata->begin(), metadata->end());

  auto boot = BootDisk(run, image_family, image_folder);
  if (!boot.ok()) return boot.error();
  *request.mutable_boot_disk_spec() = std::move(*boot);

  for (const auto& elem : create_disks_.items()) {
    auto spec = elem->Parse(run, image_folder_id_, false);
    if (!spec.ok()) return errors::Errorf("flag --create-disk: %w", spec.error());
    *request.add_secondary_disk_specs() = std::move(*spec);
  }
  for (const auto& elem : attach_disks_.items()) {
    auto spec = elem->Parse(run);
    if (!spec.ok()) return errors::Errorf("flag --attach-disk: %w", spec.error());
    *request.add_secondary_disk_specs() = std::move(*spec);
  }
  for (const auto& elem : attach_local_disks_.items()) {
    auto spec = elem->Parse(run);
    if (!spec.ok()) return errors::Errorf("flag --attach-local-disk: %w", spec.error());
    *request.add_local_disk_specs() = std::move(*spec);
  }
  for (const auto& elem : attach_filesystems_.items()) {
    auto spec = elem->Parse(run);
    if (!spec.ok()) return errors::Errorf("flag --attach-filesystem: %w", spec.error());
    *request.add_filesystem_specs() = std::move(*spec);
  }
  for (const auto& elem : network_interfaces_.items()) {
    auto spec = elem->Parse(run);
    if (!spec.ok()) return errors::Errorf("flag --network-interface: %w", spec.error());
    *request.add_network_interface_specs() = std::move(*spec);
  }

  std::string zone = helpers::ZoneWithFallbacks(run, zone_);
  if (zone.empty()) return framework::Newf("flag --zone is required");
  request.set_zone_id(zone);

  if (network_interfaces_.items().empty()) {
    auto deduced = DeduceNetworkInterface(run, zone);
    if (!deduced.ok()) return deduced.error();
    for (auto& spec : *deduced) *request.add_network_interface_specs() = std::move(spec);
  }

  std::vector<compute_v1::AttachedDiskSpec*> created{request.mutable_boot_disk_spec()};
  for (auto& spec : *request.mutable_secondary_disk_specs()) created.push_back(&spec);
  if (auto err = SetCreatedDiskSizes(run, created)) return err;

  if (!fs_->Changed("platform") && fs_->Changed("gpus")) {
    platform_id_ = DefaultPlatform(run.Profile().region, true);
  }
  return Create(run, std::move(request));
}

errors::Result<framework::Value> CreateRunner::Create(kit::Run& run,
                                                      compute_v1::CreateInstanceRequest request) {
  auto sdk = run.SDK();
  if (!sdk.ok()) return sdk.error();

  auto placement_group = helpers::ResolveComputeName(run, placement_group_id_,
                                                     placement_group_name_, "placement-group");
  if (!placement_group.ok()) return placement_group.error();
  auto host_group =
      helpers::ResolveComputeName(run, host_group_id_, host_group_name_, "host-group");
  if (!host_group.ok()) return host_group.error();
  auto gpu_cluster =
      helpers::ResolveComputeName(run, gpu_cluster_id_, gpu_cluster_name_, "gpu-cluster");
  if (!gpu_cluster.ok()) return gpu_cluster.error();
  auto reserved_pool = helpers::ResolveComputeName(run, reserved_pool_id_, reserved_pool_name_,
                                                   "reserved-instance-pool");
  if (!reserved_pool.ok()) return reserved_pool.error();

  std::string service_account = service_account_id_;
  if (!service_account_name_.empty()) {
    auto id = kit::ResolveNameInFolder<sdk::services::iam::ServiceAccountService>(
        run, service_account_name_, run.FolderID());
    if (!id.ok()) return id.error();
    service_account = *id;
  }

  if (placement_partition_ != 0 && placement_group->empty()) {
    return framework::Newf(
        "flag --placement-group-partition cannot be used without --placement-group-name or "
        "--placement-group-id");
  }

  request.set_folder_id(run.FolderID());
  request.set_name(name_);
  request.set_description(description_);
  request.mutable_labels()->insert(labels_.begin(), labels_.end());
  request.set_platform_id(platform_id_);
  auto* resources = request.mutable_resources_spec();
  resources->set_memory(memory_);
  resources->set_cores(cores_);
  resources->set_core_fraction(core_fraction_);
  resources->set_gpus(gpus_);
  request.set_hostname(hostname_);
  request.set_service_account_id(service_account);

  auto* placement = request.mutable_placement_policy();
  if (!placement_group->empty()) {
    placement->set_placement_group_id(*placement_group);
    placement->set_placement_group_partition(placement_partition_);
  }
  if (!host_group->empty()) {
    auto* rule = placement->add_host_affinity_rules();
    rule->set_key(kHostGroupKey);
    rule->set_op(compute_v1::PlacementPolicy::HostAffinityRule::IN);
    rule->add_values(*host_group);
  }
  if (!host_id_.empty()) {
    auto* rule = placement->add_host_affinity_rules();
    rule->set_key(kHostKey);
    rule->set_op(compute_v1::PlacementPolicy::HostAffinityRule::IN);
    rule->add_values(host_id_);
  }
  if (!gpu_cluster->empty()) request.mutable_gpu_settings()->set_gpu_cluster_id(*gpu_cluster);
  if (metadata_options_.parsed()) *request.mutable_metadata_options() = *metadata_options_.parsed();
  request.set_maintenance_policy(maintenance_policy_);
  if (maintenance_grace_period_) {
    *request.mutable_maintenance_grace_period() = *maintenance_grace_period_;
  }
  request.set_reserved_instance_pool_id(*reserved_pool);
  if (network_setting_.parsed() != compute_v1::NetworkSettings::TYPE_UNSPECIFIED) {
    request.mutable_network_settings()->set_type(network_setting_.parsed());
  }
  if (serial_settings_.parsed() != compute_v1::SerialPortSettings::SSH_AUTHORIZATION_UNSPECIFIED) {
    request.mutable_serial_port_settings()->set_ssh_authorization(serial_settings_.parsed());
  }
  if (preemptible_) request.mutable_scheduling_policy()->set_preemptible(true);

  auto op = svc::InstanceClient(*sdk).Call<svc::InstanceService::Create>(run.call_ctx(), request);
  if (!op.ok()) return op.error();
  return kit::WaitOperation(run, syncer_.Async(), *op);
}

}  // namespace tq::commands::compute::create
