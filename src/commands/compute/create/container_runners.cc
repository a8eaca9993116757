#include "commands/compute/create/container_runners.h"

#include <map>

#include "commands/compute/create/container_flags.h"
#include "commands/compute/create/create_runner.h"
#include "commands/compute/helpers/instance_lookup.h"
#include "commands/kit/lookups.h"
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

errors::Result<framework::Value> CreateWithContainer(kit::Call& c) {
  const kit::Flags& f = c.flags;
  if (!f.Changed("container-image") && !f.Changed("docker-compose-file") &&
      !f.Changed("coi-spec-file")) {
    return framework::Newf(
        "one of --container-image, --docker-compose-file or --coi-spec-file should be specified");
  }
  if (ContainerFlagsUsedWithFileConfig(f)) return framework::Newf(kMixedSources);
  if (!f.String("image-folder-id").empty()) {
    return framework::Newf("'--image-folder-id' can't be used with container optimized image.");
  }
  const ContainerFlags container = ContainerFlags::Read(f);
  if (auto err = container.ValidatePolicy()) return err;

  std::map<std::string, std::string> metadata;
  auto& files = c.run.deps()->Filesystem();
  if (!container.docker_compose_file.empty()) {
    auto text = files.ReadFile(container.docker_compose_file);
    if (!text.ok()) {
      return errors::Errorf("unable to load docker compose file '%s': %w",
                            container.docker_compose_file, text.error());
    }
    metadata[kComposeKey] = *text;
  } else if (!container.coi_spec_file.empty()) {
    auto text = files.ReadFile(container.coi_spec_file);
    if (!text.ok()) {
      return errors::Errorf("unable to load COI spec file '%s': %w", container.coi_spec_file,
                            text.error());
    }
    auto parsed = DecodeDeclaration(*text);
    if (!parsed.ok()) {
      return errors::Errorf("unable to parse COI spec file '%s': %w", container.coi_spec_file,
                            parsed.error());
    }
    metadata[kDeclarationKey] = *text;
  } else {
    std::string instance_name = f.String("name");
    if (instance_name.empty() && !c.args.empty()) instance_name = c.args[0];
    auto spec = container.Spec(c.run, instance_name);
    if (!spec.ok()) return spec.error();
    metadata[kDeclarationKey] = *spec;
  }
  const char* family =
      f.Int("gpus") != 0 ? kContainerOptimizedGpuFamily : kContainerOptimizedFamily;
  return CreateInstance(c, family, kStandardImagesFolder, std::move(metadata));
}

// The values of update-container: the container flags and the flags that clear or remove.
struct ContainerUpdate {
  const kit::Flags& flags;
  ContainerFlags container;

  bool Changed(std::string_view name) const { return flags.Changed(name); }

  errors::Error Validate() const {
    if (ContainerFlagsUsedWithFileConfig(flags)) return framework::Newf(kMixedSources);
    for (const auto& pair :
         std::vector<std::vector<std::string>>{{"container-command", "clear-container-command"},
                                               {"container-arg", "clear-container-args"},
                                               {"container-volume-tmpfs", "clear-container-volumes"},
                                               {"container-volume-host-path",
                                                "clear-container-volumes"},
                                               {"remove-container-volume",
                                                "clear-container-volumes"}}) {
      if (auto err = flags.AtMostOne(pair)) return err;
    }
    return container.ValidatePolicy();
  }

  errors::Result<std::vector<ContainerEnv>> MergeEnv(kit::Run& run,
                                                     const Container& current) const {
    auto added = ParseContainerEnv(run.deps()->Filesystem(), container.container_env,
                                   container.container_env_file);
    if (!added.ok()) return added.error();
    std::map<std::string, std::string> table;
    for (const auto& e : current.env) table[e.name] = e.value;
    for (const auto& e : *added) table[e.name] = e.value;
    if (Changed("remove-container-env")) {
      for (const auto& name : SplitComma(flags.String("remove-container-env"))) table.erase(name);
    }
    std::vector<ContainerEnv> out;
    for (const auto& [k, v] : table) out.push_back({k, v});
    return out;
  }

  std::pair<std::vector<Volume>, std::vector<VolumeMount>> MergeVolumes(
      const ContainerSpec& spec) const {
    std::map<std::string, Volume> volumes;
    std::map<std::string, VolumeMount> mounts;
    for (const auto& v : spec.spec.volumes) volumes[v.name] = v;
    if (!spec.spec.containers.empty()) {
      for (const auto& m : spec.spec.containers[0].volume_mounts) mounts[m.name] = m;
    }
    if (Changed("remove-container-volume")) {
      for (const auto& name : SplitComma(flags.String("remove-container-volume"))) {
        volumes.erase(name);
        mounts.erase(name);
      }
    }
    auto [added_volumes, added_mounts] = container.Volumes();
    for (auto& v : added_volumes) volumes[v.name] = std::move(v);
    for (auto& m : added_mounts) mounts[m.name] = std::move(m);
    std::pair<std::vector<Volume>, std::vector<VolumeMount>> out;
    for (auto& [_, v] : volumes) out.first.push_back(std::move(v));
    for (auto& [_, m] : mounts) out.second.push_back(std::move(m));
    return out;
  }

