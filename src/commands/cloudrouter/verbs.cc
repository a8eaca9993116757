// The hand-written routing-instance verbs as rows: each a row of texts and flags plus one run.
#include <algorithm>
#include <set>

#include "commands/cic/results.h"
#include "commands/cloudrouter/cloudrouter.h"
#include "framework/clierrors.h"
#include "sdk/services/cloudrouter/cloudrouter.h"

namespace tq::commands::cloudrouter {

namespace v1 = tarvon::rozuz::cloudrouter::v1;
namespace errs = lib::errors;
using S = sdk::services::cloudrouter::RoutingInstanceService;
using cic::ChangeLabels;
using cic::Finish;
using kit::Call;
using kit::FlagKind;
using kit::Verb;
using Out = errs::Result<framework::Value>;

namespace {

const cic::SetName kSet{"cloudrouter", "v1"};
constexpr char kArg[] = " <ROUTING-INSTANCE-NAME>|<ROUTING-INSTANCE-ID>";
constexpr char kAsyncNote[] =
    "\nMethod starts an asynchronous operation that can be cancelled while it is in progress.";
constexpr char kNameHelp[] =
    "Name of the RoutingInstance.\nThe name must be unique within the folder.\nValue must match "
    "the regular expression ''\\|[a-zA-Z]([-_a-zA-Z0-9]{0,61}[a-zA-Z0-9])?''.";
constexpr char kDescriptionHelp[] =
    "Optional description of the RoutingInstance. 0-256 characters long.";
constexpr char kLabelsHelp[] =
    "Resource labels, 'key:value' pairs.\nNo more than 64 per resource.\nThe maximum string "
    "length in characters for each value is 63.\nEach value must match the regular expression "
    "'[-_0-9a-z]*'.\nThe string length in characters for each key must be 1-63.\nEach key must "
    "match the regular expression '[a-z][-_0-9a-z]*'.";
constexpr char kNetHelp[] = "Format: id=<VPC-NETWORK-ID>,zone=<ZONE>,ipv4-prefixes=[<CIDR>,...]";
constexpr char kMaskHelp[] =
    "Field paths for FieldMask: each segment may be proto snake_case or CLI kebab-case (e.g. "
    "name, labels, network-interface). Repeat the flag or use comma-separated values. When set "
    "and non-empty, takes precedence over update_mask in the request body/file and over mask "
    "inferred from -r. If omitted or empty, the mask is built from the fields you pass (changed "
    "flags, JSON/shorthand, and request file when update_mask is absent there).";

kit::ResourceSpec Spec() {
  kit::ArgPolicy policy = kit::IdOrNamePolicy("routing instance id is required");
  // Only --name is resolved; an id goes to the call as given.
  policy.check_id = false;
  return {"routing instance",
          "ID of the RoutingInstance resource.",
          "Resolve id by resource name within the current scope.",
          "routing_instance_id",
          kit::StandardLookup<S>("routing_instance_id"),
          std::move(policy)};
}

std::string Long(const std::string& text) { return text + kAsyncNote; }

errs::Error SdkError(Call& c) {
  auto sdk = c.run.SDK();
  return sdk.ok() ? errs::Error() : errs::Errorf("getting SDK: %w", sdk.error());
}

template <class Op>
Out Sent(Call& c, errs::Result<Op> op, const char* method) {
  if (!op.ok()) return errs::Errorf("calling %s: %w", method, op.error());
  return Finish(c, std::move(op->Abstract()), kSet);
}

// upsert-prefixes and remove-prefixes: the prefixes of one network in its zones.
template <class M>
Verb Prefixes(const std::string& verb, std::string short_help, const std::string& long_help,
              std::string example, const char* method) {
  auto single = [](const kit::Flags& f) {
    return SingleNetwork(f.Strings("vpc-net"), "flag --vpc-net is missing",
                         "flag --vpc-net - only single VPC network should be updated");
  };
  return {.use = verb + kArg,
          .short_help = std::move(short_help),
          .ref = Spec(),
          .async = true,
          .flags = {{"vpc-net", FlagKind::kStringArray,
                     std::string("VPC network information.\n") + kNetHelp}},
          .check =
              [single](const kit::Flags& f) {
                auto network = single(f);
                return network.ok() ? errs::Error() : network.error();
              },
          .run = [single, method](Call& c) -> Out {
            auto network = single(c.flags);
            if (!network.ok()) return network.error();
            if (errs::Error err = SdkError(c)) return err;
            v1::VpcInfo flat = Flat(*network);
            typename M::Request request;
            request.set_routing_instance_id(c.id());
            request.set_vpc_network_id(flat.vpc_network_id());
            *request.mutable_vpc_az_info_prefixes() = flat.vpc_az_info_prefixes();
            return Sent(c, c.On<S>().template Send<M>(request), method);
          },
          .long_help = Long(long_help),
          .example = std::move(example),
          .default_format = "text"};
}

}  // namespace

Verb Create() {
  return {
      .use = "create <ROUTING-INSTANCE-NAME>",
      .short_help = "Create a routingInstance.",
      .async = true,
      .flags = {{"name", FlagKind::kString, kNameHelp},
                {"description", FlagKind::kString, kDescriptionHelp},
                {"labels", FlagKind::kMap, kLabelsHelp},
                {"folder-id", FlagKind::kString,
                 "ID of the folder to create the RoutingInstance in."},
                {"cic-prc", FlagKind::kStrings,
                 "CIC private connection ids of the routing-instance."},
                {"vpc-net", FlagKind::kStringArray,
                 std::string("VPC network information.\n") + kNetHelp},
                kit::AsyncRow()},
      .run = [](Call& c) -> Out {
        if (v1::CreateRoutingInstanceRequest request; c.FromFile(&request)) {
          if (!c.args.empty() && !request.name().empty()) {
            return framework::Newf("argument and name in request file are mutually exclusive");
          }
          if (!c.args.empty()) request.set_name(c.args.front());
          if (request.name().empty()) return framework::Newf("name is required");
          if (request.folder_id().empty()) request.set_folder_id(c.run.FolderID());
          if (errs::Error err = SdkError(c)) return err;
          return Sent(c, c.On<S>().Send<S::Create>(request), "Create");
        }
        auto networks = ConvertNetworks(c.flags.Strings("vpc-net"));
        if (!networks.ok()) return networks.error();
        const std::string& flag_name = c.flags.String("name");
        if (!c.args.empty() && !flag_name.empty()) {
          return framework::Newf("argument and flag name are mutually exclusive");
        }
        const std::string name = c.args.empty() ? flag_name : c.args.front();
        if (name.empty()) return framework::Newf("name is required");
        v1::CreateRoutingInstanceRequest request;
        const std::string& folder = c.flags.String("folder-id");
        request.set_folder_id(folder.empty() ? c.run.FolderID() : folder);
        request.set_name(name);
        request.set_description(c.flags.String("description"));
        request.mutable_labels()->insert(c.flags.Map("labels").begin(),
                                         c.flags.Map("labels").end());
        for (const std::string& id : c.flags.Strings("cic-prc")) {
          request.add_cic_private_connection_info()->set_cic_private_connection_id(id);
        }
        for (Network& network : *networks) *request.add_vpc_info() = std::move(network);
        if (errs::Error err = SdkError(c)) return err;
        return Sent(c, c.On<S>().Send<S::Create>(request), "Create");
      },
      .long_help = Long("Creates a RoutingInstance resource in the specified folder using the data "
                        "specified in the request."),
      .default_format = "text",
      .request_type = "tarvon.rozuz.cloudrouter.v1.CreateRoutingInstanceRequest"};
}

Verb Update() {
  return {.use = std::string("update") + kArg,
          .short_help = "Modify configuration or attributes of a routingInstance.",
          .ref = Spec(),
          .async = true,
          .flags = {{"new-name", FlagKind::kString, kNameHelp},
                    {"description", FlagKind::kString, kDescriptionHelp},
                    {"labels", FlagKind::kMap,
                     std::string(kLabelsHelp) +
                         "\nExisting set of labels will be completely overwritten."}},
          .lead_flags = {{"update-mask", FlagKind::kStrings, kMaskHelp}},
          .run = [](Call& c) -> Out {
            v1::UpdateRoutingInstanceRequest request;
            if (c.FromFile(&request)) {
              auto id = c.FileId(request.routing_instance_id());
              if (!id.ok()) return id.error();
              request.set_routing_instance_id(*id);
              std::vector<std::string> paths = c.FileUpdateMask();
              if (paths.empty()) {
                // Without a mask the file's own fields are the ones to change.
                std::set<std::string> keys;
                for (std::string key : c.file()->meta.top_level_keys) {
                  std::replace(key.begin(), key.end(), '-', '_');
                  if (key != "routing_instance_id") keys.insert(std::move(key));
                }
                paths.assign(keys.begin(), keys.end());
              }
              request.clear_update_mask();
              for (std::string& path : paths) request.mutable_update_mask()->add_paths(path);
              return Sent(c, c.On<S>().Send<S::Update>(request), "Update");
            }
            auto mask = c.flags.Mask(
                {{"new-name", "name"}, {"description", "description"}, {"labels", "labels"}},
                request);
            if (!mask.ok()) return mask.error();
            request.set_routing_instance_id(c.id());
            *request.mutable_update_mask() = std::move(*mask);
            request.set_name(c.flags.String("new-name"));
            request.set_description(c.flags.String("description"));
            request.mutable_labels()->insert(c.flags.Map("labels").begin(),
                                             c.flags.Map("labels").end());
            return Sent(c, c.On<S>().Send<S::Update>(request), "Update");
          },
          .long_help =
              Long("Updates a RoutingInstance resource using the data specified in the request."),
          .default_format = "text",
          .request_type = "tarvon.rozuz.cloudrouter.v1.UpdateRoutingInstanceRequest"};
}

Verb AddLabels() {
  return {.use = std::string("add-labels") + kArg,
          .short_help = "Assign labels to a routingInstance.",
          .ref = Spec(),
          .async = true,
          .flags = {{"labels", FlagKind::kMap, "A list of label KEY=VALUE pairs to add."}},
          .check =
              [](const kit::Flags& f) {
                return f.Map("labels").empty() ? framework::Newf("--labels flag is required")
                                               : errs::Error();
              },
          .run =
              [](Call& c) {
                return ChangeLabels<S>(c, "routing_instance_id", kSet, [&](auto& labels) {
                  for (const auto& [k, v] : c.flags.Map("labels")) labels[k] = v;
                });
              },
          .long_help = Long("Assign labels to a RoutingInstance resource.")};
}

Verb RemoveLabels() {
  return {.use = std::string("remove-labels") + kArg,
          .short_help = "Remove labels from a routingInstance.",
          .ref = Spec(),
          .async = true,
          .flags = {{"labels", FlagKind::kStrings, "Label keys to remove."}},
          .check =
              [](const kit::Flags& f) {
                return f.Strings("labels").empty() ? framework::Newf("--labels flag is required")
                                                   : errs::Error();
              },
          .run =
              [](Call& c) {
                return ChangeLabels<S>(c, "routing_instance_id", kSet, [&](auto& labels) {
                  for (const std::string& key : c.flags.Strings("labels")) labels.erase(key);
                });
              },
          .long_help = Long("Remove labels from a RoutingInstance resource.")};
}

Verb UpsertPrefixes() {
  return Prefixes<S::UpsertPrefixes>(
      "upsert-prefixes", "Upsert announced VPC network prefixes to the routingInstance.",
      "Upserts specified prefixes to a RoutingInstance resource.",
      "tq cloudrouter routing-instance upsert-prefixes --id bhtd81dbh19kjg44d960 --vpc-net "
      "id=enp0qpdijf4h2pd5jukf,zone=de-deveriv1-a,ipv4-prefixes=[10.129.7.0/24,10.129.8.0/24]",
      "UpsertPrefixes");
}

Verb RemovePrefixes() {
  return Prefixes<S::RemovePrefixes>(
      "remove-prefixes", "Remove announced VPC network prefixes from the routingInstance.",
      "Removes specified prefixes from a RoutingInstance resource.",
      "tq cloudrouter routing-instance remove-prefixes --id bhtd81dbh19kjg44d960 --vpc-net "
      "id=enp0qpdijf4h2pd5jukf,zone=de-deveriv1-a,ipv4-prefixes=[10.129.7.0/24,10.129.8.0/24,"
      "10.129.9.0/24]",
      "RemovePrefixes");
}

Verb UpdateNetworks() {
  struct Converted {
    std::vector<Network> added, updated;
  };
  auto convert = [](const kit::Flags& f) -> errs::Result<Converted> {
    const auto& add = f.Strings("add-vpc-net");
    const auto& update = f.Strings("update-vpc-net");
    if (add.empty() && update.empty() && f.Strings("delete-vpc-net-id").empty()) {
      return framework::Newf(
          "At least one of --add-vpc-net, --update-vpc-net, or --delete-vpc-net-id flags must be "
          "specified");
    }
    Converted out;
    auto added = ConvertNetworks(add);
    if (!added.ok()) return added.error();
    auto updated = ConvertNetworks(update);
    if (!updated.ok()) return updated.error();
    out.added = std::move(*added);
    out.updated = std::move(*updated);
    return out;
  };
  return {.use = std::string("update-networks") + kArg,
          .short_help = "Update announced VPC network prefixes in the routingInstance.",
          .ref = Spec(),
          .async = true,
          .flags = {{"add-vpc-net", FlagKind::kStringArray,
                     std::string("Lists information about the VPC networks that are added to the "
                                 "routing instance.\n") +
                         kNetHelp},
                    {"update-vpc-net", FlagKind::kStringArray,
                     std::string("List of VPC network information that is updated in the routing "
                                 "instance.\n") +
                         kNetHelp},
                    {"delete-vpc-net-id", FlagKind::kStrings,
                     "List of VPC ids to remove from the routing instance."},
                    {"strict-remove", FlagKind::kBool,
                     "Specifies whether to check for vpc in routing instance."}},
          .check =
              [convert](const kit::Flags& f) {
                auto ok = convert(f);
                return ok.ok() ? errs::Error() : ok.error();
              },
          .run = [convert](Call& c) -> Out {
            auto networks = convert(c.flags);
            if (!networks.ok()) return networks.error();
            if (errs::Error err = SdkError(c)) return err;
            v1::UpdateNetworksRequest request;
            request.set_routing_instance_id(c.id());
            for (const Network& n : networks->added) *request.add_added_vpc_networks() = Flat(n);
            for (const Network& n : networks->updated)
              *request.add_updated_vpc_networks() = Flat(n);
            for (const std::string& id : c.flags.Strings("delete-vpc-net-id")) {
              request.add_deleted_vpc_network_ids(id);
            }
            request.set_strict_remove(c.flags.Bool("strict-remove"));
            return Sent(c, c.On<S>().Send<S::UpdateNetworks>(request), "UpdateNetworks");
          },
          .long_help = Long("Updates multiple vpc using the data specified in the request."),
          .default_format = "text"};
}

}  // namespace tq::commands::cloudrouter
