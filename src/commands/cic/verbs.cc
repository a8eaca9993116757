// The hand-written interconnect verbs as rows: each a row of texts and flags plus one run.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <set>

#include "commands/cic/cic.h"
#include "commands/cic/results.h"
#include "framework/clierrors.h"
#include "sdk/services/cic/cic.h"

namespace tq::commands::cic {

namespace v1 = tarvon::rozuz::cic::v1;
namespace errs = lib::errors;
using PCS = sdk::services::cic::PrivateConnectionService;
using TCS = sdk::services::cic::TrunkConnectionService;
using kit::Call;
using kit::FlagKind;
using kit::Verb;
using Pairs = std::map<std::string, std::string>;
using Out = errs::Result<framework::Value>;

namespace {

constexpr char kNameHelp[] = "Resolve id by resource name within the current scope.";
constexpr char kPrivateArg[] = " <PRIVATE-CONNECTION-NAME>|<PRIVATE-CONNECTION-ID>";
constexpr char kTrunkArg[] = " <TRUNK-CONNECTION-NAME>|<TRUNK-CONNECTION-ID>";
constexpr char kMaskHelp[] =
    "Field paths for FieldMask: each segment may be proto snake_case or CLI kebab-case (e.g. "
    "name, labels, network-interface). Repeat the flag or use comma-separated values. When set "
    "and non-empty, takes precedence over update_mask in the request body/file and over mask "
    "inferred from -r. If omitted or empty, the mask is built from the fields you pass (changed "
    "flags, JSON/shorthand, and request file when update_mask is absent there).";

kit::ResourceSpec PrivateSpec() {
  return {"private connection",
          "PrivateConnection id.",
          kNameHelp,
          "private_connection_id",
          kit::StandardLookup<PCS>("private_connection_id"),
          kit::IdOrNamePolicy("private connection id is required")};
}

kit::ResourceSpec TrunkSpec() {
  return {"trunk connection",
          "TrunkConnection id.",
          kNameHelp,
          "trunk_connection_id",
          kit::StandardLookup<TCS>("trunk_connection_id"),
          kit::IdOrNamePolicy("trunk connection id is required")};
}

// The flag rows a private connection's create and update share, after the name.
std::vector<kit::FlagRow> PrivateRows(const std::string& labels_help, bool update) {
  return {{"description", FlagKind::kString,
           update ? "New description for the privateConnection."
                  : "Description of the privateConnection."},
          {"labels", FlagKind::kMap, labels_help},
          {"trunk-id", FlagKind::kString, "Id of a trunk connection of the privateConnection."},
          {"vlan-id", FlagKind::kInt64, "VLAN id that the privateConnection uses in multiplexing."},
          {"ipv4-peering", FlagKind::kMap,
           "A list of IPv4 peering parameters of the privateConnection."},
          {"ipv4-static-routes", FlagKind::kStrings,
           "IPv4 static routes (in ipPrefix/length format) of the privateConnection."}};
}

template <class Routes>
void AddRoutes(const std::vector<std::string>& prefixes, Routes* routes) {
  for (const std::string& prefix : prefixes) routes->Add()->set_prefix(prefix);
}

template <class Op>
Out Sent(Call& c, errs::Result<Op> op, const char* method, const Refetch& refetch = {}) {
  if (!op.ok()) return errs::Errorf("calling %s: %w", method, op.error());
  return Finish(c, std::move(op->Abstract()), kCicV1, refetch);
}

errs::Error CheckPeering(const kit::Flags& f) {
  auto peering = PeeringOf(f.Map("ipv4-peering"));
  return peering.ok() ? errs::Error() : peering.error();
}

template <class S>
Verb AddLabels(std::string use, std::string short_help, kit::ResourceSpec spec) {
  const std::string field = spec.id_field;
  return {.use = std::move(use),
          .short_help = std::move(short_help),
          .ref = std::move(spec),
          .async = true,
          .flags = {{"labels", FlagKind::kMap, "A list of label KEY=VALUE pairs to add."},
                    kit::AsyncRow()},
          .check =
              [](const kit::Flags& f) {
                return f.Map("labels").empty() ? framework::Newf("--labels flag is required")
                                               : errs::Error();
              },
          .run =
              [field](Call& c) {
                return ChangeLabels<S>(c, field, kCicV1, [&](Pairs& labels) {
                  for (const auto& [k, v] : c.flags.Map("labels")) labels[k] = v;
                });
              }};
}

template <class S>
Verb RemoveLabels(std::string use, std::string short_help, kit::ResourceSpec spec) {
  const std::string field = spec.id_field;
  return {.use = std::move(use),
          .short_help = std::move(short_help),
          .ref = std::move(spec),
          .async = true,
          .flags = {{"labels", FlagKind::kStrings, "Label keys to remove."}, kit::AsyncRow()},
          .check =
              [](const kit::Flags& f) {
                return f.Strings("labels").empty() ? framework::Newf("--labels flag is required")
                                                   : errs::Error();
              },
          .run =
              [field](Call& c) {
                return ChangeLabels<S>(c, field, kCicV1, [&](Pairs& labels) {
                  for (const std::string& key : c.flags.Strings("labels")) labels.erase(key);
                });
              }};
}

// upsert-static-routes and remove-static-routes: the operation answers with nothing, so the
// connection its metadata names is read afterwards (at once under --async).
template <class M>
Verb StaticRoutes(const std::string& verb, std::string short_help, std::string example,
                  std::string routes_help, const char* method) {
  return {.use = verb + kPrivateArg,
          .short_help = std::move(short_help),
          .ref = PrivateSpec(),
          .async = true,
          .flags = {{"ipv4-static-routes", FlagKind::kStrings, std::move(routes_help)},
                    kit::AsyncRow()},
          .run = [method](Call& c) -> Out {
            if (auto sdk = c.run.SDK(); !sdk.ok())
              return errs::Errorf("getting SDK: %w", sdk.error());
            typename M::Request request;
            request.set_private_connection_id(c.id());
            AddRoutes(c.flags.Strings("ipv4-static-routes"), request.mutable_ipv4_static_routes());
            auto op = c.On<PCS>().Send<M>(request);
            if (!op.ok()) return errs::Errorf("calling %s: %w", method, op.error());
            const std::string id = op->Metadata().private_connection_id();
            return Finish(c, std::move(op->Abstract()), kCicV1,
                          [&]() -> errs::Result<output::MessagePtr> {
                            if (id.empty()) return output::MessagePtr();
                            v1::GetPrivateConnectionRequest get;
                            get.set_private_connection_id(id);
                            auto connection = c.On<PCS>().Send<PCS::Get>(get);
                            if (!connection.ok())
                              return errs::Errorf("calling Get: %w", connection.error());
                            return Dynamic(*connection);
                          });
          },
          .example = std::move(example),
          .default_format = "text"};
}

}  // namespace

errs::Result<v1::PeeringRequest> PeeringOf(const Pairs& pairs) {
  v1::PeeringRequest peering;
  for (const auto& [key, value] : pairs) {
    std::string k = key;
    for (char& ch : k) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (k == "peering-subnet") {
      peering.set_peering_subnet(value);
    } else if (k == "peer-ip") {
      peering.set_peer_ip(value);
    } else if (k == "rozuz-ip") {
      peering.set_rozuz_ip(value);
    } else if (k == "peer-bgp-md5-key") {
      peering.set_peer_bgp_md5_key(value);
    } else if (k == "peer-bgp-asn") {
      // A signed decimal: an optional sign, then digits only.
      std::string_view digits = value;
      const bool plus = !digits.empty() && digits.front() == '+';
      if (plus) digits.remove_prefix(1);
      int64_t asn = 0;
      auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), asn);
      if (digits.empty() || (plus && digits.front() == '-') || ec != std::errc() ||
          end != digits.data() + digits.size()) {
        return framework::Newf(
            "flag --ipv4-peering - field peer-bgp-asn must be a valid ASN number");
      }
      peering.set_peer_bgp_asn(asn);
    } else {
      return framework::Newf("flag --ipv4-peering - field %s is not supported", key);
    }
  }
  return peering;
}

