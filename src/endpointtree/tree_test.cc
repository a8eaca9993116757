#include "endpointtree/tree.h"

#include <gtest/gtest.h>

#include "endpointtree/test_fixture.h"
#include "lib/errors/errors.h"

namespace tq::endpointtree {
namespace {

EndpointRef At(std::string address, bool plaintext = false, bool insecure = false) {
  return std::make_shared<Endpoint>(Endpoint{std::move(address), plaintext, insecure});
}

const NodeSpec& Child(const NodeSpec& node, std::string_view field) {
  for (const NodeSpec& c : node.children) {
    if (c.field == field) return c;
  }
  ADD_FAILURE() << node.type_name << " has no " << field;
  return node;
}

TEST(SchemaTest, PlacesInWalkOrder) {
  auto schema = FixtureSchema();
  ASSERT_EQ(schema->place_count(), FixturePlaces().size());
  for (size_t i = 0; i < schema->place_count(); ++i) {
    EXPECT_EQ(schema->PlaceName(i), FixturePlaces()[i]) << i;
    EXPECT_EQ(schema->FindPlace(FixturePlaces()[i]), i);
  }
  EXPECT_FALSE(schema->FindPlace("tarvon.rozuz.priv.iam.v1.ServiceAccountService.Get"));
  EXPECT_FALSE(schema->FindPlace("tarvon.rozuz"));
}

TEST(SchemaTest, TypeNamesFieldsAndTags) {
  auto schema = FixtureSchema();
  const NodeSpec& root = schema->root();
  EXPECT_EQ(root.type_name, "Endpoints");
  const NodeSpec& iam = Child(root, "IAM");
  const NodeSpec& inner = Child(Child(iam, "V1"), "Inner");
  EXPECT_EQ(inner.type_name, "IAMV1Inner");
  EXPECT_EQ(inner.pb, "inner");
  ASSERT_TRUE(inner.services);
  EXPECT_EQ(inner.services->type_name, "IAMV1InnerServices");
  EXPECT_EQ(inner.services->slots[0].field, "TokenAgent");
  EXPECT_EQ(inner.services->slots[0].pb, "TokenAgent");

  const NodeSpec& models = Child(Child(root, "AI"), "FoundationModels");
  EXPECT_EQ(models.type_name, "AIFoundationModels");
  EXPECT_EQ(models.key, "foundation-models");
  EXPECT_EQ(models.pb, "foundation_models");
  ASSERT_TRUE(models.services);  // services on a sub-group
  EXPECT_EQ(Child(root, "Operation").services->type_name, "OperationServices");

  const NodeSpec& endpoint = Child(root, "RozuzEndpoint");
  EXPECT_EQ(endpoint.pb, "endpoint");
  EXPECT_EQ(endpoint.key, "rozuz-endpoint");
  EXPECT_EQ(Child(endpoint, "V1").type_name, "RozuzEndpointV1");

  const NodeSpec& transfer = Child(Child(root, "Datatransfer"), "V1");
  EXPECT_EQ(transfer.services->slots[0].field, "Endpoint");
  EXPECT_EQ(transfer.services->slots[0].key, "endpoint");
}

TEST(SchemaTest, RefusesClashesAndNamesOutsideTheNamespace) {
  const std::vector<std::vector<std::string>> bad = {
      {"tarvon.rozuz.pub.compute.v1.DiskService"},
      {"tarvon.rozuz.priv.RootService"},
      {"tarvon.rozuz.priv.compute..DiskService"},
      // Both give the field LoadBalancer and the key load-balancer.
      {"tarvon.rozuz.priv.loadbalancer.v1.AService", "tarvon.rozuz.priv.load_balancer.v1.BService"},
      // A sub-node may not take the reserved field Services.
      {"tarvon.rozuz.priv.compute.services.AService"},
      {"tarvon.rozuz.priv.based_on.v1.AService"},
      {"tarvon.rozuz.priv.x.v1.DiskService", "tarvon.rozuz.priv.x.v1.Disk"},
  };
  for (const auto& services : bad) {
    EXPECT_FALSE(Schema::FromServices(services).ok()) << services[0];
  }
}

TEST(PropagateTest, EmptyTreeWithoutParentStaysEmpty) {
  Endpoints tree(FixtureSchema());
  ASSERT_FALSE(tree.PropagateEndpoints());
  EXPECT_TRUE(tree.Empty());
}

TEST(PropagateTest, EmptyTreeWithParentRefersToTheParentEverywhere) {
  Endpoints tree(FixtureSchema());
  EndpointRef parent = At("parent:443", true);
  ASSERT_FALSE(tree.PropagateEndpoints(parent));
  for (size_t i = 0; i < tree.schema().place_count(); ++i) {
    EXPECT_EQ(tree.place(i), parent) << tree.schema().PlaceName(i);
  }
}

TEST(PropagateTest, GroupEndpointGovernsItsSubtreeExceptSetPlaces) {
  Endpoints tree(FixtureSchema());
  EndpointRef group = At("compute:443", false, true);
  EndpointRef slot = At("disk-type:443");
  EndpointRef v2 = At("v2:443");
  tree.Set("tarvon.rozuz.priv.compute", group);
  tree.Set("tarvon.rozuz.priv.compute.v1.DiskTypeService", slot);
  tree.Set("tarvon.rozuz.priv.compute.v2", v2);
  ASSERT_FALSE(tree.PropagateEndpoints());
  for (size_t i = 0; i < tree.schema().place_count(); ++i) {
    const std::string& name = tree.schema().PlaceName(i);
    if (name == "tarvon.rozuz.priv.compute.v1.DiskTypeService") {
      EXPECT_EQ(tree.place(i), slot);
    } else if (name.rfind("tarvon.rozuz.priv.compute.v2", 0) == 0) {
      EXPECT_EQ(tree.place(i), v2) << name;  // a version passes its own endpoint down
    } else if (name.rfind("tarvon.rozuz.priv.compute", 0) == 0) {
      EXPECT_EQ(tree.place(i), group) << name;
    } else {
      EXPECT_EQ(tree.place(i), nullptr) << name;  // other groups and the root unchanged
    }
  }
  // The shared record carries its flags to every place that inherits it.
  EXPECT_TRUE(tree.Get("tarvon.rozuz.priv.compute.v1.inner.HypervisorService")->insecure);
}

TEST(PropagateTest, VersionEndpointLeavesGroupAndSiblingsUnset) {
  Endpoints tree(FixtureSchema());
  EndpointRef v1 = At("iam-v1:443");
  tree.Set("tarvon.rozuz.priv.iam.v1", v1);
  ASSERT_FALSE(tree.PropagateEndpoints());
  EXPECT_EQ(tree.Get("tarvon.rozuz.priv.iam"), nullptr);
  EXPECT_EQ(tree.Get("tarvon.rozuz.priv.iam.v1.inner.TokenAgent"), v1);
  EXPECT_EQ(tree.Get("tarvon.rozuz.priv.iam.v1.ServiceAccountService"), v1);
  EXPECT_EQ(tree.Get("tarvon.rozuz.priv.compute.v1"), nullptr);
}

TEST(PropagateTest, EmptyAddressFailsWithTheFirstPlaceInWalkOrder) {
  struct Case {
    std::vector<std::string> empty_places;
    const char* want;
  };
  const Case cases[] = {
      {{"tarvon.rozuz.priv"}, "Endpoints: endpoint address should not be empty"},
      {{"tarvon.rozuz.priv.iam.v1"}, "IAMV1: endpoint address should not be empty"},
      {{"tarvon.rozuz.priv.iam.v1.ServiceAccountService"},
       "IAMV1Services+ServiceAccount: endpoint address should not be empty"},
      {{"tarvon.rozuz.priv.datatransfer.v1.EndpointService"},
       "DatatransferV1Services+Endpoint: endpoint address should not be empty"},
      // A node before its sub-nodes; sub-nodes before the services record.
      {{"tarvon.rozuz.priv.iam.v1.inner", "tarvon.rozuz.priv.iam.v1"},
       "IAMV1: endpoint address should not be empty"},
      {{"tarvon.rozuz.priv.iam.v1.RoleService", "tarvon.rozuz.priv.iam.v1.inner.TokenAgent"},
       "IAMV1InnerServices+TokenAgent: endpoint address should not be empty"},
      {{"tarvon.rozuz.priv.iam", "tarvon.rozuz.priv.compute.v1"},
       "ComputeV1: endpoint address should not be empty"},
  };
  for (const Case& c : cases) {
    Endpoints tree(FixtureSchema());
    for (const std::string& name : c.empty_places) {
      ASSERT_TRUE(tree.Set(name, At("", true, true)));  // flags do not stand in for an address
    }
    lib::errors::Error err = tree.PropagateEndpoints(At("root:443"));
    ASSERT_TRUE(err) << c.want;
    EXPECT_EQ(err.Text(), c.want);
  }
}

TEST(PropagateTest, FailureLeavesLaterPlacesUntouched) {
  Endpoints tree(FixtureSchema());
  EndpointRef parent = At("root:443");
  tree.Set("tarvon.rozuz.priv.compute.v1.DiskService", At(""));
  ASSERT_TRUE(tree.PropagateEndpoints(parent));
  EXPECT_EQ(tree.Get("tarvon.rozuz.priv.compute.v1.inner.HypervisorService"), parent);
  EXPECT_EQ(tree.Get("tarvon.rozuz.priv.compute.v1.DiskTypeService"), nullptr);
  EXPECT_EQ(tree.Get("tarvon.rozuz.priv.iam"), nullptr);
}

TEST(PropagateTest, InheritedEmptyAddressIsNotTested) {
  Endpoints tree(FixtureSchema());
  EndpointRef parent = At("");
  ASSERT_FALSE(tree.PropagateEndpoints(parent));
  EXPECT_EQ(tree.Get("tarvon.rozuz.priv.iam.v1.ServiceAccountService"), parent);
}

TEST(PropagateTest, SecondRunChangesNothing) {
  Endpoints tree(FixtureSchema());
  tree.Set("tarvon.rozuz.priv.iam", At("iam:443"));
  tree.Set("tarvon.rozuz.priv.iam.v1.RoleService", At("role:443"));
  ASSERT_FALSE(tree.PropagateEndpoints());
  Endpoints once = tree;
  ASSERT_FALSE(tree.PropagateEndpoints());
  for (size_t i = 0; i < tree.schema().place_count(); ++i) EXPECT_EQ(tree.place(i), once.place(i));
}

TEST(PropagateTest, SubtreeAndServicesOperations) {
  Endpoints tree(FixtureSchema());
  const NodeSpec& iam = tree.schema().root().children[4];
  ASSERT_EQ(iam.type_name, "IAM");
  EndpointRef parent = At("p:1");
  ASSERT_FALSE(tree.PropagateNode(iam, parent));
  EXPECT_EQ(tree.Get("tarvon.rozuz.priv.iam.v1.inner.TokenAgent"), parent);
  EXPECT_EQ(tree.Get("tarvon.rozuz.priv"), nullptr);
  EXPECT_EQ(tree.Get("tarvon.rozuz.priv.compute"), nullptr);
}

TEST(TreeTest, OverrideSharesTheOverridingRecords) {
  Endpoints base(FixtureSchema());
  Endpoints over(FixtureSchema());
  EndpointRef keep = At("keep:1");
  EndpointRef mine = At("mine:1");
  base.Set("tarvon.rozuz.priv.compute", keep);
  base.Set("tarvon.rozuz.priv.iam", keep);
  over.Set("tarvon.rozuz.priv.iam", mine);
  base.Override(over);
  EXPECT_EQ(base.Get("tarvon.rozuz.priv.compute"), keep);
  EXPECT_EQ(base.Get("tarvon.rozuz.priv.iam"), mine);
}

TEST(TreeTest, VisitReachesEveryPlaceOnceInWalkOrder) {
  Endpoints tree(FixtureSchema());
  std::vector<std::string> names;
  VisitV2(&tree, [&](EndpointRef& place, const std::string& name) {
    names.push_back(name);
    if (name == "tarvon.rozuz.priv.datatransfer.v1.EndpointService") place = At("slot:1");
  });
  EXPECT_EQ(names, FixturePlaces());
  // The slot named Endpoint is a slot, not its node's own place.
  EXPECT_EQ(tree.Get("tarvon.rozuz.priv.datatransfer.v1"), nullptr);
  EXPECT_DEATH(VisitV2(nullptr, [](EndpointRef&, const std::string&) {}), "nil endpoints");
}

}  // namespace
}  // namespace tq::endpointtree
