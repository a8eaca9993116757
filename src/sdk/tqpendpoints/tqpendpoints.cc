#include "sdk/tqpendpoints/tqpendpoints.h"

#include <algorithm>
#include <array>

#include "lib/errors/panic.h"
#include "lib/yaml/document.h"
#include "sdk/tqpendpoints/embedded_files.h"

namespace tq::sdk::tqpendpoints {

namespace errs = lib::errors;

namespace {

constexpr char kLabsDomain[] = "rozuz-lab.example";

constexpr std::array kStableKeys = {"Prod", "PreProd", "Kesh", "Kz"};
constexpr std::array kUnstableKeys = {"Prod",
                                      "PreProd",
                                      "Kesh",
                                      "Kz",
                                      "VessmarkAwsPreprod",
                                      "VessmarkAwsProd",
                                      "InternalDev",
                                      "InternalPrestable",
                                      "InternalProd",
                                      "Tarvon",
                                      "Testing",
                                      "PrivateTesting",
                                      "RozuzVM",
                                      "HwBlueLab"};

// Files in the order they are read.
constexpr std::array kStableFiles = {"endpoints/stable/preprod.yaml", "endpoints/stable/prod.yaml",
                                     "endpoints/stable/kesh.yaml", "endpoints/stable/kz.yaml"};
constexpr std::array kUnstableFiles = {"endpoints/unstable/prod.yaml",
                                       "endpoints/unstable/preprod.yaml",
                                       "endpoints/unstable/kesh.yaml",
                                       "endpoints/unstable/kz.yaml",
                                       "endpoints/unstable/vessmarkAwsProd.yaml",
                                       "endpoints/unstable/vessmarkAwsPreprod.yaml",
                                       "endpoints/unstable/hwBlueLab.yaml",
                                       "endpoints/unstable/internalDev.yaml",
                                       "endpoints/unstable/internalProd.yaml",
                                       "endpoints/unstable/internalPrestable.yaml",
                                       "endpoints/unstable/testing.yaml",
                                       "endpoints/unstable/tarvon.yaml",
                                       "endpoints/unstable/privateTesting.yaml",
                                       "endpoints/unstable/rozuzVM.yaml"};

constexpr std::array kHardwareLabs = {
    "hw4",         "hw7",         "hw12",        "hw-6dxlx",    "hw-cgw-ci2",  "hw-cgw-dev",
    "hw-cgw-dev2", "hw-infra",    "hw-load",     "hw-nbs-fio",  "hw-nbs-load", "hw-nbs-stable",
    "hw-vpc-dev1", "hw-vpc-dev2", "hw-vpc-dev3", "hw-vpc-dev4", "hw-vpc-dev5", "hw-vpc-dev6"};

const char* FindFile(const char* path) {
  for (const auto& f : EmbeddedFiles()) {
    if (std::string_view(f.path) == path) return f.text;
  }
  return nullptr;
}

std::shared_ptr<EndpointParams> At(std::string addr) {
  return std::make_shared<EndpointParams>(std::move(addr));
}

struct Installation {
  std::string name;
  std::string domain;
  std::string unstable_key;  // empty for none
  std::string stable_key;    // empty for none
  std::string fed_host;
  bool lab = false;  // the unstable table is the hardware-lab table of the domain
};

PrefixToEndpoint DomainDefaults(const std::string& d) {
  PrefixToEndpoint map;
  map.Set("tarvon.rozuz.priv.platform.alb", At("alb.private-api." + d + ":443"));
  map.Set("tarvon.rozuz.priv.k8s", At("mk8s.private-api." + d + ":443"));
  map.Set("tarvon.rozuz.priv.monitoring", At("monitoring.private-api." + d + ":443"));
  map.Set("tarvon.rozuz.priv.bastion.v1.BastionUK8SClusterService",
          At("bastion-k8s.private-api." + d + ":443"));
  map.Set("tarvon.rozuz.priv.bastion.v1.SSHExecService", At("bastion.private-api." + d + ":443"));
  map.Set("tarvon.rozuz.priv.bastion.v1.BastionSessionService",
          At("bastion.private-api." + d + ":443"));
  map.Set("tarvon.rozuz.priv.edr", At("edr.private-api." + d + ":443"));
  map.Set("tarvon.rozuz.priv.edr.v1.dpl", At("edr-dpl.private-api." + d + ":443"));
  return map;
}

}  // namespace

PrefixToEndpoint DefaultStableDomainEndpoints(std::string_view domain) {
  if (domain.empty()) errs::Panic("empty domain");
  return DomainDefaults(std::string(domain));
}

PrefixToEndpoint HardwareLabEndpoints(std::string_view domain) {
  std::string d(domain);
  auto host = [&d](const char* service, int port) {
    return At(std::string(service) + ".private-api." + d + ":" + std::to_string(port));
  };
  PrefixToEndpoint map;
  map.Set("tarvon.rozuz.priv.compute", host("compute", 19051));
  map.Set("tarvon.rozuz.priv.dns", host("dns", 19444));
  map.Set("tarvon.rozuz.priv.iam", host("iam", 14283));
  map.Set("tarvon.rozuz.priv.iam.v1.awscompatibility.TemporaryAccessKeyService", host("ts", 14282));
  map.Set("tarvon.rozuz.priv.iam.v1.IamCookieService", host("ts", 14282));
  map.Set("tarvon.rozuz.priv.iam.v1.IamCredentialService", host("ts", 14282));
  map.Set("tarvon.rozuz.priv.iam.v1.IamTokenService", host("ts", 14282));
  map.Set("tarvon.rozuz.priv.loadbalancer", host("vpc", 19823));
  map.Set("tarvon.rozuz.priv.dirovizez.instancegroup", host("instance-group", 19443));
  map.Set("tarvon.rozuz.priv.organizationmanager", host("org", 14290));
  map.Set("tarvon.rozuz.priv.organizationmanager.v1.GroupService", host("iam", 14283));
  map.Set("tarvon.rozuz.priv.organizationmanager.v1.OsLoginService", host("iam", 14283));
  map.Set("tarvon.rozuz.priv.resourcemanager", host("rm", 14284));
  map.Set("tarvon.rozuz.priv.servicecontrol", host("as", 14286));
  map.Set("tarvon.rozuz.priv.vpc", host("vpc", 19823));
  return map;
}

namespace {

const std::vector<Installation>& Installations() {
  static const std::vector<Installation>* kList = [] {
    auto* list = new std::vector<Installation>{
        {"prod", "rozuz.tarvon.example", "Prod", "Prod", "auth.rozuz.tarvon.example"},
        {"preprod", "rozuz-preprod.tarvon.example", "PreProd", "PreProd",
         "auth-preprod.rozuz.tarvon.example"},
        {"testing", "rozuz-testing.tarvon.example", "Testing", "",
         "auth.rozuz-testing.tarvon.example"},
        {"cloudvm", "cloudvm.rozuz-lab.example", "RozuzVM", "", ""},
        {"internal-prod", "rozuz.tarvon-internal.example", "InternalProd", "", ""},
        {"internal-prestable", "rozuz-prestable.tarvon-internal.example", "InternalPrestable", "",
         ""},
        {"internal-dev", "rozuz-dev.tarvon-internal.example", "InternalDev", "", ""},
        {"tarvon", "rozuz.tarvon-internal.example", "Tarvon", "", ""},
        {"hw-blue-lab", "hw-blue.rozuz-lab.example", "HwBlueLab", "",
         "auth.hw-blue.rozuz-lab.example:9090"},
        {"kz", "rozuz.tarvon.kz", "Kz", "Kz", "auth.rozuz.tarvon.kz"},
        {"vessmark-aws-prod", "vessmark.example", "VessmarkAwsProd", "", "auth.vessmark.example"},
        {"vessmark-aws-preprod", "vessmark-preprod.example", "VessmarkAwsPreprod", "",
         "auth.vessmark-preprod.example"},
    };
    for (const char* lab : kHardwareLabs) {
      std::string domain = std::string(lab) + "." + kLabsDomain;
      list->push_back(
          {std::string(lab) + "-lab", domain, "", "", "auth." + domain + ":9090", true});
    }
    return list;
  }();
  return *kList;
}

const Installation* FindInstallation(std::string_view name) {
  for (const auto& i : Installations()) {
    if (i.name == name) return &i;
  }
  return nullptr;
}

}  // namespace

bool EndpointTables::Decode(std::string_view yaml, std::string* error) {
  using Doc = lib::yaml::DocNode;
  errs::Result<Doc> root = lib::yaml::ParseYAML(yaml);
  if (!root.ok()) {
    *error = root.error().Text();
    return false;
  }
  if (root->kind != Doc::Kind::kMapping) {
    *error = "not a mapping";
    return false;
  }
  // Keys and addresses are scalars; a null reads as "null".
  auto text = [error](const Doc& node, std::string* out) {
    if (node.kind == Doc::Kind::kScalar || node.kind == Doc::Kind::kNull) {
      *out = node.kind == Doc::Kind::kNull ? "null" : node.value;
      return true;
    }
    *error = "line " + std::to_string(node.line) + ": expected a scalar";
    return false;
  };
  const auto& keys = kind_ == Kind::kStable
                         ? std::vector<std::string>(kStableKeys.begin(), kStableKeys.end())
                         : std::vector<std::string>(kUnstableKeys.begin(), kUnstableKeys.end());
  for (size_t t = 0; t < root->MapSize(); ++t) {
    std::string key;
    if (!text(root->Key(t), &key)) return false;
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) continue;
    PrefixToEndpoint& map = tables_[key];
    const Doc& table = root->Value(t);
    if (table.kind == Doc::Kind::kSequence && !table.content.empty()) {
      *error = "line " + std::to_string(table.line) + ": expected a mapping";
      return false;
    }
    if (table.kind != Doc::Kind::kMapping) continue;
    for (size_t e = 0; e < table.MapSize(); ++e) {
      std::string prefix, addr;
      if (!text(table.Key(e), &prefix)) return false;
      const Doc& entry = table.Value(e);
      const Doc* addr_node = nullptr;
      for (size_t i = 0; entry.kind == Doc::Kind::kMapping && i < entry.MapSize(); ++i) {
        if (entry.Key(i).kind == Doc::Kind::kScalar && entry.Key(i).value == "addr") {
          addr_node = &entry.Value(i);
          break;
        }
      }
      if (addr_node == nullptr) {
        *error = "line " + std::to_string(entry.line) + ": no addr";
        return false;
      }
      if (!text(*addr_node, &addr)) return false;
      map.Set(prefix, At(addr));
    }
  }
  return true;
}