Verb PrivateConnectionCreate() {
  std::vector<kit::FlagRow> rows = {{"name", FlagKind::kString, "Name of the privateConnection."}};
  for (kit::FlagRow& row :
       PrivateRows("A list of privateConnection labels as key-value pairs.", false)) {
    rows.push_back(std::move(row));
  }
  rows.push_back(kit::AsyncRow());
  return {.use = "create <PRIVATE-CONNECTION-NAME>",
          .short_help = "Create a privateConnection.",
          .async = true,
          .flags = std::move(rows),
          .run = [](Call& c) -> Out {
            if (v1::CreatePrivateConnectionRequest request; c.FromFile(&request)) {
              if (!c.args.empty() && !request.name().empty()) {
                return framework::Newf("argument and name in request file are mutually exclusive");
              }
              if (!c.args.empty()) request.set_name(c.args.front());
              if (request.name().empty()) return framework::Newf("name is required");
              if (request.folder_id().empty()) request.set_folder_id(c.run.FolderID());
              if (auto sdk = c.run.SDK(); !sdk.ok())
                return errs::Errorf("getting SDK: %w", sdk.error());
              return Sent(c, c.On<PCS>().Send<PCS::Create>(request), "Create");
            }
            const std::string& flag_name = c.flags.String("name");
            if (!c.args.empty() && !flag_name.empty()) {
              return framework::Newf("argument and flag name are mutually exclusive");
            }
            const std::string name = c.args.empty() ? flag_name : c.args.front();
            if (name.empty()) return framework::Newf("name is required");
            auto peering = PeeringOf(c.flags.Map("ipv4-peering"));
            if (!peering.ok()) return peering.error();
            v1::CreatePrivateConnectionRequest request;
            request.set_folder_id(c.run.FolderID());
            request.set_name(name);
            request.set_description(c.flags.String("description"));
            request.mutable_labels()->insert(c.flags.Map("labels").begin(),
                                             c.flags.Map("labels").end());
            request.set_trunk_connection_id(c.flags.String("trunk-id"));
            request.mutable_vlan_id()->set_value(c.flags.Int("vlan-id"));
            *request.mutable_ipv4_peering() = std::move(*peering);
            AddRoutes(c.flags.Strings("ipv4-static-routes"), request.mutable_ipv4_static_routes());
            if (auto sdk = c.run.SDK(); !sdk.ok())
              return errs::Errorf("getting SDK: %w", sdk.error());
            return Sent(c, c.On<PCS>().Send<PCS::Create>(request), "Create");
          },
          .example =
              "tq cic private-connection create --trunk-id <TRUNK ID> --vlan-id <VLAN ID> "
              "--ipv4-peering peering-subnet=192.168.10.0/30,peer-ip=192.168.10.1,cloud-ip="
              "192.168.10.2,peer-bgp-asn=65101",
          .default_format = "text",
          .request_type = "tarvon.rozuz.cic.v1.CreatePrivateConnectionRequest"};
}

