#include "reqbuild/flagresolver/flag.h"

#include <gtest/gtest.h>

namespace tq::reqbuild::flagresolver {
namespace {

TEST(DescriptionTest, BindsIdThenName) {
  Description network{SimpleArgNames("network"), "Network name.", "Network id."};
  EXPECT_EQ(network.Args.Short.ID, "id");
  EXPECT_EQ(network.Args.Short.Name, "name");
  cli::FlagSet fs("t");
  auto flag = network.BindFlag(fs);
  const auto& ordered = fs.OrderedFlags();
  ASSERT_EQ(ordered.size(), 2u);
  EXPECT_EQ(ordered[0]->name, "network-id");
  EXPECT_EQ(ordered[0]->usage, "Network id.");
  EXPECT_EQ(ordered[1]->name, "network-name");
  EXPECT_EQ(ordered[1]->usage, "Network name.");
  ASSERT_TRUE(fs.Parse({"--network-name", "default"}).ok());
  EXPECT_EQ(flag->Name(), "default");
  flag->SetID("nw41");
  EXPECT_EQ(flag->ID(), "nw41");

  flags::keyvalue::FlagSet kv;
  auto prop = network.BindFlag(kv);
  ASSERT_FALSE(kv.Parse("network-id=n1"));
  EXPECT_EQ(prop->ID(), "n1");
}

}  // namespace
}  // namespace tq::reqbuild::flagresolver
