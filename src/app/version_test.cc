#include "app/version.h"

#include <gtest/gtest.h>

#include "app/build_type.h"

namespace tq::app {
namespace {

TEST(VersionTest, Format) {
  struct Case {
    std::string pre, b1, b2, want;
  };
  const Case cases[] = {
      {"", "", "", "1.52.0"},    {"rc1", "", "", "1.53.0-rc1"},    {"", "a", "b", "1.52.0+a.b"},
      {"", "", "b", "1.52.0+b"}, {"rc1", "a", "", "1.53.0-rc1+a"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(version::Format("1.52.0", c.pre, c.b1, c.b2), c.want) << c.pre << c.b1 << c.b2;
  }
}

TEST(VersionTest, ThisBuild) {
  EXPECT_EQ(version::String(), "1.52.0");
  lib::semver::Version v = version::Semantic();
  EXPECT_EQ(v.major, 1u);
  EXPECT_EQ(v.minor, 52u);
  EXPECT_EQ(v.patch, 0u);
  EXPECT_EQ(version::BuildInfo().version.String(), "1.52.0");
}

TEST(BuildTypeTest, Lookup) {
  ConstantParams pub = GetConstantParams("public");
  EXPECT_EQ(pub.version_tag, "");
  EXPECT_EQ(pub.bin_name, "tq");
  EXPECT_EQ(pub.organization, "Tarvon");
  EXPECT_EQ(pub.home_config_path, ".config/tarvon-rozuz/config.yaml");
  EXPECT_EQ(pub.default_region, "ru");
  EXPECT_FALSE(pub.binary_info.has_value());

  EXPECT_EQ(GetConstantParams("internal").version_tag, "internal");
  EXPECT_EQ(GetConstantParams("tarvon").default_region, "mdb");

  ConstantParams unknown = GetConstantParams("nightly");
  EXPECT_EQ(unknown.version_tag, "nightly");
  EXPECT_EQ(unknown.bin_name, "");
  EXPECT_EQ(unknown.home_config_path, "");

  // A copy changed by its caller leaves the table alone.
  pub.bin_name = "changed";
  EXPECT_EQ(GetConstantParams("public").bin_name, "tq");
}

TEST(BuildTypeTest, ProcessRecordCarriesTheVersion) {
  EXPECT_EQ(PublicConstantParams()->version_tag, "1.52.0");
  EXPECT_EQ(PublicConstantParams()->bin_name, "tq");
}

}  // namespace
}  // namespace tq::app