Verb PrivateConnectionUpdate() {
  std::vector<kit::FlagRow> rows = {
      {"new-name", FlagKind::kString, "New name for the privateConnection."}};
  for (kit::FlagRow& row :
       PrivateRows("New set of labels for the privateConnection as key-value pairs.", true)) {
    rows.push_back(std::move(row));
  }
  rows.push_back(kit::AsyncRow());
  return {.use = std::string("update") + kPrivateArg,
          .short_help = "Modify configuration or attributes of a privateConnection.",
          .ref = PrivateSpec(),
          .async = true,
          .flags = std::move(rows),
          .lead_flags = {{"update-mask", FlagKind::kStrings, kMaskHelp}},
          .check = CheckPeering,
          .run = [](Call& c) -> Out {
            v1::UpdatePrivateConnectionRequest request;
            if (c.FromFile(&request)) {
              auto id = c.FileId(request.private_connection_id());
              if (!id.ok()) return id.error();
              request.set_private_connection_id(*id);
              request.clear_update_mask();
              for (std::string& path : c.FileUpdateMask())
                request.mutable_update_mask()->add_paths(std::move(path));
              if (auto sdk = c.run.SDK(); !sdk.ok())
                return errs::Errorf("getting SDK: %w", sdk.error());
              return Sent(c, c.On<PCS>().Send<PCS::Update>(request), "Update");
            }
            auto mask = c.flags.Mask({{"new-name", "name"},
                                      {"description", "description"},
                                      {"labels", "labels"},
                                      {"trunk-id", "trunk_connection_id"},
                                      {"vlan-id", "vlan_id"},
                                      {"ipv4-static-routes", "ipv4_static_routes"},
                                      {"ipv4-peering", "ipv4_peering"}},
                                     request);
            if (!mask.ok()) return mask.error();
            const Pairs& peering = c.flags.Map("ipv4-peering");
            std::set<std::string> paths(mask->paths().begin(), mask->paths().end());
            if (!peering.empty()) {
              // Only the peering parameters given change, not the whole peering.
              paths.erase("ipv4_peering");
              for (const auto& [key, value] : peering) {
                std::string k = key;
                for (char& ch : k)
                  ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
                std::replace(k.begin(), k.end(), '-', '_');
                paths.insert("ipv4_peering." + k);
              }
              *request.mutable_ipv4_peering() = *PeeringOf(peering);
            }
            request.set_private_connection_id(c.id());
            for (const std::string& path : paths) request.mutable_update_mask()->add_paths(path);
            request.set_name(c.flags.String("new-name"));
            request.set_description(c.flags.String("description"));
            request.mutable_labels()->insert(c.flags.Map("labels").begin(),
                                             c.flags.Map("labels").end());
            request.set_trunk_connection_id(c.flags.String("trunk-id"));
            if (c.flags.Changed("vlan-id"))
              request.mutable_vlan_id()->set_value(c.flags.Int("vlan-id"));
            AddRoutes(c.flags.Strings("ipv4-static-routes"), request.mutable_ipv4_static_routes());
            if (auto sdk = c.run.SDK(); !sdk.ok())
              return errs::Errorf("getting SDK: %w", sdk.error());
            return Sent(c, c.On<PCS>().Send<PCS::Update>(request), "Update");
          },
          .default_format = "text",
          .request_type = "tarvon.rozuz.cic.v1.UpdatePrivateConnectionRequest"};
}