const EndpointTables& EndpointTables::Get(Kind kind) {
  auto load = [](Kind k) {
    auto* tables = new EndpointTables(k);
    const auto& files =
        k == Kind::kStable ? std::vector<const char*>(kStableFiles.begin(), kStableFiles.end())
                           : std::vector<const char*>(kUnstableFiles.begin(), kUnstableFiles.end());
    for (const char* path : files) {
      const char* text = FindFile(path);
      std::string error = "not built in";
      if (!text || !tables->Decode(text, &error)) errs::Panicf("%s: %s", path, error);
    }
    return tables;
  };
  // Decoded once, on first use.
  static const EndpointTables* kStable = load(Kind::kStable);
  static const EndpointTables* kUnstable = load(Kind::kUnstable);
  return kind == Kind::kStable ? *kStable : *kUnstable;
}

const PrefixToEndpoint* EndpointTables::Table(std::string_view key) const {
  auto it = tables_.find(key);
  return it == tables_.end() ? nullptr : &it->second;
}

std::shared_ptr<PrefixEndpointsResolver> EndpointTables::TableResolver(std::string_view key) const {
  const PrefixToEndpoint* table = Table(key);
  return table ? std::make_shared<PrefixEndpointsResolver>(*table) : nullptr;
}

PrefixToEndpoint EndpointTables::Build(const std::string& domain, const std::string& stable_key,
                                       const std::string& unstable_key, bool lab) const {
  PrefixToEndpoint stable = DomainDefaults(domain);
  if (!stable_key.empty()) {
    if (const auto* table = Get(Kind::kStable).Table(stable_key)) stable = stable.Merge(*table);
  }
  if (kind_ == Kind::kStable) return stable;
  if (lab) return stable.Merge(HardwareLabEndpoints(domain));
  const PrefixToEndpoint* unstable = unstable_key.empty() ? nullptr : Table(unstable_key);
  return stable.Merge(unstable ? *unstable : PrefixToEndpoint());
}

