#include "commands/compute/create/container_flags.h"

#include <algorithm>
#include <cctype>

#include "flags/stringmap/stringmap.h"
#include "lib/errors/client_error.h"
#include "lib/gofmt/space.h"
#include "reqbuild/legacyflags/key_value_flag_set.h"
#include "sdk/services/compute/compute.h"

namespace tq::commands::compute::create {

namespace errors = lib::errors;
namespace svc = sdk::services::compute;
namespace compute_v1 = tarvon::rozuz::compute::v1;
using flags::keyvalue::FlagSet;

namespace {

constexpr char kVolumeNameHelp[] = "Specifies the name of the volume.";
constexpr char kMountPathHelp[] = "Specifies the mount path of the volume inside a container.";
constexpr char kReadOnlyHelp[] =
    "Specifies whether the volume is read-only or not inside a container. Default: false";

bool ValidEnvKey(std::string_view key) {
  if (key.empty()) return false;
  auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
  if (!letter(key[0])) return false;
  return std::all_of(key.begin(), key.end(),
                     [&](char c) { return letter(c) || (c >= '0' && c <= '9'); });
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

void TmpfsVolume::BindFlags(FlagSet& fs) {
  BindTracked(fs, [this](FlagSet& f) {
    f.StringVar(&name, "name", "", kVolumeNameHelp);
    (void)f.MarkRequired("name");
    f.StringVar(&mount_path, "mount-path", "", kMountPathHelp);
    (void)f.MarkRequired("mount-path");
    f.BoolVar(&read_only, "ro", false, kReadOnlyHelp);
    (void)f.MarkHidden("ro");
  });
}

void HostPathVolumeFlag::BindFlags(FlagSet& fs) {
  BindTracked(fs, [this](FlagSet& f) {
    f.StringVar(&name, "name", "", kVolumeNameHelp);
    (void)f.MarkRequired("name");
    f.StringVar(&mount_path, "mount-path", "", kMountPathHelp);
    (void)f.MarkRequired("mount-path");
    f.BoolVar(&read_only, "ro", false, kReadOnlyHelp);
    f.StringVar(&host_path, "host-path", "",
                "Specifies a path on host VM that will be bound to the volume.");
    (void)f.MarkRequired("host-path");
  });
}

std::vector<kit::FlagRow> ContainerRows() {
  using kit::FlagKind;
  return {
      {"container-arg", FlagKind::kStringArray,
       "A list of arguments to append to container entrypoint. Overrides default container CMD"},
      {"container-command", FlagKind::kString,
       "Executable to run when the container starts. Overrides default container ENTRYPOINT"},
      {"container-env", FlagKind::kMap,
       "Declare environment variable KEY with value VALUE passed to container. Only the last "
       "value of KEY is taken when KEY is repeated more than once.\nValues, declared with "
       "--container-env flag override those with the same KEY from file, provided in "
       "--container-env-file."},
      {"container-env-file", FlagKind::kString,
       "Declare environment variables in a file. Values, declared with --container-env flag "
       "override those with the same KEY from file.\nFile must contain lines in format "
       "KEY=VALUE, variables without value are not supported."},
      {"container-image", FlagKind::kString, "Container image name."},
      {"container-name", FlagKind::kString, "Container name."},
      {"container-privileged", FlagKind::kBool,
       "Specify whether to run container in privileged mode."},
      {"container-stdin", FlagKind::kBool, "Open container STDIN."},
      {"container-tty", FlagKind::kBool, "Allocate a pseudo-TTY for the container."},
      {"container-restart-policy", FlagKind::kString,
       "Specify whether to restart a container on exit. Must be one of: Always, Never, "
       "OnFailure. Default: Always."},
      kit::CompositeRow<ListCollector<TmpfsVolume>>("container-volume-tmpfs",
                                                    "Add tmpfs-backed docker volume"),
      kit::CompositeRow<ListCollector<HostPathVolumeFlag>>("container-volume-host-path",
                                                           "Add docker volume bound to host path"),
      {"docker-compose-file", FlagKind::kString, "Docker compose file."},
      {"coi-spec-file", FlagKind::kString, "Container optimized image YAML file."},
  };
}

ContainerFlags ContainerFlags::Read(const kit::Flags& f) {
  ContainerFlags c;
  c.container_args = f.Strings("container-arg");
  c.container_command = f.String("container-command");
  c.container_env = f.Map("container-env");
  c.container_env_file = f.String("container-env-file");
  c.container_image = f.String("container-image");
  c.container_name = f.String("container-name");
  c.container_privileged = f.Bool("container-privileged");
  c.container_stdin = f.Bool("container-stdin");
  c.container_tty = f.Bool("container-tty");
  c.container_restart_policy = f.String("container-restart-policy");
  c.tmpfs = f.Composite<ListCollector<TmpfsVolume>>("container-volume-tmpfs");
  c.host_paths = f.Composite<ListCollector<HostPathVolumeFlag>>("container-volume-host-path");
  c.docker_compose_file = f.String("docker-compose-file");
  c.coi_spec_file = f.String("coi-spec-file");
  return c;
}

std::optional<std::string> RestartPolicy(std::string_view text) {
  std::string lower = Lower(text);
  if (lower == "always") return "Always";
  if (lower == "never") return "Never";
  if (lower == "on-failure" || lower == "onfailure") return "OnFailure";
  return std::nullopt;
}

errors::Error ContainerFlags::ValidatePolicy() const {
  if (container_restart_policy.empty() || RestartPolicy(container_restart_policy)) return nullptr;
  return errors::ClientErrorf(
      "'--container-restart-policy' has invalid value, must be one of: Always, Never, OnFailure.");
}

errors::Result<std::vector<ContainerEnv>> ParseContainerEnv(
    lib::fs::FileSystem& fs, const std::map<std::string, std::string>& env,
    const std::string& path) {
  std::map<std::string, std::string> table;
  if (!path.empty()) {
    auto content = fs.ReadFile(path);
    if (!content.ok()) {
      return errors::Errorf(
          "unable to parse environment variables from file '%s' due to an error: %s: %w", path,
          content.error(), content.error());
    }
    std::string_view rest = *content;
    while (true) {
      auto nl = rest.find('\n');
      std::string_view raw = rest.substr(0, nl);
      std::string_view line = lib::gofmt::TrimSpace(raw);
      if (!line.empty() && line[0] != '#') {
        auto eq = line.find('=');
        if (eq == std::string_view::npos) {
          return errors::Errorf(
              "unable to parse environment variables from file '%s' due to an error: wrong line "
              "'%s', should be in format KEY=VALUE.",
              path, line);
        }
        std::string key(line.substr(0, eq));
        if (!ValidEnvKey(key)) {
          return errors::Errorf(
              "unable to parse environment variables from file '%s' due to an error: wrong key "
              "'%s', should contain characters between a-z or A-Z, digits or underscore.",
              path, key);
        }
        table[key] = std::string(line.substr(eq + 1));
      }
      if (nl == std::string_view::npos) break;
      rest.remove_prefix(nl + 1);
    }
  }
  for (const auto& [k, v] : env) table[k] = v;
  std::vector<ContainerEnv> out;
  for (const auto& [k, v] : table) out.push_back({k, v});
  return out;
}

std::pair<std::vector<Volume>, std::vector<VolumeMount>> ContainerFlags::Volumes() const {
  std::vector<Volume> volumes;
  std::vector<VolumeMount> mounts;
  for (const auto& t : tmpfs.items()) {
    Volume v;
    v.name = t->name;
    v.empty_dir = EmptyDirVolume{"Memory"};
    volumes.push_back(std::move(v));
    mounts.push_back({t->name, t->mount_path, t->read_only});
  }
  for (const auto& h : host_paths.items()) {
    Volume v;
    v.name = h->name;
    v.host_path = HostPathVolume{h->host_path};
    volumes.push_back(std::move(v));
    mounts.push_back({h->name, h->mount_path, h->read_only});
  }
  std::stable_sort(volumes.begin(), volumes.end(),
                   [](const Volume& a, const Volume& b) { return a.name < b.name; });
  std::stable_sort(mounts.begin(), mounts.end(),
                   [](const VolumeMount& a, const VolumeMount& b) { return a.name < b.name; });
  return {std::move(volumes), std::move(mounts)};
}

errors::Result<ContainerSpec> ContainerFlags::Declaration(kit::Run& run,
                                                          const std::string& instance_name) const {
  auto env = ParseContainerEnv(run.deps()->Filesystem(), container_env, container_env_file);
  if (!env.ok()) return env.error();
  Container c;
  c.name = container_name.empty() ? instance_name : container_name;
  c.image = container_image;
  if (!container_command.empty()) c.command = {container_command};
  c.args = container_args;
  auto [volumes, mounts] = Volumes();
  c.volume_mounts = std::move(mounts);
  c.env = std::move(*env);
  c.privileged = container_privileged;
  c.stdin = container_stdin;
  c.tty = container_tty;
  ContainerSpec spec;
  spec.spec.containers.push_back(std::move(c));
  spec.spec.volumes = std::move(volumes);
  spec.spec.restart_policy = RestartPolicy(container_restart_policy);
  return spec;
}

errors::Result<std::string> ContainerFlags::Spec(kit::Run& run,
                                                 const std::string& instance_name) const {
  auto spec = Declaration(run, instance_name);
  if (!spec.ok()) return spec.error();
  return EncodeDeclaration(*spec);
}

bool ContainerFlagsUsedWithFileConfig(const kit::Flags& flags) {
  bool container = false, compose = false, coi = false;
  flags.VisitChanged([&](const std::string& name) {
    if (name.find("container") != std::string::npos) container = true;
    if (name == "docker-compose-file") compose = true;
    if (name == "coi-spec-file") coi = true;
  });
  return static_cast<int>(container) + static_cast<int>(compose) + static_cast<int>(coi) > 1;
}

errors::Error ValidateCOIDisk(kit::Run& run, const std::string& disk_id) {
  if (disk_id.empty()) return nullptr;
  auto sdk = run.SDK();
  if (!sdk.ok()) return sdk.error();
  compute_v1::GetDiskRequest disk_req;
  disk_req.set_disk_id(disk_id);
  auto disk = svc::DiskClient(*sdk).Call<svc::DiskService::Get>(run.call_ctx(), disk_req);
  if (!disk.ok()) return disk.error();
  if (!disk->source_image_id().empty()) {
    compute_v1::GetImageRequest image_req;
    image_req.set_image_id(disk->source_image_id());
    auto image = svc::ImageClient(*sdk).Call<svc::ImageService::Get>(run.call_ctx(), image_req);
    if (!image.ok()) return image.error();
    if (image->family() == kContainerOptimizedFamily ||
        image->family() == kContainerOptimizedGpuFamily) {
      return nullptr;
    }
  }
  return errors::ClientErrorf("not created with Docker container optimized image");
}

}  // namespace tq::commands::compute::create
