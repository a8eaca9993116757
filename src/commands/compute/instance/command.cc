#include "commands/compute/instance/command.h"

#include "commands/compute/helpers/instance_lookup.h"
#include "commands/compute/create/network_spec.h"
#include "commands/compute/helpers/metadata_files.h"
#include "commands/compute/instance/disk_placement.h"
#include "commands/compute/instance/update.h"
#include "commands/kit/resource_verbs.h"
#include "sdk/services/compute/compute.h"
#include "sdk/services/resourcemanager/resourcemanager.h"

namespace tq::commands::compute::instance {

namespace v1 = tarvon::rozuz::compute::v1;
using S = sdk::services::compute::InstanceService;
using kit::Call;
using kit::FlagKind;
using kit::Positional;
using kit::Verb;

namespace {

constexpr char kArg[] = "<INSTANCE-NAME>|<INSTANCE-ID>";
const std::string kMany = std::string(kArg) + " [" + kArg + "...]";

std::string One(const std::string& verb, const std::string& rest) {
  return verb + " " + kArg + " " + rest;
}

Verb Get() {
  return {.use = "get " + kMany + " [--full] [Global Flags...]",
          .short_help = "Show information about the specified virtual machine instance",
          .positional = Positional::kAny,
          .ref = InstanceSpec(),
          .many = true,
          .flags = {{"full", FlagKind::kBool,
                     "Whether description should include metadata of the instance"}},
          .run = [](Call& c) {
            return kit::GetMany<v1::Instance>(c.ids(), [&](const std::string& id) {
              v1::GetInstanceRequest request;
              request.set_instance_id(id);
              request.set_view(c.flags.Bool("full") ? v1::FULL : v1::BASIC);
              return c.On<S>().Send<S::Get>(request);
            });
          },
          .aliases = {"describe", "show"},
          .read_rpc = "tarvon.rozuz.compute.v1.InstanceService.Get"};
}

Verb SerialPortOutput() {
  return {.use = One("get-serial-port-output", "[Global Flags...]"),
          .short_help = "Return the serial port output of the specified virtual machine instance",
          .ref = InstanceSpec(),
          .flags = {{"port", FlagKind::kInt64,
                     "Specifies which serial port to retrieve data from.", "1"}},
          .run = [](Call& c) -> lib::errors::Result<framework::Value> {
            v1::GetInstanceSerialPortOutputRequest request;
            request.set_instance_id(c.id());
            request.set_port(c.flags.Int("port"));
            auto output = c.On<S>().Send<S::GetSerialPortOutput>(request);
            if (!output.ok()) return output.error();
            return framework::Value(kit::MessageResult(*output));
          }};
}

// stop, start, restart, simulate-maintenance-event: one operation call on the instance.
template <class Row>
Verb Lifecycle(const std::string& verb, const std::string& rest, std::string short_help) {
  return {.use = One(verb, rest),
          .short_help = std::move(short_help),
          .ref = InstanceSpec(),
          .async = true,
          .run = [](Call& c) {
            typename Row::Request request;
            request.set_instance_id(c.id());
            return c.On<S>().template SendAndWait<Row>(request);
          }};
}

// add-metadata: UpdateMetadata with upsert = --metadata joined with the expanded
// --metadata-from-file files (read before the instance is looked up).
Verb AddMetadata() {
  return {
      .use = One("add-metadata", "[Flags...] [Global Flags...]"),
      .short_help = "Add or update metadata for the specified virtual machine instance",
      .ref = InstanceSpec(),
      .late_ref = true,
      .async = true,
      .flags = {{"metadata", FlagKind::kMap,
                 "Metadata to be made available to the guest operating system running on the "
                 "instance."},
                {.name = "metadata-from-file",
                 .kind = FlagKind::kMap,
                 .help = "Same as --metadata except that the value for the entry will be read "
                         "from a local file.",
                 .file_ext = true}},
      .run = [](Call& c) -> lib::errors::Result<framework::Value> {
        auto upsert =
            helpers::JoinMetadata(c.run, c.flags.Map("metadata"), c.flags.Map("metadata-from-file"));
        if (!upsert.ok()) return upsert.error();
        auto id = c.Resolve();
        if (!id.ok()) return id.error();
        v1::UpdateInstanceMetadataRequest request;
        request.set_instance_id(*id);
        request.mutable_upsert()->insert(upsert->begin(), upsert->end());
        return c.On<S>().SendAndWait<S::UpdateMetadata>(request);
      }};
}

// remove-metadata: UpdateMetadata with delete = --keys, or with --all an Update whose mask is
// "metadata" and whose metadata is empty.
Verb RemoveMetadata() {
  return {.use = One("remove-metadata", "[Flags...] [Global Flags...]"),
          .short_help = "Remove keys from metadata for the specified virtual machine instance",
          .ref = InstanceSpec(),
          .async = true,
          .flags = {{"all", FlagKind::kBool, "This flag will delete whole Instance metadata."},
                    {"keys", FlagKind::kStrings,
                     "List of keys that will be deleted in Instance metadata."}},
          .run = [](Call& c) {
            if (c.flags.Bool("all")) {
              v1::UpdateInstanceRequest request;
              request.set_instance_id(c.id());
              request.mutable_update_mask()->add_paths("metadata");
              return c.On<S>().SendAndWait<S::Update>(request);
            }
            v1::UpdateInstanceMetadataRequest request;
            request.set_instance_id(c.id());
            for (const std::string& key : c.flags.Strings("keys")) request.add_delete_(key);
            return c.On<S>().SendAndWait<S::UpdateMetadata>(request);
          }};
}

// move: the destination folder by id, or by name in the profile's cloud.
Verb Move() {
  return {.use = One("move", "[Global Flags...]"),
          .short_help = "Move the specified virtual machine instance into the folder",
          .ref = InstanceSpec(),
          .async = true,
          .flags = kit::PairRows("destination-folder", "Destination folder id.",
                                 "Destination folder name."),
          .run = [](Call& c) -> lib::errors::Result<framework::Value> {
            auto folder = c.Related<sdk::services::resourcemanager::FolderService>(
                "destination-folder", kit::NameScope::kCloud);
            if (!folder.ok()) return folder.error();
            v1::MoveInstanceRequest request;
            request.set_instance_id(c.id());
            request.set_destination_folder_id(*folder);
            return c.On<S>().SendAndWait<S::Move>(request);
          }};
}

// relocate: to another zone, with new network interfaces and disk placements.
Verb Relocate() {
  return {
      .use = One("relocate", "[Global Flags...]"),
      .short_help = "Relocate the specified virtual machine instance to the zone",
      .ref = InstanceSpec(),
      .async = true,
      .flags = {{"destination-zone-id", FlagKind::kString, "The zone to relocate to."},
                kit::CompositeRow<create::NetworkInterfaces>(
                    "network-interface", "Reconfigure network interface of the instance."),
                {"boot-disk-placement-group-id", FlagKind::kString,
                 "Placement group to move boot disk to."},
                {"boot-disk-placement-group-name", FlagKind::kString,
                 "Placement group to move boot disk to."},
                {"boot-disk-placement-group-partition", FlagKind::kInt64,
                 "Placement group partition."},
                kit::CompositeRow<DiskPlacementChanges>(
                    "secondary-disk-placement", "Target placement policies for secondary disks.")},
      .run = [](Call& c) -> lib::errors::Result<framework::Value> {
        v1::RelocateInstanceRequest request;
        request.set_instance_id(c.id());
        request.set_destination_zone_id(c.flags.String("destination-zone-id"));
        for (const auto& network :
             c.flags.Composite<create::NetworkInterfaces>("network-interface").items()) {
          auto spec = network->Parse(c.run);
          if (!spec.ok()) return spec.error();
          *request.add_network_interface_specs() = std::move(*spec);
        }
        if (auto sdk = c.run.SDK(); !sdk.ok()) return sdk.error();
        auto group = c.Related<sdk::services::compute::DiskPlacementGroupService>(
            "boot-disk-placement-group", kit::NameScope::kFolder);
        if (!group.ok()) return group.error();
        if (!group->empty()) {
          request.mutable_boot_disk_placement()->set_placement_group_id(*group);
          request.mutable_boot_disk_placement()->set_placement_group_partition(
              c.flags.Int("boot-disk-placement-group-partition"));
        }
        for (const auto& placement :
             c.flags.Composite<DiskPlacementChanges>("secondary-disk-placement").items()) {
          auto change = placement->Parse(c.run);
          if (!change.ok()) return change.error();
          *request.add_secondary_disk_placements() = std::move(*change);
        }
        return c.On<S>().SendAndWait<S::Relocate>(request);
      }};
}

}  // namespace

framework::CommandPtr Command(const kit::ExternalRunners& external) {
  auto ext = [&external](const std::string& verb) -> kit::RunnerFactory {
    auto it = external.find(verb);
    return it == external.end() ? kit::RunnerFactory() : it->second;
  };
  // A verb of compute/create: its texts here, its runner there.
  auto outside = [&](const std::string& verb, const std::string& use, std::string short_help) {
    return Verb{.use = use, .short_help = std::move(short_help), .runner = ext(verb)};
  };
  auto flags = [](const std::string& verb) { return One(verb, "[Flags...] [Global Flags...]"); };
  const std::string create = " <INSTANCE-NAME> [Flags...] [Global Flags...]";
  return kit::Group(
      "instance", {"instances"}, "Manage virtual machine instances",
      {
          Get(),
          kit::ListVerb<S>({.use = "list [Flags...] [Global Flags...]",
                            .short_help = "List virtual machine instances",
                            .read_rpc = "tarvon.rozuz.compute.v1.InstanceService.List"}),
          outside("create", "create" + create, "Create a virtual machine instance"),
          outside("create-with-container", "create-with-container" + create,
                  "Create a virtual machine instance running Docker container"),
          UpdateVerb(),
          outside("update-container", flags("update-container"),
                  "Update the specified virtual machine instance running Docker container"),
          AddMetadata(),
          RemoveMetadata(),
          kit::LabelsVerb<S>(
              {.use = One("add-labels",
                          "--labels KEY=VALUE[,KEY=VALUE...] [Flags...] [Global Flags...]"),
               .short_help = "Add labels to specified virtual machine instance"},
              InstanceSpec(), false),
          kit::LabelsVerb<S>(
              {.use = One("remove-labels", "--labels KEY,[KEY...] [Flags...] [Global Flags...]"),
               .short_help = "Remove labels from specified virtual machine instance"},
              InstanceSpec(), true),
          kit::DeleteVerb<S>({.use = "delete " + kMany + " [Global Flags...]",
                              .short_help = "Delete the specified virtual machine instance",
                              .positional = Positional::kAny},
                             InstanceSpec()),
          SerialPortOutput(),
          Lifecycle<S::Stop>("stop", "[Global Flags...]",
                             "Stop the specified virtual machine instance"),
          Lifecycle<S::Start>("start", "[Global Flags...]",
                              "Start the specified virtual machine instance"),
          Lifecycle<S::Restart>("restart", "[Global Flags...]",
                                "Restart the specified virtual machine instance"),
          Lifecycle<S::SimulateMaintenanceEvent>(
              "simulate-maintenance-event", "[Flags...] [Global Flags...]",
              "Simulate a maintenance event (maintenance policy must be set)"),
          outside("attach-disk", flags("attach-disk"),
                  "Attach existing disk to the specified virtual machine instance"),
          outside("detach-disk", flags("detach-disk"),
                  "Detach disk from the specified virtual machine instance"),
          outside("attach-filesystem", flags("attach-filesystem"),
                  "Attach existing filesystem to the specified virtual machine instance"),
          outside("detach-filesystem", flags("detach-filesystem"),
                  "Detach filesystem from the specified virtual machine instance"),
          outside("update-network-interface", flags("update-network-interface"),
                  "Update the specified network interface of virtual machine instance"),
          outside("attach-network-interface", flags("attach-network-interface"),
                  "Attach the specified network interface to the virtual machine instance"),
          outside("detach-network-interface", flags("detach-network-interface"),
                  "Detach the specified network interface from the virtual machine instance"),
          outside("add-one-to-one-nat", flags("add-one-to-one-nat"),
                  "Add one-to-one NAT to the specified network interface of virtual machine "
                  "instance"),
          outside("remove-one-to-one-nat", flags("remove-one-to-one-nat"),
                  "Remove one-to-one NAT to the specified network interface of virtual machine "
                  "instance"),
          Move(),
          Relocate(),
          kit::ListChildrenVerb<S>({.use = flags("list-operations"),
                                    .short_help = "List operations for the specified instance"},
                                   InstanceSpec()),
      });
}

}  // namespace tq::commands::compute::instance
