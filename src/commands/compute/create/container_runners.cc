#include "commands/compute/create/container_runners.h"

#include <map>

#include "commands/compute/helpers/instance_lookup.h"
#include "commands/kit/lookups.h"
#include "commands/kit/wait_operation.h"
#include "framework/clierrors.h"
#include "lib/errors/client_error.h"
#include "reqbuild/legacyflags/checks.h"
#include "sdk/services/compute/compute.h"

namespace tq::commands::compute::create {

namespace errors = lib::errors;
namespace lf = reqbuild::legacyflags;
namespace svc = sdk::services::compute;
namespace compute_v1 = tarvon::rozuz::compute::v1;

namespace {

constexpr char kMixedSources[] =
    "--container-*, --coi-spec-file and --docker-compose-file flags can't be used at the same "
    "time";

// The pieces of `text` between commas, kept as written.
std::vector<std::string> SplitComma(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (true) {
    auto comma = text.find(',', start);
    out.push_back(text.substr(start, comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return out;
}

}  // namespace

errors::Result<framework::FlagsLoad> CreateWithContainerRunner::BindFlags(
    cli::FlagSet& fs, framework::Dependencies* deps) {
  create_boot_disk_.coi = true;
  use_boot_disk_.coi = true;
  auto load = CreateRunner::BindFlags(fs, deps);
  if (!load.ok()) return load;
  (void)fs.MarkHidden("image-folder-id");
  container_.Bind(fs);
  return load;
}

errors::Result<framework::Value> CreateWithContainerRunner::Run(
    const framework::Context& ctx, framework::Dependencies* deps,
    const std::vector<std::string>& args) {
  if (!fs_->Changed("container-image") && !fs_->Changed("docker-compose-file") &&
      !fs_->Changed("coi-spec-file")) {
    return framework::Newf(
        "one of --container-image, --docker-compose-file or --coi-spec-file should be specified");
  }
  if (ContainerFlagsUsedWithFileConfig(*fs_)) return framework::Newf(kMixedSources);
  if (!image_folder_id_.empty()) {
    return framework::Newf("'--image-folder-id' can't be used with container optimized image.");
  }
  if (auto err = container_.ValidatePolicy()) return err;

  kit::Run run(ctx, deps);
  auto& files = run.deps()->Filesystem();
  if (!container_.docker_compose_file.empty()) {
    auto text = files.ReadFile(container_.docker_compose_file);
    if (!text.ok()) {
      return errors::Errorf("unable to load docker compose file '%s': %w",
                            container_.docker_compose_file, text.error());
    }
    metadata_[kComposeKey] = *text;
  } else if (!container_.coi_spec_file.empty()) {
    auto text = files.ReadFile(container_.coi_spec_file);
    if (!text.ok()) {
      return errors::Errorf("unable to load COI spec file '%s': %w", container_.coi_spec_file,
                            text.error());
    }
    auto parsed = DecodeDeclaration(*text);
    if (!parsed.ok()) {
      return errors::Errorf("unable to parse COI spec file '%s': %w", container_.coi_spec_file,
                            parsed.error());
    }
    metadata_[kDeclarationKey] = *text;
  } else {
    std::string instance_name = name_;
    if (instance_name.empty() && !args.empty()) instance_name = args[0];
    auto spec = container_.Spec(run, instance_name);
    if (!spec.ok()) return spec.error();
    metadata_[kDeclarationKey] = *spec;
  }
  const char* family = gpus_ != 0 ? kContainerOptimizedGpuFamily : kContainerOptimizedFamily;
  return RunWith(run, args, family, kStandardImagesFolder);
}

errors::Result<framework::FlagsLoad> UpdateContainerRunner::BindFlags(cli::FlagSet& fs,
                                                                      framework::Dependencies*) {
  fs_ = &fs;
  arg_.Bind(fs, "instance", "Instance id.", "Instance name.");
  fs.BoolVarP(syncer_.async_target(), commands::kit::kAsyncFlag, "", false,
              commands::kit::kAsyncUsage);
  container_.Bind(fs);
  fs.BoolVarP(&clear_container_args_, "clear-container-args", "", false,
              "Removes the list of arguments from container declaration.");
  fs.BoolVarP(&clear_container_command_, "clear-container-command", "", false,
              "Removes command from container declaration.");
  fs.StringVarP(&remove_container_env_, "remove-container-env", "", "",
                "Removes environment variable KEY from container declaration.");
  fs.StringVarP(&remove_container_volume_, "remove-container-volume", "", "",
                "Remove docker volume from container declaration by its name. Several names "
                "separated with comma can be provided.");
  fs.BoolVarP(&clear_container_volumes_, "clear-container-volumes", "", false,
              "Remove all docker volumes from container declaration");
  return framework::FlagsLoad();
}

errors::Error UpdateContainerRunner::Validate() const {
  if (ContainerFlagsUsedWithFileConfig(*fs_)) return framework::Newf(kMixedSources);
  for (const auto& pair :
       std::vector<lf::FlagList>{{"container-command", "clear-container-command"},
                                 {"container-arg", "clear-container-args"},
                                 {"container-volume-tmpfs", "clear-container-volumes"},
                                 {"container-volume-host-path", "clear-container-volumes"},
                                 {"remove-container-volume", "clear-container-volumes"}}) {
    if (auto err = lf::MaxOneFlagChanged(*fs_, pair)) return err;
  }
  return container_.ValidatePolicy();
}

errors::Result<std::vector<ContainerEnv>> UpdateContainerRunner::MergeEnv(
    kit::Run& run, const Container& container) const {
  auto added = ParseContainerEnv(run.deps()->Filesystem(), container_.container_env,
                                 container_.container_env_file);
  if (!added.ok()) return added.error();
  std::map<std::string, std::string> table;
  for (const auto& e : container.env) table[e.name] = e.value;
  for (const auto& e : *added) table[e.name] = e.value;
  if (Changed("remove-container-env")) {
    for (const auto& name : SplitComma(remove_container_env_)) table.erase(name);
  }
  std::vector<ContainerEnv> out;
  for (const auto& [k, v] : table) out.push_back({k, v});
  return out;
}

std::pair<std::vector<Volume>, std::vector<VolumeMount>> UpdateContainerRunner::MergeVolumes(
    const ContainerSpec& spec) const {
  std::map<std::string, Volume> volumes;
  std::map<std::string, VolumeMount> mounts;
  for (const auto& v : spec.spec.volumes) volumes[v.name] = v;
  if (!spec.spec.containers.empty()) {
    for (const auto& m : spec.spec.containers[0].volume_mounts) mounts[m.name] = m;
  }
  if (Changed("remove-container-volume")) {
    for (const auto& name : SplitComma(remove_container_volume_)) {
      volumes.erase(name);
      mounts.erase(name);
    }
  }
  auto [added_volumes, added_mounts] = container_.Volumes();
  for (auto& v : added_volumes) volumes[v.name] = std::move(v);
  for (auto& m : added_mounts) mounts[m.name] = std::move(m);
  std::pair<std::vector<Volume>, std::vector<VolumeMount>> out;
  for (auto& [_, v] : volumes) out.first.push_back(std::move(v));
  for (auto& [_, m] : mounts) out.second.push_back(std::move(m));
  return out;
}

errors::Result<ContainerSpec> UpdateContainerRunner::MergeSpec(kit::Run& run,
                                                               const std::string& current) const {
  auto decoded = DecodeDeclaration(current);
  if (!decoded.ok()) return decoded.error();
  ContainerSpec spec = std::move(*decoded);
  if (spec.spec.containers.empty()) spec.spec.containers.emplace_back();
  Container& c = spec.spec.containers[0];
  if (c.image.empty() && container_.container_image.empty()) {
    return framework::Newf("container image is required, but it's empty");
  }
  if (clear_container_args_) {
    c.args.clear();
  } else if (Changed("container-arg")) {
    c.args = container_.container_args;
  }
  if (clear_container_command_) {
    c.command.clear();
  } else if (Changed("container-command")) {
    c.command = {container_.container_command};
  }
  if (Changed("remove-container-env") || Changed("container-env-file") ||
      Changed("container-env")) {
    auto env = MergeEnv(run, c);
    if (!env.ok()) return env.error();
    c.env = std::move(*env);
  }
  if (Changed("container-name")) c.name = container_.container_name;
  if (Changed("container-image")) c.image = container_.container_image;
  if (Changed("container-privileged")) c.privileged = container_.container_privileged;
  if (Changed("container-stdin")) c.stdin = container_.container_stdin;
  if (Changed("container-tty")) c.tty = container_.container_tty;
  if (Changed("container-restart-policy")) {
    spec.spec.restart_policy = RestartPolicy(container_.container_restart_policy);
  }
  if (clear_container_volumes_) {
    spec.spec.volumes.clear();
    c.volume_mounts.clear();
  } else if (Changed("remove-container-volume") || Changed("container-volume-tmpfs") ||
             Changed("container-volume-host-path")) {
    auto [volumes, mounts] = MergeVolumes(spec);
    spec.spec.volumes = std::move(volumes);
    spec.spec.containers[0].volume_mounts = std::move(mounts);
  }
  return spec;
}

errors::Result<framework::Value> UpdateContainerRunner::Run(const framework::Context& ctx,
                                                            framework::Dependencies* deps,
                                                            const std::vector<std::string>& args) {
  bool any = false;
  fs_->Visit([&any](cli::Flag& f) {
    if (f.name.find("container") != std::string::npos || f.name == "docker-compose-file" ||
        f.name == "coi-spec-file") {
      any = true;
    }
  });
  if (!any) return framework::Newf("no fields to update");
  if (auto err = Validate()) return err;

  kit::Run run(ctx, deps);
  auto instance_id = arg_.Resolve(run, args, helpers::InstanceLookup());
  if (!instance_id.ok()) return instance_id.error();
  auto sdk = run.SDK();
  if (!sdk.ok()) return sdk.error();
  svc::InstanceClient client(*sdk);
  compute_v1::GetInstanceRequest get;
  get.set_instance_id(*instance_id);
  get.set_view(compute_v1::FULL);
  auto instance = client.Call<svc::InstanceService::Get>(run.call_ctx(), get);
  if (!instance.ok()) {
    return errors::Errorf("unable to load instance metadata due to an error: %s: %w",
                          instance.error(), instance.error());
  }
  if (auto err = ValidateCOIDisk(run, instance->boot_disk().disk_id())) {
    return framework::Newf("can't update container due to an error: '%s'", err.Text());
  }

  compute_v1::UpdateInstanceMetadataRequest req;
  req.set_instance_id(*instance_id);
  auto& files = run.deps()->Filesystem();
  if (!container_.docker_compose_file.empty()) {
    auto text = files.ReadFile(container_.docker_compose_file);
    if (!text.ok()) {
      return errors::Errorf("unable to load docker compose file '%s' due to an error: %s: %w",
                            container_.docker_compose_file, text.error(), text.error());
    }
    (*req.mutable_upsert())[kComposeKey] = *text;
    req.add_delete_(kDeclarationKey);
  } else if (!container_.coi_spec_file.empty()) {
    auto text = files.ReadFile(container_.coi_spec_file);
    if (!text.ok()) {
      return errors::Errorf("unable to load COI spec file '%s': %w", container_.coi_spec_file,
                            text.error());
    }
    auto parsed = DecodeDeclaration(*text);
    if (!parsed.ok()) {
      return errors::Errorf("unable to parse COI spec file '%s': %w", container_.coi_spec_file,
                            parsed.error());
    }
    (*req.mutable_upsert())[kDeclarationKey] = *text;
    req.add_delete_(kComposeKey);
  } else {
    std::string current;
    if (auto it = instance->metadata().find(kDeclarationKey); it != instance->metadata().end()) {
      current = it->second;
    }
    if (current.empty() && !Changed("container-image")) {
      return framework::Newf(
          "can't update container due to an error: '--container-image flag is required'");
    }
    auto spec = MergeSpec(run, current);
    if (!spec.ok()) {
      return framework::Newf("can't update container due to an error: '%s'", spec.error().Text());
    }
    auto text = EncodeDeclaration(*spec);
    if (!text.ok()) return text.error();
    (*req.mutable_upsert())[kDeclarationKey] = *text;
    req.add_delete_(kComposeKey);
  }
  auto op = client.Call<svc::InstanceService::UpdateMetadata>(run.call_ctx(), req);
  if (!op.ok()) return op.error();
  return kit::WaitOperation(run, syncer_.Async(), *op);
}

}  // namespace tq::commands::compute::create
