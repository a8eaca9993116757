#include "commands/cic/v0/commands.h"

#include <algorithm>
#include <cctype>
#include <mutex>

#include "commands/cic/cic.h"
#include "commands/cic/v0/tables.h"
#include "commands/kit/older_output.h"
#include "commands/kit/resource_verbs.h"
#include "commands/roots/service_roots.h"
#include "framework/clierrors.h"
#include "sdk/services/cic/cic.h"
#include "sdk/services/resourcemanager/resourcemanager.h"

namespace tq::commands::cic::v0 {

namespace v1 = tarvon::rozuz::cic::v1;
namespace errs = lib::errors;
using sdk::services::cic::PartnerService;
using sdk::services::cic::PointOfPresenceService;
using PCS = sdk::services::cic::PrivateConnectionService;
using PBS = sdk::services::cic::PublicConnectionService;
using TCS = sdk::services::cic::TrunkConnectionService;
using kit::Call;
using kit::FlagKind;
using kit::Positional;
using kit::Verb;
using Out = errs::Result<framework::Value>;

namespace {

const kit::ListPolicy kOnePage{.single_page = true, .limit_help = "Maximum number of results."};

// The family's reference rules: the id and the name lookups of a positional value run one after
// the other.
template <class S>
kit::ResourceSpec Spec(std::string kind, const std::string& label, std::string id_field) {
  kit::ArgPolicy policy;
  policy.concurrent = false;
  return {std::move(kind), label + " id.", label + " name.", id_field,
          kit::StandardLookup<S>(id_field), std::move(policy)};
}

kit::ResourceSpec PrivateSpec() {
  return Spec<PCS>("private-connection", "PrivateConnection", "private_connection_id");
}
kit::ResourceSpec PublicSpec() {
  return Spec<PBS>("public-connection", "PublicConnection", "public_connection_id");
}
kit::ResourceSpec TrunkSpec() {
  return Spec<TCS>("trunk-connection", "TrunkConnection", "trunk_connection_id");
}

kit::WaitPolicy Expect(const std::string& type) {
  return {.expected_type = "tarvon.rozuz.cic.v1." + type};
}

std::vector<kit::FlagRow> DestinationRows() {
  return kit::PairRows("destination-folder", "Destination folder id.", "Destination folder name.");
}

errs::Error OneDestination(const kit::Flags& f) {
  if (!f.String("destination-folder-id").empty() && !f.String("destination-folder-name").empty()) {
    return framework::Newf(
        "only one of --destination-folder-id or --destination-folder-name should be passed");
  }
  return {};
}

errs::Result<std::string> Destination(Call& c) {
  const std::string& id = c.flags.String("destination-folder-id");
  const std::string& name = c.flags.String("destination-folder-name");
  if (!id.empty()) return id;
  if (name.empty()) {
    return framework::Newf(
        "either --destination-folder-id or --destination-folder-name are required");
  }
  if (c.run.CloudID().empty()) {
    return framework::Newf("can't resolve object by name without cloud id");
  }
  return kit::ResolveNameInCloud<sdk::services::resourcemanager::FolderService>(c.run, name,
                                                                              c.run.CloudID());
}

// move: the resource, then the destination, then Move waited for with the resource's type.
template <class S>
Verb Move(std::string use, std::string short_help, kit::ResourceSpec spec,
          const std::string& type) {
  return {.use = std::move(use), .short_help = std::move(short_help), .ref = spec, .async = true,
          .flags = DestinationRows(), .check = OneDestination,
          .run = [id_field = spec.id_field](Call& c) -> Out {
            auto folder = Destination(c);
            if (!folder.ok()) return folder.error();
            typename S::Move::Request r;
            kit::SetRequestString(&r, id_field, c.id());
            r.set_destination_folder_id(*folder);
            return c.On<S>().template SendAndWait<typename S::Move>(r);
          },
          .wait = Expect(type)};
}

// batch-get: one call for every id; one connection alone, several as their list.
template <class S, class Request, class Item>
Verb BatchGet(std::string use, std::string short_help, kit::ResourceSpec spec,
              std::function<void(Request&, const std::vector<std::string>&)> fill,
              std::function<std::vector<Item>(const typename S::BatchGet::Response&)> items) {
  return {.use = std::move(use), .short_help = std::move(short_help),
          .positional = Positional::kAny, .ref = std::move(spec), .many = true,
          .run = [fill, items](Call& c) -> Out {
            Request r;
            fill(r, c.ids());
            auto got = c.On<S>().template Send<typename S::BatchGet>(r);
            if (!got.ok()) return got.error();
            std::vector<Item> list = items(*got);
            if (list.size() == 1) return framework::Value(kit::MessageResult(list.front()));
            return framework::Value(kit::MessageListResult(list));
          }};
}

template <class Routes>
void FillRoutes(Routes* routes, const std::vector<std::string>& prefixes) {
  for (const std::string& prefix : prefixes) routes->Add()->set_prefix(prefix);
}

// The update mask of a private connection: the given flags' paths, with the whole peering
// replaced by the peering parameters actually given.
errs::Result<google::protobuf::FieldMask> PrivateMask(const kit::Flags& f) {
  static const reqbuild::legacyflags::FlagToPath kPaths = {
      {"new-name", "name"},          {"description", "description"},
      {"labels", "labels"},          {"trunk-id", "trunk_connection_id"},
      {"vlan-id", "vlan_id"},        {"ipv4-static-routes", "ipv4_static_routes"},
      {"ipv4-peering", "ipv4_peering"}};
  static const std::map<std::string, std::string> kPeering = {
      {"rozuz-ip", "ipv4_peering.rozuz_ip"},
      {"peering-subnet", "ipv4_peering.peering_subnet"},
      {"peer-ip", "ipv4_peering.peer_ip"},
      {"peer-bgp-asn", "ipv4_peering.peer_bgp_asn"},
      {"peer-bgp-md5-key", "ipv4_peering.peer_bgp_md5_key"}};
  auto mask = f.Mask(kPaths, v1::UpdatePrivateConnectionRequest());
  const auto& peering = f.Map("ipv4-peering");
  if (!mask.ok() || peering.empty()) return mask;
  google::protobuf::FieldMask out;
  for (const std::string& path : mask->paths()) {
    if (path != "ipv4_peering") out.add_paths(path);
  }
  for (const auto& pair : peering) {
    std::string k = pair.first;
    std::transform(k.begin(), k.end(), k.begin(), [](unsigned char ch) { return std::tolower(ch); });
    if (auto it = kPeering.find(k); it != kPeering.end()) out.add_paths(it->second);
  }
  return out;
}

std::vector<kit::FlagRow> PrivateValueRows(bool create) {
  return {
      {"description", FlagKind::kString,
       create ? "Description of the privateConnection." : "New description for the privateConnection."},
      {"labels", FlagKind::kMap,
       create ? "A list of privateConnection labels as key-value pairs."
              : "New set of labels for the privateConnection as key-value pairs. Existing set of "
                "labels will be completely overwritten."},
      {"trunk-id", FlagKind::kString, "Id of a trunk connection of the privateConnection."},
      {"vlan-id", FlagKind::kInt64, "VLAN id that the privateConnection uses in multiplexing."},
      {"ipv4-peering", FlagKind::kMap,
       create ? "A list of IPv4 peering parameters of the privateConnection. \nSupported peering "
                "parameters: \tpeering-subnet: ip with format ipPrefix/length where address part "
                "of ipPrefix is 0.\tpeer-ip: ip with just an ipAddress format without mask.\t"
                "cloud-ip: Ip with just an ipAddress format without mask.\tpeer-bgp-asn: PeerAsn "
                "excluding rfc5398 (excluding 64496 - 64511 and 65536 - 65551).\t"
                "peer-bgp-md5-key: (optional) MD5 key of the peer."
              : "A list of IPv4 peering parameters of the privateConnection."},
      {"ipv4-static-routes", FlagKind::kStrings,
       "IPv4 static routes (in ipPrefix/length format) of the privateConnection."}};
}

const char kPc[] = "<PRIVATE-CONNECTION-NAME>|<PRIVATE-CONNECTION-ID>";
const char kTc[] = "<TRUNK-CONNECTION-NAME>|<TRUNK-CONNECTION-ID>";

std::string Many(const std::string& verb, const char* arg) {
  return verb + " " + arg + " [" + arg + "...]";
}
std::string One(const std::string& verb, const char* arg, const std::string& rest = "") {
  return verb + " " + arg + (rest.empty() ? "" : " " + rest);
}

Verb StaticRoutes(bool upsert) {
  const std::string verb = upsert ? "upsert-static-routes" : "remove-static-routes";
  return {.use = One(verb, kPc),
          .short_help = upsert ? "Upsert static routes to a privateConnection."
                               : "Remove static routes from a privateConnection.",
          .ref = PrivateSpec(), .async = true,
          .flags = {{"ipv4-static-routes", FlagKind::kStrings,
                     upsert ? "IPv4 static routes (in ipPrefix/length format) to upsert to the "
                              "privateConnection."
                            : "IPv4 static routes (in ipPrefix/length format) to remove from the "
                              "privateConnection."}},
          .run = [upsert](Call& c) -> Out {
            const auto& routes = c.flags.Strings("ipv4-static-routes");
            if (upsert) {
              v1::UpsertStaticRouteRequest r;
              r.set_private_connection_id(c.id());
              FillRoutes(r.mutable_ipv4_static_routes(), routes);
              return c.On<PCS>().SendAndWait<PCS::UpsertStaticRoute>(r);
            }
            v1::RemoveStaticRouteRequest r;
            r.set_private_connection_id(c.id());
            FillRoutes(r.mutable_ipv4_static_routes(), routes);
            return c.On<PCS>().SendAndWait<PCS::RemoveStaticRoute>(r);
          },
          .example = "tq cic private-connection " + verb + " <NAME> --ipv4-static-routes=" +
                     (upsert ? "10.0.0.0/8,10.0.1.0/8" : "10.0.0.0/8")};
}

Verb PrivateCreate() {
  std::vector<kit::FlagRow> rows = {{"name", FlagKind::kString, "Name of the privateConnection."}};
  for (auto& row : PrivateValueRows(true)) rows.push_back(std::move(row));
  return {.use = "create <PRIVATE-CONNECTION-NAME>", .short_help = "Create a privateConnection.",
          .async = true, .flags = std::move(rows),
          .run = [](Call& c) -> Out {
            auto peering = cic::PeeringOf(c.flags.Map("ipv4-peering"));
            if (!peering.ok()) return peering.error();
            if (auto sdk = c.run.SDK(); !sdk.ok()) return sdk.error();
            std::string name = c.flags.String("name");
            if (!c.args.empty()) {
              if (!name.empty()) {
                return framework::Newf("positional argument can not be used with flag '--name'");
              }
              name = c.args.front();
            }
            v1::CreatePrivateConnectionRequest r;
            r.set_folder_id(c.run.FolderID());
            r.set_name(name);
            r.set_description(c.flags.String("description"));
            r.mutable_labels()->insert(c.flags.Map("labels").begin(), c.flags.Map("labels").end());
            r.set_trunk_connection_id(c.flags.String("trunk-id"));
            r.mutable_vlan_id()->set_value(c.flags.Int("vlan-id"));
            *r.mutable_ipv4_peering() = *peering;
            FillRoutes(r.mutable_ipv4_static_routes(), c.flags.Strings("ipv4-static-routes"));
            return c.On<PCS>().SendAndWait<PCS::Create>(r);
          },
          .example = "tq cic private-connection create --trunk-id <TRUNK ID> --vlan-id <VLAN ID> "
                     "--ipv4-peering peering-subnet=192.168.10.0/30,peer-ip=192.168.10.1,"
                     "cloud-ip=192.168.10.2,peer-bgp-asn=65101",
          .wait = Expect("PrivateConnection")};
}

Verb PrivateUpdate() {
  std::vector<kit::FlagRow> rows = {
      {"new-name", FlagKind::kString, "New name for the privateConnection."}};
  for (auto& row : PrivateValueRows(false)) rows.push_back(std::move(row));
  return {.use = One("update", kPc),
          .short_help = "Modify configuration or attributes of a privateConnection.",
          .ref = PrivateSpec(), .late_ref = true, .async = true, .flags = std::move(rows),
          .run = [](Call& c) -> Out {
            auto peering = cic::PeeringOf(c.flags.Map("ipv4-peering"));
            if (!peering.ok()) return peering.error();
            auto mask = PrivateMask(c.flags);
            if (!mask.ok()) return mask.error();
            auto id = c.Resolve();
            if (!id.ok()) return id.error();
            v1::UpdatePrivateConnectionRequest r;
            r.set_private_connection_id(*id);
            *r.mutable_update_mask() = *mask;
            r.set_name(c.flags.String("new-name"));
            r.set_description(c.flags.String("description"));
            r.mutable_labels()->insert(c.flags.Map("labels").begin(), c.flags.Map("labels").end());
            r.set_trunk_connection_id(c.flags.String("trunk-id"));
            r.mutable_vlan_id()->set_value(c.flags.Int("vlan-id"));
            *r.mutable_ipv4_peering() = *peering;
            FillRoutes(r.mutable_ipv4_static_routes(), c.flags.Strings("ipv4-static-routes"));
            return c.On<PCS>().SendAndWait<PCS::Update>(r);
          },
          .wait = Expect("PrivateConnection")};
}

Verb TrunkUpdate() {
  return {.use = One("update", kTc),
          .short_help = "Modify configuration or attributes of a trunk connection.",
          .ref = TrunkSpec(), .late_ref = true, .async = true,
          .flags = {{"new-name", FlagKind::kString, "New name for the trunkConnection."},
                    {"description", FlagKind::kString, "New description for the trunkConnection."},
                    {"labels", FlagKind::kMap,
                     "New set of labels for the trunkConnection as key-value pairs. Existing set "
                     "of labels will be completely overwritten."},
                    {"deletion-protection", FlagKind::kBool,
                     "Flag protecting the trunkConnection from deletion."}},
          .run = [](Call& c) -> Out {
            auto mask = c.flags.Mask({{"new-name", "name"},
                                      {"description", "description"},
                                      {"labels", "labels"},
                                      {"deletion-protection", "deletion_protection"}},
                                     v1::UpdateTrunkConnectionRequest());
            if (!mask.ok()) return mask.error();
            auto id = c.Resolve();
            if (!id.ok()) return id.error();
            v1::UpdateTrunkConnectionRequest r;
            r.set_trunk_connection_id(*id);
            *r.mutable_update_mask() = *mask;
            r.set_name(c.flags.String("new-name"));
            r.set_description(c.flags.String("description"));
            r.mutable_labels()->insert(c.flags.Map("labels").begin(), c.flags.Map("labels").end());
            r.set_deletion_protection(c.flags.Bool("deletion-protection"));
            return c.On<TCS>().SendAndWait<TCS::Update>(r);
          },
          .wait = Expect("TrunkConnection")};
}

// get of partners and points of presence: the arguments are ids as they stand.
template <class S>
Verb IdGet(std::string use, std::string short_help, std::string id_field) {
  return {.use = std::move(use), .short_help = std::move(short_help),
          .positional = Positional::kAtLeastOne,
          .run = [id_field](Call& c) {
            using Get = typename S::Get;
            return kit::GetMany<typename Get::Response>(c.args, [&](const std::string& id) {
              typename Get::Request r;
              kit::SetRequestString(&r, id_field, id);
              return c.On<S>().template Send<Get>(r);
            });
          },
          .aliases = {"describe", "show"}};
}

template <class S>
Verb List(std::string short_help) {
  return kit::ListVerb<S>({.use = "list", .short_help = std::move(short_help), .list = kOnePage});
}

// Partners and points of presence belong to no folder.
template <class S>
Verb GlobalList(std::string short_help) {
  return {.use = "list", .short_help = std::move(short_help), .positional = Positional::kNone,
          .limit = true,
          .run = [](Call& c) { return c.On<S>().template List<typename S::List>({}); },
          .list = kOnePage};
}

template <class S, class Row = typename S::ListOperations>
Verb Children(std::string use, std::string short_help, kit::ResourceSpec spec) {
  return kit::ListChildrenVerb<S, Row>(
      {.use = std::move(use), .short_help = std::move(short_help), .list = kOnePage}, spec);
}

template <class S>
Verb Labels(std::string use, std::string short_help, kit::ResourceSpec spec, bool remove,
            const std::string& type) {
  return kit::LabelsVerb<S>(
      {.use = std::move(use), .short_help = std::move(short_help), .wait = Expect(type)}, spec,
      remove);
}

template <class S>
Verb Get(std::string use, std::string short_help, kit::ResourceSpec spec,
         std::vector<std::string> aliases = {"describe", "show"}) {
  return kit::GetVerb<S>({.use = std::move(use), .short_help = std::move(short_help),
                          .positional = Positional::kAny, .aliases = std::move(aliases)},
                         spec);
}

template <class S>
Verb Delete(std::string use, std::string short_help, kit::ResourceSpec spec) {
  return kit::DeleteVerb<S>(
      {.use = std::move(use), .short_help = std::move(short_help), .positional = Positional::kAny},
      spec);
}

framework::CommandPtr PartnerGroup() {
  return kit::Group(
      "partner", {"partners"}, "[PREVIEW] Manage partners.",
      {IdGet<PartnerService>("get <PARTNER-ID> [<PARTNER-ID>...]",
                             "Get information about a partner.", "partner_id"),
       GlobalList<PartnerService>("List partners in a folder.")});
}

framework::CommandPtr PointOfPresenceGroup() {
  return kit::Group(
      "point-of-presence", {"point-of-presences", "pop"}, "[PREVIEW] Manage point of presences.",
      {IdGet<PointOfPresenceService>("get <POINT-OF-PRESENCE-ID> [<POINT-OF-PRESENCE-ID>...]",
                                     "Get information about a point of presence.",
                                     "point_of_presence_id"),
       GlobalList<PointOfPresenceService>("List point of presences in a folder.")});
}

framework::CommandPtr TrunkGroup() {
  auto spec = TrunkSpec();
  return kit::Group(
      "trunk-connection", {"trunk-connections", "trunk", "tc"},
      "[PREVIEW] Manage trunk connections.",
      {Get<TCS>(Many("get", kTc), "Get information about a trunk connection.", spec),
       BatchGet<TCS, v1::BatchGetTrunkConnectionsRequest, v1::TrunkConnection>(
           Many("batch-get", kTc), "Get information about several trunk connections in one request.",
           spec,
           [](auto& r, const auto& ids) {
             for (const auto& id : ids) r.add_trunk_connection_ids(id);
           },
           [](const auto& resp) {
             return std::vector<v1::TrunkConnection>(resp.trunk_connections().begin(),
                                                     resp.trunk_connections().end());
           }),
       List<TCS>("List trunk connections in a folder."), TrunkUpdate(),
       Labels<TCS>(One("add-labels", kTc, "--labels KEY=VALUE[,KEY=VALUE...]"),
                   "Add labels to a trunk connection.", spec, false, "TrunkConnection"),
       Labels<TCS>(One("remove-labels", kTc, "--labels KEY,[KEY...]"),
                   "Remove labels from a trunk connection.", spec, true, "TrunkConnection"),
       Delete<TCS>(Many("delete", kTc), "Delete a trunk connection.", spec),
       Move<TCS>(One("move", kTc, "--destination-folder-id VALUE"),
                 "Move the specified trunk connection into the folder", spec, "TrunkConnection"),
       Children<TCS, TCS::ListPrivateConnections>(One("list-private-connections", kTc),
                                                  "List private connections for a trunk connection.",
                                                  spec),
       Children<TCS, TCS::ListPublicConnections>(One("list-public-connections", kTc),
                                                 "List public connections for a trunk connection.",
                                                 spec),
       Children<TCS>(One("list-operations", kTc), "List operations for a trunk connection.",
                     spec)});
}

framework::CommandPtr PrivateGroup() {
  auto spec = PrivateSpec();
  return kit::Group(
      "private-connection", {"private-connections", "prc"},
      "[PREVIEW] Manage privateConnections.",
      {Get<PCS>(Many("get", kPc), "Get information about a privateConnection.", spec),
       BatchGet<PCS, v1::BatchGetPrivateConnectionsRequest, v1::PrivateConnection>(
           Many("batch-get", kPc),
           "Get information about several privateConnections in one request.", spec,
           [](auto& r, const auto& ids) {
             for (const auto& id : ids) r.add_private_connection_ids(id);
           },
           [](const auto& resp) {
             return std::vector<v1::PrivateConnection>(resp.private_connections().begin(),
                                                       resp.private_connections().end());
           }),
       List<PCS>("List privateConnections in a folder."), PrivateCreate(), PrivateUpdate(),
       Labels<PCS>(One("add-labels", kPc, "--labels KEY=VALUE[,KEY=VALUE...]"),
                   "Assign labels to a privateConnection.", spec, false, "PrivateConnection"),
       Labels<PCS>(One("remove-labels", kPc, "--labels KEY,[KEY...]"),
                   "Remove labels from a privateConnection.", spec, true, "PrivateConnection"),
       StaticRoutes(true), StaticRoutes(false),
       Delete<PCS>(Many("delete", kPc), "Delete a privateConnection.", spec),
       Move<PCS>(One("move", kPc, "--destination-folder-id VALUE"),
                 "Move the specified private connection into the folder", spec,
                 "PrivateConnection"),
       Children<PCS>(One("list-operations", kPc), "List operations for a privateConnection.",
                     spec)});
}

framework::CommandPtr PublicGroup() {
  auto spec = PublicSpec();
  const char* arg = "<PUBLIC-CONNECTION>|<ADDRESS-ID>";
  return kit::Group(
      "public-connection", {"public-connections", "pbc"}, "[PREVIEW] Manage publicConnections.",
      {Get<PBS>(Many("get", arg), "Get information about an publicConnection.", spec,
                {"show", "describe"}),
       List<PBS>("List publicConnections in a folder."),
       Move<PBS>("move <PUBLIC-CONNECTION-NAME>|<PUBLIC-CONNECTION-ID> --destination-folder-id VALUE",
                 "Move the specified public connection into the folder", spec, "PublicConnection"),
       Children<PBS>(One("list-operations", arg), "List operations for a publicConnection.",
                     spec)});
}

framework::CommandList InjectGroups(framework::CommandList commands) {
  for (framework::CommandPtr& group : Groups()) commands.push_back(std::move(group));
  return commands;
}

}  // namespace

framework::CommandList Groups() {
  framework::CommandList groups = {PartnerGroup(), PointOfPresenceGroup(), TrunkGroup(),
                                   PrivateGroup(), PublicGroup()};
  for (const auto& group : groups) kit::WithOlderOutput(group, &Tables());
  return groups;
}

void Inject() {
  static std::once_flag once;
  std::call_once(once, [] { roots::TreeInjections("cic", "v0").Inject(InjectGroups); });
}

}  // namespace tq::commands::cic::v0
