// Every command set against the schema: a wrong method, field or message name in a table fails
// here, and so does a set whose field overrides the view layer refuses.
#include <gtest/gtest.h>

#include <algorithm>

#include "commands/generated/runner.h"
#include "commands/generated/set.h"
#include "framework/registry.h"
#include "schema/pool.h"

namespace tq::commands::generated {
namespace {

namespace pb = google::protobuf;

// The faults of one set, one line each.
std::vector<std::string> CheckSet(const CommandSet& set) {
  std::vector<std::string> faults;
  const cmdspec::CommandSet& spec = set.spec();
  if (spec.service().empty() || spec.version().empty()) faults.push_back("no service or version");
  const std::string& point = spec.profile().extension_point();
  const auto& points = framework::ExtensionPointNames();
  if (!point.empty() && std::find(points.begin(), points.end(), point) == points.end()) {
    faults.push_back("no extension point " + point);
  }
  const std::string& scope = spec.profile().name_scope();
  if (scope != "profile-folder" && scope != "request-folder") {
    faults.push_back("name scope " + scope);
  }
  const std::string& mask = spec.profile().update_mask();
  if (mask != "plain" && mask != "none") faults.push_back("update mask " + mask);
  for (const cmdspec::Group& group : spec.group()) {
    const pb::ServiceDescriptor* service = schema::Pool()->FindServiceByName(group.service());
    if (service == nullptr) {
      faults.push_back("no service " + group.service());
      continue;
    }
    if (schema::FindMessage(group.resource()) == nullptr) {
      faults.push_back("no resource message " + group.resource());
    }
    if (group.has_suggester()) {
      const std::string rpc =
          group.suggester().list_rpc().empty() ? "List" : group.suggester().list_rpc();
      const pb::MethodDescriptor* list = service->FindMethodByName(rpc);
      if (list == nullptr || ListItems(list) == nullptr) {
        faults.push_back(group.service() + ": suggester list method " + rpc + " lists nothing");
      }
      const std::string& scope = group.suggester().scope();
      if (scope != "folder" && scope != "none") faults.push_back("suggester scope " + scope);
    }
    for (const cmdspec::Verb& verb : group.verb()) {
      const pb::MethodDescriptor* method = VerbMethod(group, verb);
      const std::string where = group.service() + "." + verb.rpc();
      if (method == nullptr) {
        faults.push_back("no method " + where);
        continue;
      }
      const pb::Descriptor* in = method->input_type();
      if (!verb.positional().empty()) {
        const pb::FieldDescriptor* f = in->FindFieldByName(verb.positional());
        if (f == nullptr || f->is_repeated() ||
            f->cpp_type() != pb::FieldDescriptor::CPPTYPE_STRING) {
          faults.push_back(where + ": positional " + verb.positional() + " is no string field");
        }
      }
      if (verb.name_flag() && verb.positional().empty()) {
        faults.push_back(where + ": --name without a positional id");
      }
      // An update's own --name is the new name: a lookup flag would clash with it.
      if (verb.name_flag() && SendsUpdateMask(set, method)) {
        faults.push_back(where + ": --name on an update");
      }
      if (KindOf(method) == MethodKind::kOperation &&
          schema::Pool()->FindMethodByName(method->full_name()) == nullptr) {
        faults.push_back(where + ": operation method not in pool");
      }
    }
  }
  auto views = set.BuildViews();
  if (!views.ok()) faults.push_back("views: " + views.error().Text());
  return faults;
}

TEST(CommandSetTest, EverySetMatchesTheSchema) {
  ASSERT_FALSE(EmbeddedSets().empty());
  for (const EmbeddedSet& e : EmbeddedSets()) {
    auto set = DecodeSet(e.bytes, e.name);
    ASSERT_TRUE(set.ok()) << set.error().Text();
    EXPECT_EQ(CheckSet(**set), std::vector<std::string>{}) << e.name;
    // The keys read at build time are the table's.
    std::vector<std::string> keys;
    for (const cmdspec::Group& g : (*set)->spec().group()) {
      if (g.has_suggester() && !g.suggester().key().empty()) keys.push_back(g.suggester().key());
    }
    EXPECT_EQ(std::vector<std::string>(e.suggester_keys.begin(), e.suggester_keys.end()), keys)
        << e.name;
  }
}

// The view overrides stay encoded until the views are built; nothing of the set is lost.
TEST(CommandSetTest, DecodingLeavesTheViewOverridesEncoded) {
  for (const EmbeddedSet& e : EmbeddedSets()) {
    cmdspec::CommandSet whole;
    ASSERT_TRUE(whole.ParseFromArray(e.bytes.data(), static_cast<int>(e.bytes.size()))) << e.name;
    auto set = DecodeSet(e.bytes, e.name);
    ASSERT_TRUE(set.ok()) << set.error().Text();
    EXPECT_EQ((*set)->spec().view_size(), 0) << e.name;
    EXPECT_EQ((*set)->spec().group_size(), whole.group_size()) << e.name;
    EXPECT_EQ((*set)->FullSpec().SerializeAsString(), whole.SerializeAsString()) << e.name;
  }
  const std::string bytes(EmbeddedSets().front().bytes);
  for (const std::string& bad : {bytes.substr(0, bytes.size() - 1), std::string("\x42\x7f", 2),
                                 std::string("\x00\x01", 2)}) {
    auto set = DecodeSet(bad, "sets/x.textpb");
    ASSERT_FALSE(set.ok()) << bad.size();
    EXPECT_EQ(set.error().Text(), "sets/x.textpb: cannot decode command set");
  }
}

TEST(CommandSetTest, EveryEmbeddedSetIsFound) {
  std::vector<std::string> names;
  for (const EmbeddedSet& e : EmbeddedSets()) names.emplace_back(e.name);
  // In file-name order: the later set's suggester wins a shared key.
  for (const char* name : {"cic_v1", "cloudrouter_v1", "cloudrouter_v2"}) {
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
  }
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  const CommandSet* v2 = FindSet("cloudrouter", "v2");
  ASSERT_NE(v2, nullptr);
  EXPECT_EQ(v2->spec().profile().extension_point(), "");
  EXPECT_EQ(FindSet("cloudrouter", "v1")->spec().profile().extension_point(), "RozuzRouter");
}

TEST(CommandSetTest, WrongNamesAreCaught) {
  struct Case {
    const char* what;
    std::function<void(cmdspec::CommandSet&)> edit;
    const char* fault;
  };
  const std::vector<Case> cases = {
      {"method", [](cmdspec::CommandSet& s) { s.mutable_group(0)->mutable_verb(0)->set_rpc("Fetch"); },
       "no method tarvon.rozuz.cic.v1.PartnerService.Fetch"},
      {"service",
       [](cmdspec::CommandSet& s) { s.mutable_group(0)->set_service("tarvon.rozuz.cic.v1.Nope"); },
       "no service tarvon.rozuz.cic.v1.Nope"},
      {"positional",
       [](cmdspec::CommandSet& s) {
         s.mutable_group(0)->mutable_verb(0)->set_positional("partner");
       },
       "tarvon.rozuz.cic.v1.PartnerService.Get: positional partner is no string field"},
      {"resource",
       [](cmdspec::CommandSet& s) { s.mutable_group(0)->set_resource("tarvon.rozuz.cic.v1.X"); },
       "no resource message tarvon.rozuz.cic.v1.X"},
  };
  const CommandSet* cic = FindSet("cic", "v1");
  ASSERT_NE(cic, nullptr);
  for (const Case& c : cases) {
    cmdspec::CommandSet spec = cic->FullSpec();
    c.edit(spec);
    CommandSet broken(std::move(spec));
    std::vector<std::string> faults = CheckSet(broken);
    EXPECT_NE(std::find(faults.begin(), faults.end(), c.fault), faults.end()) << c.what;
  }
}

TEST(CommandSetTest, WrongFieldOverrideIsCaught) {
  cmdspec::CommandSet spec = FindSet("cic", "v1")->FullSpec();
  cmdspec::ViewField* f = spec.mutable_view(0)->add_field();
  f->set_proto("no_such_field");
  CommandSet broken(std::move(spec));
  std::vector<std::string> faults = CheckSet(broken);
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_NE(faults[0].find("no_such_field"), std::string::npos) << faults[0];
}

TEST(CommandSetTest, ListRequestsTakeTheProfilesPageSizeName) {
  const CommandSet* cic = FindSet("cic", "v1");
  const view::Views& views = cic->views();
  struct Case {
    const char* request;
    const char* flag;
  };
  for (const Case& c : std::vector<Case>{
           {"tarvon.rozuz.cic.v1.ListPrivateConnectionsRequest", "limit"},
           {"tarvon.rozuz.cic.v1.ListPublicConnectionOperationsRequest", "limit"},
           {"tarvon.rozuz.cic.v1.ListTrunkConnectionTicketsRequest", "page-size"},
       }) {
    const view::FieldView* f = views.Of(schema::FindMessage(c.request)).FindProto("page_size");
    ASSERT_NE(f, nullptr) << c.request;
    EXPECT_EQ(f->name, c.flag) << c.request;
  }
  const view::FieldView* id =
      views.Of(schema::FindMessage("tarvon.rozuz.cic.v1.GetPrivateConnectionRequest"))
          .FindProto("private_connection_id");
  EXPECT_EQ(id->name, "id");
  EXPECT_EQ(id->suggest, "cic.private_connection");
  EXPECT_TRUE(id->required);
}

// The flags that differ from the field names in the cloud-router sets.
TEST(CommandSetTest, CloudRouterFlagNames) {
  struct Case {
    const char* version;
    const char* request;
    const char* field;
    const char* flag;
  };
  for (const Case& c : std::vector<Case>{
           {"v2", "tarvon.rozuz.cloudrouter.v2.ListRoutingInstancePeeringsRequest", "page_size",
            "page-size"},
           {"v2", "tarvon.rozuz.cloudrouter.v2.ListRoutingInstancesRequest", "page_size", "limit"},
           {"v2", "tarvon.rozuz.cloudrouter.v2.ListPeeringOperationsRequest", "page_size",
            "limit"},
           {"v2", "tarvon.rozuz.cloudrouter.v2.UpdatePeeringRequest", "peering_id", "id"},
           {"v1", "tarvon.rozuz.cloudrouter.v1.ListDisabledRoutingInstancesRequest", "page_size",
            "limit"},
           {"v1", "tarvon.rozuz.cloudrouter.v1.RoutingInstanceZonalShiftRequest", "rozuz_ids",
            "cloud-ids"},
           {"v1", "tarvon.rozuz.cloudrouter.v1.GetRoutingInstanceByCicPrivateConnectionIdRequest",
            "cic_private_connection_id", "cic-prc-id"},
           {"v1", "tarvon.rozuz.cloudrouter.v1.MovePrefixRequest", "src_az_id", "src-zone"},
       }) {
    const view::Views& views = FindSet("cloudrouter", c.version)->views();
    const view::FieldView* f = views.Of(schema::FindMessage(c.request)).FindProto(c.field);
    ASSERT_NE(f, nullptr) << c.request;
    EXPECT_EQ(f->name, c.flag) << c.request;
  }
  // The id of an update never enters a generated mask.
  const view::FieldView* id =
      FindSet("cloudrouter", "v2")
          ->views()
          .Of(schema::FindMessage("tarvon.rozuz.cloudrouter.v2.UpdateRoutingInstanceRequest"))
          .FindProto("routing_instance_id");
  ASSERT_NE(id, nullptr);
  EXPECT_TRUE(id->no_update_mask);
}

}  // namespace
}  // namespace tq::commands::generated