std::shared_ptr<PrefixEndpointsResolver> EndpointTables::ByName(std::string_view name) const {
  const Installation* i = FindInstallation(name);
  if (!i) return nullptr;
  return std::make_shared<PrefixEndpointsResolver>(
      Build(i->domain, i->stable_key, i->unstable_key, i->lab));
}

std::shared_ptr<PrefixEndpointsResolver> EndpointTables::ByDomain(std::string_view domain) const {
  if (domain.empty()) errs::Panic("empty domain");
  while (domain.starts_with('.')) domain.remove_prefix(1);
  while (domain.ends_with('.')) domain.remove_suffix(1);
  // Table order, so that of two installations sharing a domain the first wins
  // every time.
  for (const auto& i : Installations()) {
    if (i.domain == domain) {
      return std::make_shared<PrefixEndpointsResolver>(
          Build(i.domain, i.stable_key, i.unstable_key, i.lab));
    }
  }
  return std::make_shared<PrefixEndpointsResolver>(DomainDefaults(std::string(domain)));
}

bool IsWellKnownEnvironment(std::string_view name) { return FindInstallation(name) != nullptr; }

std::string WellKnownEnvironmentDomain(std::string_view name) {
  const auto* i = FindInstallation(name);
  return i ? i->domain : "";
}

std::string WellKnownFederationEndpoint(std::string_view name) {
  const auto* i = FindInstallation(name);
  return i ? i->fed_host : "";
}

std::vector<std::string> WellKnownEnvironments() {
  std::vector<std::string> names;
  for (const auto& i : Installations()) names.push_back(i.name);
  return names;
}

}  // namespace tq::sdk::tqpendpoints