Verb TrunkConnectionUpdate() {
  return {.use = std::string("update") + kTrunkArg,
          .short_help = "Modify configuration or attributes of a trunk connection.",
          .ref = TrunkSpec(),
          .async = true,
          .flags = {{"new-name", FlagKind::kString, "New name for the trunkConnection."},
                    {"description", FlagKind::kString, "New description for the trunkConnection."},
                    {"labels", FlagKind::kMap,
                     "New set of labels for the trunkConnection as key-value pairs."},
                    {"deletion-protection", FlagKind::kBool,
                     "Flag protecting the trunkConnection from deletion."},
                    kit::AsyncRow()},
          .lead_flags = {{"update-mask", FlagKind::kStrings, kMaskHelp}},
          .run = [](Call& c) -> Out {
            v1::UpdateTrunkConnectionRequest request;
            if (c.FromFile(&request)) {
              auto id = c.FileId(request.trunk_connection_id());
              if (!id.ok()) return id.error();
              request.set_trunk_connection_id(*id);
              request.clear_update_mask();
              for (std::string& path : c.FileUpdateMask())
                request.mutable_update_mask()->add_paths(std::move(path));
              if (auto sdk = c.run.SDK(); !sdk.ok())
                return errs::Errorf("getting SDK: %w", sdk.error());
              return Sent(c, c.On<TCS>().Send<TCS::Update>(request), "Update");
            }
            auto mask = c.flags.Mask({{"new-name", "name"},
                                      {"description", "description"},
                                      {"labels", "labels"},
                                      {"deletion-protection", "deletion_protection"}},
                                     request);
            if (!mask.ok()) return mask.error();
            request.set_trunk_connection_id(c.id());
            *request.mutable_update_mask() = std::move(*mask);
            request.set_name(c.flags.String("new-name"));
            request.set_description(c.flags.String("description"));
            request.mutable_labels()->insert(c.flags.Map("labels").begin(),
                                             c.flags.Map("labels").end());
            request.set_deletion_protection(c.flags.Bool("deletion-protection"));
            if (auto sdk = c.run.SDK(); !sdk.ok())
              return errs::Errorf("getting SDK: %w", sdk.error());
            return Sent(c, c.On<TCS>().Send<TCS::Update>(request), "Update");
          },
          .default_format = "text",
          .request_type = "tarvon.rozuz.cic.v1.UpdateTrunkConnectionRequest"};
}

Verb UpsertStaticRoutes() {
  return StaticRoutes<PCS::UpsertStaticRoute>(
      "upsert-static-routes", "Upsert static routes to a privateConnection.",
      "tq cic private-connection upsert-static-routes <NAME> "
      "--ipv4-static-routes=10.0.0.0/8,10.0.1.0/8",
      "IPv4 static routes (in ipPrefix/length format) to upsert to the privateConnection.",
      "UpsertStaticRoute");
}

Verb RemoveStaticRoutes() {
  return StaticRoutes<PCS::RemoveStaticRoute>(
      "remove-static-routes", "Remove static routes from a privateConnection.",
      "tq cic private-connection remove-static-routes <NAME> --ipv4-static-routes=10.0.0.0/8",
      "IPv4 static routes (in ipPrefix/length format) to remove from the privateConnection.",
      "RemoveStaticRoute");
}

Verb PrivateConnectionAddLabels() {
  return AddLabels<PCS>(std::string("add-labels") + kPrivateArg,
                        "Assign labels to a privateConnection.", PrivateSpec());
}
Verb PrivateConnectionRemoveLabels() {
  return RemoveLabels<PCS>(std::string("remove-labels") + kPrivateArg,
                           "Remove labels from a privateConnection.", PrivateSpec());
}
Verb TrunkConnectionAddLabels() {
  return AddLabels<TCS>(std::string("add-labels") + kTrunkArg, "Add labels to a trunk connection.",
                        TrunkSpec());
}
Verb TrunkConnectionRemoveLabels() {
  return RemoveLabels<TCS>(std::string("remove-labels") + kTrunkArg,
                           "Remove labels from a trunk connection.", TrunkSpec());
}

}  // namespace tq::commands::cic
