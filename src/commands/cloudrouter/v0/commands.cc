#include "commands/cloudrouter/v0/commands.h"

#include <mutex>

#include "commands/cloudrouter/v0/networks.h"
#include "commands/kit/older_output.h"
#include "commands/kit/resource_verbs.h"
#include "commands/roots/service_roots.h"
#include "framework/clierrors.h"
#include "sdk/services/cloudrouter/cloudrouter.h"
#include "sdk/services/resourcemanager/resourcemanager.h"

namespace tq::commands::cloudrouter::v0 {

namespace v1 = tarvon::rozuz::cloudrouter::v1;
namespace errs = lib::errors;
using S = sdk::services::cloudrouter::RoutingInstanceService;
using kit::Call;
using kit::FlagKind;
using kit::Positional;
using kit::Verb;
using Out = errs::Result<framework::Value>;

namespace {

constexpr char kArg[] = "<ROUTING_INSTANCE-NAME>|<ROUTING_INSTANCE-ID>";
constexpr char kInstance[] = "tarvon.rozuz.cloudrouter.v1.RoutingInstance";
const kit::ListPolicy kOnePage{.single_page = true, .limit_help = "Maximum number of results."};

// The id and the name lookups of a positional value run one after the other.
kit::ResourceSpec Spec() {
  kit::ArgPolicy policy;
  policy.concurrent = false;
  return {"routing-instance", "RoutingInstance id.", "RoutingInstance name.",
          "routing_instance_id", kit::StandardLookup<S>("routing_instance_id"), std::move(policy)};
}

std::string One(const std::string& verb, const std::string& rest = "[Flags...]") {
  return verb + " " + kArg + " " + rest + " [Global Flags...]";
}

// A verb that sends one operation call about the resolved instance and waits for the instance.
Verb Mutation(std::string use, std::string short_help, std::vector<kit::FlagRow> flags,
              kit::RunFn run) {
  return {.use = std::move(use), .short_help = std::move(short_help), .ref = Spec(),
          .async = true, .flags = std::move(flags), .run = std::move(run),
          .wait = {.expected_type = kInstance}};
}

// The zones of a network as the flat prefix entries of a request.
template <class Entries>
void FillZones(Entries* entries, const Network& net) {
  for (const Network::Zone& zone : net.zones) {
    auto* e = entries->Add();
    e->set_az_id(zone.id);
    for (const std::string& p : zone.prefixes) e->add_prefixes(p);
  }
}

template <class Infos>
void FillVpcInfos(Infos* infos, const std::vector<Network>& nets) {
  for (const Network& net : nets) {
    auto* info = infos->Add();
    info->set_vpc_network_id(net.id);
    FillZones(info->mutable_vpc_az_info_prefixes(), net);
  }
}

// The one network of upsert-prefixes and remove-prefixes.
errs::Result<Network> SingleNetwork(const std::vector<std::string>& values) {
  auto nets = ParseNetworks(values);
  if (!nets.ok()) return nets.error();
  if (nets->empty()) return framework::Newf("flag --vpc-net is missing");
  if (nets->size() > 1) {
    return framework::Newf("flag --vpc-net - only single VPC network should be updated");
  }
  return nets->front();
}

Verb Prefixes(bool upsert) {
  const std::string verb = upsert ? "upsert-prefixes" : "remove-prefixes";
  Verb row = Mutation(
      One(verb),
      upsert ? "Upsert announced VPC network prefixes to the routingInstance."
             : "Remove announced VPC network prefixes from the routingInstance.",
      {{"vpc-net", FlagKind::kStringArray, "VPC network information"}}, [upsert](Call& c) -> Out {
        auto net = SingleNetwork(c.flags.Strings("vpc-net"));
        if (!net.ok()) return net.error();
        auto id = c.Resolve();
        if (!id.ok()) return id.error();
        if (upsert) {
          v1::UpsertPrefixesRequest r;
          r.set_routing_instance_id(*id);
          r.set_vpc_network_id(net->id);
          FillZones(r.mutable_vpc_az_info_prefixes(), *net);
          return c.On<S>().SendAndWait<S::UpsertPrefixes>(r);
        }
        v1::RemovePrefixesRequest r;
        r.set_routing_instance_id(*id);
        r.set_vpc_network_id(net->id);
        FillZones(r.mutable_vpc_az_info_prefixes(), *net);
        return c.On<S>().SendAndWait<S::RemovePrefixes>(r);
      });
  row.late_ref = true;
  row.example = "tq cloudrouter routing-instance " + verb +
                " --id bhtd81dbh19kjg44d960 --vpc-net id=enp0qpdijf4h2pd5jukf,zone=de-deveriv1-a,"
                "ipv4-prefixes=[10.129.7.0/24,10.129.8.0/24" +
                (upsert ? "]" : ",10.129.9.0/24]");
  return row;
}

Verb Create() {
  return {.use = "create <ROUTING_INSTANCE-NAME> [Flags...] [Global Flags...]",
          .short_help = "Create a routingInstance.", .async = true,
          .flags = {{"name", FlagKind::kString, "Name of the routing-instance."},
                    {"description", FlagKind::kString, "Description of the routing-instance."},
                    {"labels", FlagKind::kMap,
                     "A list of routing-instance labels as key-value pairs."},
                    {"folder-id", FlagKind::kString,
                     "ID of the folder to create the RoutingInstance in."},
                    {"cic-prc", FlagKind::kStrings,
                     "CIC private connection ids of the routing-instance."},
                    {"vpc-net", FlagKind::kStringArray, "VPC network information."}},
          .run = [](Call& c) -> Out {
            auto nets = ParseNetworks(c.flags.Strings("vpc-net"));
            if (!nets.ok()) return nets.error();
            std::string name = c.flags.String("name");
            if (!c.args.empty()) {
              if (!name.empty()) {
                return framework::Newf("positional argument can not be used with flag '--name'");
              }
              name = c.args.front();
            }
            v1::CreateRoutingInstanceRequest r;
            const std::string& folder = c.flags.String("folder-id");
            r.set_folder_id(folder.empty() ? c.run.FolderID() : folder);
            r.set_name(name);
            r.set_description(c.flags.String("description"));
            r.mutable_labels()->insert(c.flags.Map("labels").begin(), c.flags.Map("labels").end());
            for (const std::string& prc : c.flags.Strings("cic-prc")) {
              r.add_cic_private_connection_info()->set_cic_private_connection_id(prc);
            }
            for (const Network& net : *nets) {
              auto* info = r.add_vpc_info();
              info->set_vpc_network_id(net.id);
              for (const Network::Zone& zone : net.zones) {
                auto* manual = info->add_az_infos()->mutable_manual_info();
                manual->set_az_id(zone.id);
                for (const std::string& p : zone.prefixes) manual->add_prefixes(p);
              }
            }
            return c.On<S>().SendAndWait<S::Create>(r);
          },
          .wait = {.expected_type = kInstance}};
}

Verb Update() {
  Verb row = Mutation(
      One("update"), "Modify configuration or attributes of a routingInstance.",
      {{"new-name", FlagKind::kString, "New name for the routing-instance."},
       {"description", FlagKind::kString, "New description for the routing-instance."},
       {"labels", FlagKind::kMap,
        "New set of labels for the routing-instance as key-value pairs. Existing set of labels "
        "will be completely overwritten."}},
      [](Call& c) -> Out {
        auto mask = c.flags.Mask({{"new-name", "name"}, {"description", ""}, {"labels", ""}},
                                 v1::UpdateRoutingInstanceRequest());
        if (!mask.ok()) return mask.error();
        auto id = c.Resolve();
        if (!id.ok()) return id.error();
        v1::UpdateRoutingInstanceRequest r;
        r.set_routing_instance_id(*id);
        *r.mutable_update_mask() = *mask;
        r.set_name(c.flags.String("new-name"));
        r.set_description(c.flags.String("description"));
        r.mutable_labels()->insert(c.flags.Map("labels").begin(), c.flags.Map("labels").end());
        return c.On<S>().SendAndWait<S::Update>(r);
      });
  row.late_ref = true;
  return row;
}

Verb UpdateNetworks() {
  Verb row = Mutation(
      One("update-networks"), "Update announced VPC network prefixes in the routingInstance.",
      {{"add-vpc-net", FlagKind::kStringArray, "VPC networks to add to the routing-instance."},
       {"update-vpc-net", FlagKind::kStringArray,
        "VPC networks to update in the routing-instance."},
       {"delete-vpc-net-id", FlagKind::kStrings,
        "VPC network IDs to remove from the routing-instance."},
       {"strict-remove", FlagKind::kBool,
        "Specifies whether to check for VPC in routing instance before removal."}},
      [](Call& c) -> Out {
        const auto& add = c.flags.Strings("add-vpc-net");
        const auto& update = c.flags.Strings("update-vpc-net");
        const auto& remove = c.flags.Strings("delete-vpc-net-id");
        if (add.empty() && update.empty() && remove.empty()) {
          return framework::Newf(
              "At least one of --add-vpc-net, --update-vpc-net, or --delete-vpc-net-id flags "
              "must be specified");
        }
        auto added = ParseNetworks(add);
        if (!added.ok()) return added.error();
        auto updated = ParseNetworks(update);
        if (!updated.ok()) return updated.error();
        auto id = c.Resolve();
        if (!id.ok()) return id.error();
        v1::UpdateNetworksRequest r;
        r.set_routing_instance_id(*id);
        FillVpcInfos(r.mutable_added_vpc_networks(), *added);
        FillVpcInfos(r.mutable_updated_vpc_networks(), *updated);
        for (const std::string& net : remove) r.add_deleted_vpc_network_ids(net);
        r.set_strict_remove(c.flags.Bool("strict-remove"));
        return c.On<S>().SendAndWait<S::UpdateNetworks>(r);
      });
  row.late_ref = true;
  return row;
}

Verb PrivateConnection(bool add) {
  return Mutation(One(add ? "add-private-connection" : "remove-private-connection"),
                  add ? "Add CIC private connection to the routingInstance."
                      : "Remove CIC private connection from the routingInstance.",
                  {{"cic-prc", FlagKind::kString,
                    add ? "CIC private connection to add to the routing-instance."
                        : "CIC private connection to remove from the routing-instance."}},
                  [add](Call& c) -> Out {
                    if (add) {
                      v1::AddPrivateConnectionRequest r;
                      r.set_routing_instance_id(c.id());
                      r.set_cic_private_connection_id(c.flags.String("cic-prc"));
                      return c.On<S>().SendAndWait<S::AddPrivateConnection>(r);
                    }
                    v1::RemovePrivateConnectionRequest r;
                    r.set_routing_instance_id(c.id());
                    r.set_cic_private_connection_id(c.flags.String("cic-prc"));
                    return c.On<S>().SendAndWait<S::RemovePrivateConnection>(r);
                  });
}

Verb MovePrefix() {
  return Mutation(One("move-prefix"), "Move VPC network prefixes within the routingInstance.",
                  {{"src-vpc-net-id", FlagKind::kString, "ID of a source VPC network."},
                   {"src-zone", FlagKind::kString, "ID of a source AZ."},
                   {"dst-vpc-net-id", FlagKind::kString, "ID of a destination VPC network."},
                   {"dst-zone", FlagKind::kString, "ID of a destination AZ."},
                   {"prefix", FlagKind::kString, "Prefix to move."}},
                  [](Call& c) -> Out {
                    v1::MovePrefixRequest r;
                    r.set_routing_instance_id(c.id());
                    r.set_src_vpc_network_id(c.flags.String("src-vpc-net-id"));
                    r.set_src_az_id(c.flags.String("src-zone"));
                    r.set_dst_vpc_network_id(c.flags.String("dst-vpc-net-id"));
                    r.set_dst_az_id(c.flags.String("dst-zone"));
                    r.set_prefix(c.flags.String("prefix"));
                    return c.On<S>().SendAndWait<S::MovePrefix>(r);
                  });
}

Verb UpdatePrefixMask() {
  return Mutation(One("update-prefix-mask"),
                  "Update mask of a VPC network prefix of the routingInstance.",
                  {{"vpc-net-id", FlagKind::kString, "ID of a VPC network."},
                   {"zone", FlagKind::kString, "ID of AZ."},
                   {"prefix", FlagKind::kString, "Prefix to update."},
                   {"new-mask", FlagKind::kInt64, "The new mask.", "0"},
                   {"remove-sub-prefixes", FlagKind::kBool,
                    "Specifies whether existing sub-prefixes covered by the mask should be "
                    "removed."}},
                  [](Call& c) -> Out {
                    v1::UpdatePrefixMaskRequest r;
                    r.set_routing_instance_id(c.id());
                    r.set_vpc_network_id(c.flags.String("vpc-net-id"));
                    r.set_az_id(c.flags.String("zone"));
                    r.set_prefix(c.flags.String("prefix"));
                    r.set_new_mask(c.flags.Int("new-mask"));
                    r.set_remove_sub_prefixes(c.flags.Bool("remove-sub-prefixes"));
                    return c.On<S>().SendAndWait<S::UpdatePrefixMask>(r);
                  });
}

Verb Move() {
  return Mutation(
      One("move", "--destination-folder-id VALUE"),
      "Move the specified routing instance into the folder",
      kit::PairRows("destination-folder", "Destination folder id.", "Destination folder name."),
      [](Call& c) -> Out {
        const std::string& id = c.flags.String("destination-folder-id");
        const std::string& name = c.flags.String("destination-folder-name");
        std::string folder = id;
        if (!id.empty() && !name.empty()) {
          return framework::Newf(
              "only one of --destination-folder-id or --destination-folder-name should be passed");
        }
        if (id.empty() && name.empty()) {
          return framework::Newf(
              "either --destination-folder-id or --destination-folder-name are required");
        }
        if (id.empty()) {
          if (c.run.CloudID().empty()) {
            return framework::Newf("can't resolve object by name without cloud id");
          }
          auto found = kit::ResolveNameInCloud<sdk::services::resourcemanager::FolderService>(
              c.run, name, c.run.CloudID());
          if (!found.ok()) return found.error();
          folder = *found;
        }
        v1::MoveRoutingInstanceRequest r;
        r.set_routing_instance_id(c.id());
        r.set_destination_folder_id(folder);
        return c.On<S>().SendAndWait<S::Move>(r);
      });
}

// get-by-vpc-network-id and get-by-cic-private-connection-id: one read by a related id; the
// positional arguments are not used.
template <class Row>
Verb GetBy(std::string verb, std::vector<std::string> aliases, std::string short_help,
           std::string flag, std::string help, std::string field) {
  return {.use = verb + " [Global Flags...]", .short_help = std::move(short_help),
          .positional = Positional::kAny,
          .flags = {{flag, FlagKind::kString, std::move(help)}},
          .run = [flag, field](Call& c) -> Out {
            typename Row::Request r;
            kit::SetRequestString(&r, field, c.flags.String(flag));
            auto got = c.On<S>().Send<Row>(r);
            if (!got.ok()) return got.error();
            return framework::Value(kit::MessageResult(*got));
          },
          .aliases = std::move(aliases)};
}

const output::TextEncoderRegistry& Tables() {
  static const auto* tables = [] {
    auto r = std::make_unique<output::TextEncoderRegistry>();
    kit::MustRegisterTable(*r, "tarvon.rozuz.operation.Operation", kit::OperationColumns());
    kit::MustRegisterTable(
        *r, kInstance,
        {kit::FieldColumn("ID", "id"), kit::FieldColumn("NAME", "name"),
         kit::EnumColumn("STATUS", "status"),
         kit::Column("PRIVATE CONNECTION ID", [](const google::protobuf::Message& row) {
           v1::RoutingInstance instance;
           instance.ParseFromString(row.SerializeAsString());
           std::string out;
           for (const auto& info : instance.cic_private_connection_info()) {
             if (!out.empty()) out += ", ";
             out += info.cic_private_connection_id();
           }
           return out;
         })});
    return r.release();
  }();
  return *tables;
}

framework::CommandList InjectGroup(framework::CommandList commands) {
  commands.push_back(RoutingInstanceGroup());
  return commands;
}

}  // namespace

framework::CommandPtr RoutingInstanceGroup() {
  const kit::ResourceSpec spec = Spec();
  std::vector<Verb> verbs = {
      kit::GetVerb<S>({.use = "get <ROUTING_INSTANCE-ID> [Global Flags...]",
                       .short_help = "Get information about a routingInstance.",
                       .positional = Positional::kAny, .aliases = {"describe", "show"}},
                      spec),
      GetBy<S::GetByVpcNetworkId>("get-by-vpc-network-id", {"get-by-vpc-id", "get-by-vpc"},
                                  "Get information about a routingInstance by a vpc network id.",
                                  "vpc-id", "VPC network id", "vpc_network_id"),
      GetBy<S::GetByCicPrivateConnectionId>(
          "get-by-cic-private-connection-id", {"get-by-prc-id", "get-by-prc"},
          "Get information about a routingInstance by a cic private connection id.",
          "cic-prc-id", "CIC private connection id", "cic_private_connection_id"),
      kit::ListVerb<S>({.use = "list [Flags...] [Global Flags...]",
                        .short_help = "List routingInstances in a folder.", .list = kOnePage}),
      Create(),
      Update(),
      kit::LabelsVerb<S>({.use = One("add-labels", "--labels KEY=VALUE[,KEY=VALUE...] [Flags...]"),
                          .short_help = "Assign labels to a routingInstance.",
                          .wait = {.expected_type = kInstance}},
                         spec, false),
      kit::LabelsVerb<S>({.use = One("remove-labels", "--labels KEY,[KEY...] [Flags...]"),
                          .short_help = "Remove labels from a routingInstance.",
                          .wait = {.expected_type = kInstance}},
                         spec, true),
      kit::DeleteVerb<S>({.use = std::string("delete ") + kArg + " [" + kArg +
                                 "...] [Global Flags...]",
                          .short_help = "Delete a routingInstance.",
                          .positional = Positional::kAny,
                          .wait = {.expected_type = "google.protobuf.Empty"}},
                         spec),
      Move(),
      Prefixes(true),
      Prefixes(false),
      UpdateNetworks(),
      MovePrefix(),
      UpdatePrefixMask(),
      PrivateConnection(true),
      PrivateConnection(false),
      kit::ListChildrenVerb<S>({.use = One("list-operations"),
                                .short_help = "List operations for a routingInstance.",
                                .list = kOnePage},
                               spec),
  };
  auto group = kit::Group("routing-instance", {"routing-instances", "ri", "ris"},
                          "[PREVIEW] Manage routingInstances.", verbs);
  return kit::WithOlderOutput(group, &Tables());
}

void Inject() {
  static std::once_flag once;
  std::call_once(once, [] { roots::TreeInjections("cloudrouter", "v0").Inject(InjectGroup); });
}

}  // namespace tq::commands::cloudrouter::v0