  // The current declaration text with the given container flags applied.
  errors::Result<ContainerSpec> MergeSpec(kit::Run& run, const std::string& current) const {
    auto decoded = DecodeDeclaration(current);
    if (!decoded.ok()) return decoded.error();
    ContainerSpec spec = std::move(*decoded);
    if (spec.spec.containers.empty()) spec.spec.containers.emplace_back();
    Container& c = spec.spec.containers[0];
    if (c.image.empty() && container.container_image.empty()) {
      return framework::Newf("container image is required, but it's empty");
    }
    if (flags.Bool("clear-container-args")) {
      c.args.clear();
    } else if (Changed("container-arg")) {
      c.args = container.container_args;
    }
    if (flags.Bool("clear-container-command")) {
      c.command.clear();
    } else if (Changed("container-command")) {
      c.command = {container.container_command};
    }
    if (Changed("remove-container-env") || Changed("container-env-file") ||
        Changed("container-env")) {
      auto env = MergeEnv(run, c);
      if (!env.ok()) return env.error();
      c.env = std::move(*env);
    }
    if (Changed("container-name")) c.name = container.container_name;
    if (Changed("container-image")) c.image = container.container_image;
    if (Changed("container-privileged")) c.privileged = container.container_privileged;
    if (Changed("container-stdin")) c.stdin = container.container_stdin;
    if (Changed("container-tty")) c.tty = container.container_tty;
    if (Changed("container-restart-policy")) {
      spec.spec.restart_policy = RestartPolicy(container.container_restart_policy);
    }
    if (flags.Bool("clear-container-volumes")) {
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
};

errors::Result<framework::Value> UpdateContainer(kit::Call& c) {
  bool any = false;
  c.flags.VisitChanged([&any](const std::string& name) {
    if (name.find("container") != std::string::npos || name == "docker-compose-file" ||
        name == "coi-spec-file") {
      any = true;
    }
  });
  if (!any) return framework::Newf("no fields to update");
  const ContainerUpdate update{c.flags, ContainerFlags::Read(c.flags)};
  if (auto err = update.Validate()) return err;
  const ContainerFlags& container = update.container;

  auto instance_id = c.Resolve();
  if (!instance_id.ok()) return instance_id.error();
  compute_v1::GetInstanceRequest get;
  get.set_instance_id(*instance_id);
  get.set_view(compute_v1::FULL);
  auto instance = c.On<svc::InstanceService>().Send<svc::InstanceService::Get>(get);
  if (!instance.ok()) {
    return errors::Errorf("unable to load instance metadata due to an error: %s: %w",
                          instance.error(), instance.error());
  }
  if (auto err = ValidateCOIDisk(c.run, instance->boot_disk().disk_id())) {
    return framework::Newf("can't update container due to an error: '%s'", err.Text());
  }

  compute_v1::UpdateInstanceMetadataRequest req;
  req.set_instance_id(*instance_id);
  auto& files = c.run.deps()->Filesystem();
  if (!container.docker_compose_file.empty()) {
    auto text = files.ReadFile(container.docker_compose_file);
    if (!text.ok()) {
      return errors::Errorf("unable to load docker compose file '%s' due to an error: %s: %w",
                            container.docker_compose_file, text.error(), text.error());
    }
    (*req.mutable_upsert())[kComposeKey] = *text;
    req.add_delete_(kDeclarationKey);
  } else if (!container.coi_spec_file.empty()) {
    auto text = files.ReadFile(container.coi_spec_file);
    if (!text.ok()) {
      return errors::Errorf("unable to load COI spec file '%s': %w", container.coi_spec_file,
                            text.error());
    }
    auto parsed = DecodeDeclaration(*text);
    if (!parsed.ok()) {
      return errors::Errorf("unable to parse COI spec file '%s': %w", container.coi_spec_file,
                            parsed.error());
    }
    (*req.mutable_upsert())[kDeclarationKey] = *text;
    req.add_delete_(kComposeKey);
  } else {
    std::string current;
    if (auto it = instance->metadata().find(kDeclarationKey); it != instance->metadata().end()) {
      current = it->second;
    }
    if (current.empty() && !c.flags.Changed("container-image")) {
      return framework::Newf(
          "can't update container due to an error: '--container-image flag is required'");
    }
    auto spec = update.MergeSpec(c.run, current);
    if (!spec.ok()) {
      return framework::Newf("can't update container due to an error: '%s'", spec.error().Text());
    }
    auto text = EncodeDeclaration(*spec);
    if (!text.ok()) return text.error();
    (*req.mutable_upsert())[kDeclarationKey] = *text;
    req.add_delete_(kComposeKey);
  }
  return c.On<svc::InstanceService>().SendAndWait<svc::InstanceService::UpdateMetadata>(req);
}

}  // namespace

kit::Verb CreateWithContainerVerb() {
  std::vector<kit::FlagRow> rows = CreateRows(true);
  for (kit::FlagRow& row : ContainerRows()) rows.push_back(std::move(row));
  return {.use = "create-with-container <INSTANCE-NAME> [Flags...] [Global Flags...]",
          .short_help = "Create a virtual machine instance running Docker container",
          .async = true,
          .flags = std::move(rows),
          .run = CreateWithContainer};
}

kit::Verb UpdateContainerVerb() {
  using kit::FlagKind;
  std::vector<kit::FlagRow> rows = ContainerRows();
  rows.insert(rows.end(),
              {{"clear-container-args", FlagKind::kBool,
                "Removes the list of arguments from container declaration."},
               {"clear-container-command", FlagKind::kBool,
                "Removes command from container declaration."},
               {"remove-container-env", FlagKind::kString,
                "Removes environment variable KEY from container declaration."},
               {"remove-container-volume", FlagKind::kString,
                "Remove docker volume from container declaration by its name. Several names "
                "separated with comma can be provided."},
               {"clear-container-volumes", FlagKind::kBool,
                "Remove all docker volumes from container declaration"}});
  return {.use = "update-container <INSTANCE-NAME>|<INSTANCE-ID> [Flags...] [Global Flags...]",
          .short_help = "Update the specified virtual machine instance running Docker container",
          .ref = helpers::InstanceSpec(),
          .late_ref = true,
          .async = true,
          .flags = std::move(rows),
          .run = UpdateContainer};
}

}  // namespace tq::commands::compute::create
