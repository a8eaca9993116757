// Writes the row header of a family of services from the schema:
//   tq_services_rowgen <family> | clang-format --assume-filename=x.h \
//       > src/sdk/services/<family>/<family>.h
// The rows are checked in; services_clients_test checks them against the schema
// again, so a schema change shows up there first.
#include <google/protobuf/descriptor.h>

#include <cctype>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "schema/options.h"
#include "schema/pool.h"

namespace {

namespace pb = google::protobuf;

// How an operation finds its resource id.
enum class IdRule {
  kFirstField,  // the metadata's first field, except for the access-binding changes
  kWordField,   // "<service word in snake case>_id" where the metadata has it
};

struct ResolverSpec {
  std::string object_type;
  std::string scope_field;
  bool cloud = false;
};

struct ServiceSpec {
  std::string full_name;
  bool iterators = true;
  std::optional<ResolverSpec> resolver;
};

struct Family {
  std::string ns;
  std::string comment;
  IdRule id_rule;
  std::vector<ServiceSpec> services;
};

ResolverSpec Folder(std::string word) { return {std::move(word), "folder_id", false}; }

const std::map<std::string, Family>& Families() {
  static const auto* families = new std::map<std::string, Family>{
      {"compute",
       {"compute",
        "The compute services.",
        IdRule::kFirstField,
        {
            {"tarvon.rozuz.compute.v1.DiskService", true, Folder("Disk")},
            {"tarvon.rozuz.compute.v1.DiskPlacementGroupService", true,
             Folder("DiskPlacementGroup")},
            {"tarvon.rozuz.compute.v1.DiskTypeService", false, {}},
            {"tarvon.rozuz.compute.v1.FilesystemService", true, Folder("Filesystem")},
            {"tarvon.rozuz.compute.v1.GpuClusterService", true, Folder("GpuCluster")},
            {"tarvon.rozuz.compute.v1.HostGroupService", true, Folder("HostGroup")},
            {"tarvon.rozuz.compute.v1.HostTypeService", false, {}},
            {"tarvon.rozuz.compute.v1.ImageService", true, Folder("Image")},
            {"tarvon.rozuz.compute.v1.InstanceService", true, Folder("Instance")},
            {"tarvon.rozuz.compute.v1.MaintenanceService", true, {}},
            {"tarvon.rozuz.compute.v1.PlacementGroupService", true, Folder("PlacementGroup")},
            {"tarvon.rozuz.compute.v1.ReservedInstancePoolService", true,
             Folder("ReservedInstancePool")},
            {"tarvon.rozuz.compute.v1.SnapshotService", true, Folder("Snapshot")},
            {"tarvon.rozuz.compute.v1.SnapshotScheduleService", true, Folder("SnapshotSchedule")},
            {"tarvon.rozuz.compute.v1.ZoneService", false, {}},
            {"tarvon.rozuz.compute.v1.instancegroup.InstanceGroupService", true,
             Folder("InstanceGroup")},
        }}},
      {"iam",
       {"iam",
        "The IAM services, with the access keys and workload identity.",
        IdRule::kWordField,
        {
            {"tarvon.rozuz.iam.v1.AccessAnalyzerService", true, {}},
            {"tarvon.rozuz.iam.v1.AccessPolicyTemplateService", true, {}},
            {"tarvon.rozuz.iam.v1.ApiKeyService", true, {}},
            {"tarvon.rozuz.iam.v1.IamTokenService", true, {}},
            {"tarvon.rozuz.iam.v1.KeyService", true, {}},
            {"tarvon.rozuz.iam.v1.OAuthClientSecretService", true, {}},
            {"tarvon.rozuz.iam.v1.OAuthClientService", true, Folder("OAuthClient")},
            {"tarvon.rozuz.iam.v1.RefreshTokenService", true, {}},
            {"tarvon.rozuz.iam.v1.RoleService", true, {}},
            {"tarvon.rozuz.iam.v1.ServiceAccountService", true, Folder("ServiceAccount")},
            {"tarvon.rozuz.iam.v1.ServiceControlService", true, {}},
            {"tarvon.rozuz.iam.v1.SubjectDetailsService", true, {}},
            {"tarvon.rozuz.iam.v1.UserAccountService", true, {}},
            {"tarvon.rozuz.iam.v1.TarvonTessalyUserAccountService", true, {}},
            {"tarvon.rozuz.iam.v1.awscompatibility.AccessKeyService", true, {}},
            {"tarvon.rozuz.iam.v1.awscompatibility.TemporaryAccessKeyService", true, {}},
            {"tarvon.rozuz.iam.v1.workload.FederatedCredentialService", true, {}},
            {"tarvon.rozuz.iam.v1.workload.oidc.FederationService", true, Folder("Federation")},
        }}},
      {"resourcemanager",
       {"resourcemanager",
        "The resource manager: clouds and folders.",
        IdRule::kWordField,
        {
            {"tarvon.rozuz.resourcemanager.v1.RozuzService", true, {}},
            {"tarvon.rozuz.resourcemanager.v1.FolderService", true,
             ResolverSpec{"Folder", "rozuz_id", true}},
        }}},
      {"vpc",
       {"vpc",
        "The VPC services and private endpoints.",
        IdRule::kWordField,
        {
            {"tarvon.rozuz.vpc.v1.NetworkService", true, Folder("Network")},
            {"tarvon.rozuz.vpc.v1.SubnetService", true, Folder("Subnet")},
            {"tarvon.rozuz.vpc.v1.AddressService", true, {}},
            {"tarvon.rozuz.vpc.v1.SecurityGroupService", true, Folder("SecurityGroup")},
            {"tarvon.rozuz.vpc.v1.RouteTableService", true, {}},
            {"tarvon.rozuz.vpc.v1.GatewayService", true, {}},
            {"tarvon.rozuz.vpc.v1.privatelink.PrivateEndpointService", true, {}},
        }}},
      {"dns",
       {"dns",
        "The DNS services.",
        IdRule::kWordField,
        {
            {"tarvon.rozuz.dns.v1.DnsZoneService", true, Folder("DnsZone")},
            {"tarvon.rozuz.dns.v1.DnsFirewallService", true, Folder("DnsFirewall")},
            {"tarvon.rozuz.dns.v1.DnsInboundEndpointService", true, Folder("DnsInboundEndpoint")},
        }}},
      {"kms",
       {"kms",
        "The key-management services.",
        IdRule::kWordField,
        {
            {"tarvon.rozuz.kms.v1.SymmetricKeyService", true, Folder("SymmetricKey")},
        }}},
      {"organizationmanager",
       {"organizationmanager",
        "The organization manager: SSH certificates.",
        IdRule::kWordField,
        {
            {"tarvon.rozuz.organizationmanager.v1.SshCertificateService", true, {}},
        }}},
      {"cic",
       {"cic",
        "The interconnect services: partners, points of presence, connections and tickets.",
        IdRule::kWordField,
        {
            {"tarvon.rozuz.cic.v1.PartnerService", true, {}},
            {"tarvon.rozuz.cic.v1.PointOfPresenceService", true, {}},
            {"tarvon.rozuz.cic.v1.PrivateConnectionService", true, Folder("PrivateConnection")},
            {"tarvon.rozuz.cic.v1.PublicConnectionService", true, Folder("PublicConnection")},
            {"tarvon.rozuz.cic.v1.TrunkConnectionService", true, Folder("TrunkConnection")},
            {"tarvon.rozuz.cic.v1.TrunkConnectionTicketService", true, {}},
        }}},
      {"cloudrouter",
       {"cloudrouter",
        "The cloud router, first version: routing instances and zonal shifts.",
        IdRule::kWordField,
        {
            {"tarvon.rozuz.cloudrouter.v1.RoutingInstanceService", true, Folder("RoutingInstance")},
            {"tarvon.rozuz.cloudrouter.v1.ZonalShiftService", true, {}},
        }}},
      {"cloudrouter_v2",
       {"cloudrouter::v2",
        "The cloud router, second version: peerings and routing instances.",
        IdRule::kWordField,
        {
            {"tarvon.rozuz.cloudrouter.v2.PeeringService", true, Folder("Peering")},
            {"tarvon.rozuz.cloudrouter.v2.RoutingInstanceService", true, Folder("RoutingInstance")},
        }}},
      {"quotamanager",
       {"quotamanager",
        "The quota manager.",
        IdRule::kWordField,
        {
            {"tarvon.rozuz.quotamanager.v1.QuotaLimitService", false, {}},
            {"tarvon.rozuz.quotamanager.v1.QuotaRequestService", true, {}},
        }}},
  };
  return *families;
}

std::string CppType(const pb::Descriptor* d, std::set<std::string>* includes) {
  std::string file = d->file()->name();
  includes->insert(file.substr(0, file.size() - 6) + ".pb.h");
  const std::string& package = d->file()->package();
  std::string relative = d->full_name().substr(package.empty() ? 0 : package.size() + 1);
  std::string out;
  for (char c : package) out += c == '.' ? std::string("::") : std::string(1, c);
  out += "::";
  for (char c : relative) out += c == '.' ? '_' : c;
  return out;
}

std::string Snake(std::string_view word) {
  std::string out;
  for (char c : word) {
    if (std::isupper(static_cast<unsigned char>(c))) {
      if (!out.empty()) out += '_';
      out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    } else {
      out += c;
    }
  }
  return out;
}

std::string ResourceField(IdRule rule, const pb::ServiceDescriptor* service,
                          const pb::MethodDescriptor* method, const pb::Descriptor* metadata) {
  if (!metadata) return "";
  if (rule == IdRule::kFirstField) {
    if (method->name() == "SetAccessBindings" || method->name() == "UpdateAccessBindings") {
      return "";
    }
    return metadata->field_count() > 0 ? metadata->field(0)->name() : "";
  }
  std::string word = service->name().substr(0, service->name().size() - 7);  // "Service"
  std::string field = Snake(word) + "_id";
  return metadata->FindFieldByName(field) ? field : "";
}

// The item type of a list RPC with an iterator, and whether it pages.
const pb::Descriptor* ListItem(const pb::MethodDescriptor* method, bool* paged) {
  if (method->name().rfind("List", 0) != 0) return nullptr;
  const pb::Descriptor* response = method->output_type();
  if (response->field_count() == 0) return nullptr;
  const pb::FieldDescriptor* first = response->field(0);
  if (!first->is_repeated() || first->is_map() ||
      first->cpp_type() != pb::FieldDescriptor::CPPTYPE_MESSAGE) {
    return nullptr;
  }
  const pb::Descriptor* request = method->input_type();
  *paged = request->FindFieldByName("page_size") && request->FindFieldByName("page_token");
  return first->message_type();
}

int Generate(const Family& family) {
  std::set<std::string> includes;
  std::string body;
  for (const ServiceSpec& spec : family.services) {
    const pb::ServiceDescriptor* service = tq::schema::Pool()->FindServiceByName(spec.full_name);
    if (!service) {
      std::cerr << "no service " << spec.full_name << "\n";
      return 1;
    }
    body += "\nstruct " + service->name() + " {\n";
    body += "  static constexpr std::string_view kName = \"" + service->full_name() + "\";\n";
    std::vector<std::string> rows;
    for (int i = 0; i < service->method_count(); ++i) {
      const pb::MethodDescriptor* m = service->method(i);
      if (m->client_streaming() || m->server_streaming()) continue;
      std::string req = CppType(m->input_type(), &includes);
      std::string row;
      tq::schema::OperationTypes op;
      bool paged = false;
      if (tq::schema::GetOperationTypes(m, &op)) {
        const pb::Descriptor* meta =
            op.metadata ? op.metadata : tq::schema::FindMessage("google.protobuf.Empty");
        const pb::Descriptor* result =
            op.response ? op.response : tq::schema::FindMessage("google.protobuf.Empty");
        if (!op.metadata && !op.metadata_name.empty()) {
          std::cerr << m->full_name() << ": metadata " << op.metadata_name
                    << " not in the schema\n";
        }
        if (!op.response && !op.response_name.empty()) {
          std::cerr << m->full_name() << ": response " << op.response_name
                    << " not in the schema\n";
        }
        std::string field = ResourceField(family.id_rule, service, m, op.metadata);
        row = "Op<\"" + m->name() + "\", " + req + ", " + CppType(meta, &includes) + ", " +
              CppType(result, &includes) + (field.empty() ? "" : ", \"" + field + "\"") + ">";
      } else if (const pb::Descriptor* item = spec.iterators ? ListItem(m, &paged) : nullptr) {
        row = std::string(paged ? "Paged" : "SinglePage") + "<\"" + m->name() + "\", " + req +
              ", " + CppType(m->output_type(), &includes) + ", " + CppType(item, &includes) + ">";
      } else {
        row = "Unary<\"" + m->name() + "\", " + req + ", " + CppType(m->output_type(), &includes) +
              ">";
      }
      body += "  using " + m->name() + " = " + row + ";\n";
      rows.push_back(m->name());
    }
    body += "  using Rpcs = RpcList<";
    for (size_t i = 0; i < rows.size(); ++i) body += (i ? ", " : "") + rows[i];
    body += ">;\n";
    if (spec.resolver) {
      body += "  using ResolveBy = List;\n";
      body += "  static constexpr ResolverRow kResolver{\"" + spec.resolver->object_type +
              "\", \"" + spec.resolver->scope_field + "\", " +
              (spec.resolver->cloud ? "Scope::kCloud" : "Scope::kFolder") + "};\n";
    }
    body += "};\n";
    std::string word = service->name().substr(0, service->name().size() - 7);
    body += "using " + word + "Client = Client<" + service->name() + ">;\n";
    if (spec.resolver)
      body += "using " + word + "Resolver = NameResolver<" + service->name() + ">;\n";
  }
  std::cout << "// " << family.comment << " Rows written by tq_services_rowgen from the schema.\n"
            << "#pragma once\n\n#include <string_view>\n\n";
  for (const auto& include : includes) std::cout << "#include \"" << include << "\"\n";
  std::cout << "#include \"sdk/services/client.h\"\n#include \"sdk/services/resolver.h\"\n"
            << "#include \"sdk/services/rpc.h\"\n\n"
            << "namespace tq::sdk::services::" << family.ns << " {\n"
            << body;
  std::cout << "\nusing Services = std::tuple<";
  for (size_t i = 0; i < family.services.size(); ++i) {
    std::string name = family.services[i].full_name;
    std::cout << (i ? ", " : "") << name.substr(name.rfind('.') + 1);
  }
  std::cout << ">;\n\n}  // namespace tq::sdk::services::" << family.ns << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || !Families().count(argv[1])) {
    std::cerr << "usage: tq_services_rowgen "
                 "compute|iam|resourcemanager|vpc|dns|kms|organizationmanager|quotamanager|cic|"
                 "cloudrouter|cloudrouter_v2\n";
    return 2;
  }
  return Generate(Families().at(argv[1]));
}
