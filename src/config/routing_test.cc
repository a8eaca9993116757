#include "config/routing.h"

#include <gtest/gtest.h>

#include "lib/fs/real_file_system.h"
#include "lib/fs/test_dir.h"

namespace tq::config {

using lib::yaml::ParseYAML;

namespace {

TEST(CommandTreeVersionTest, Forms) {
  struct Case {
    std::string yaml;  // the value of `version`
    std::string want;  // "v0"/"v1" or the error text
  };
  const std::vector<Case> cases = {
      {"0", "v0"},
      {"1", "v1"},
      {"V1", "v1"},
      {"' v0 '", "v0"},
      {"\"1\"", "v1"},
      {"2", "invalid services.*.version integer 2 (use 0, 1, v0, or v1)"},
      {"v2", "invalid command tree version \"v2\" (use v0 or v1)"},
      {"[v1]", "services.*.version must be a scalar (v0, v1, 0, or 1)"},
  };
  for (const Case& c : cases) {
    auto doc = ParseYAML("version: " + c.yaml + "\n");
    ASSERT_TRUE(doc.ok());
    auto v = ParseCommandTreeVersionYAML(doc->Value(0));
    EXPECT_EQ(v.ok() ? *v : v.error().Text(), c.want) << c.yaml;
  }
  EXPECT_EQ(CommandTreeVersionToInt(" V0 ").value_or(-1), 0);
  EXPECT_EQ(CommandTreeVersionToInt("v1").value_or(-1), 1);
}

TEST(LoadPublicProfileRoutingTest, ReadsOnlyServices) {
  lib::fs::TestDir dir;
  lib::fs::RealFileSystem fs;
  std::string path = dir / "c.yaml";

  ASSERT_FALSE(fs.WriteFile(path,
                            "profiles: {anything: [1]}\nservices:\n  compute:\n"
                            "    version: 1\n  vpc: {}\n  dns:\n",
                            0600));
  auto routing = LoadPublicProfileRouting(path);
  ASSERT_TRUE(routing.ok()) << routing.error();
  ASSERT_TRUE(routing->has_value());
  EXPECT_EQ((*routing)->at("compute"), "v1");
  EXPECT_FALSE((*routing)->at("vpc").has_value());
  EXPECT_FALSE((*routing)->count("dns"));

  ASSERT_FALSE(fs.WriteFile(path, "current: x\n", 0600));
  routing = LoadPublicProfileRouting(path);
  ASSERT_TRUE(routing.ok());
  EXPECT_FALSE(routing->has_value());

  ASSERT_FALSE(fs.WriteFile(path, "services:\n  compute:\n    version: v9\n", 0600));
  routing = LoadPublicProfileRouting(path);
  ASSERT_FALSE(routing.ok());
  EXPECT_EQ(routing.error().Text(),
            "parse yaml \"" + path + "\": invalid command tree version \"v9\" (use v0 or v1)");

  auto missing = LoadPublicProfileRouting(dir / "none.yaml");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().Text().rfind("read \"" + dir / "none.yaml" + "\": ", 0), 0u);
}

TEST(EndpointOverridesTest, Parse) {
  struct Case {
    std::string text;
    std::string want;  // "<proto>|<address>|<transport>" or the error
  };
  const std::vector<Case> cases = {
      {"compute.v1.InstanceService=h:443", "tarvon.rozuz.compute.v1.InstanceService|h:443|0"},
      {" compute = h:1 , insecure", "tarvon.rozuz.compute|h:1|1"},
      {"a=h:1,insecure,plaintext", "tarvon.rozuz.a|h:1|2"},
      {"a=h:1,plaintext,insecure", "tarvon.rozuz.a|h:1|1"},
      {"compute",
       "invalid --endpoint value \"compute\"\nmissing equals sign; expected "
       "path.to.v1.Service=host:port[,insecure][,plaintext]"},
      {"=h:1", "invalid --endpoint value \"=h:1\"\nempty service path"},
      {"a= ,insecure", "invalid --endpoint value \"a= ,insecure\"\nempty endpoint address"},
      {"a=h:1,INSECURE",
       "invalid --endpoint value \"a=h:1,INSECURE\"\nunexpected token \"INSECURE\""},
      {"a=h:1,", "invalid --endpoint value \"a=h:1,\"\nunexpected token \"\""},
  };
  for (const Case& c : cases) {
    auto parsed = ParseEndpointOverridesWithPrefix({c.text}, "tarvon.rozuz.");
    std::string got = parsed.ok() ? (*parsed)[0].proto_name + "|" + (*parsed)[0].address + "|" +
                                        std::to_string(static_cast<int>((*parsed)[0].transport))
                                  : parsed.error().Text();
    EXPECT_EQ(got, c.want) << c.text;
  }
}

TEST(EndpointOverridesTest, Apply) {
  PrefixToEndpoint discovered = {
      {"tarvon.rozuz.compute", {"c:1", {}}},
      {"tarvon.rozuz.compute.v1.DiskService", {"d:1", {}}},
      {"tarvon.rozuz.computex", {"x:1", {}}},
      {"tarvon.rozuz.vpc", {"v:1", {}}},
  };
  EXPECT_EQ(ApplyEndpointOverrides(discovered, {}), discovered);
  auto overrides = ParseEndpointOverridesWithPrefix(
      {"compute=o:1", "vpc=first:1", "vpc=second:1,plaintext"}, "tarvon.rozuz.");
  ASSERT_TRUE(overrides.ok());
  PrefixToEndpoint applied = ApplyEndpointOverrides(discovered, *overrides);
  EXPECT_EQ(applied, (PrefixToEndpoint{
                         {"tarvon.rozuz.compute", {"o:1", {}}},
                         {"tarvon.rozuz.computex", {"x:1", {}}},
                         {"tarvon.rozuz.vpc", {"second:1", {EndpointOption::kPlaintext}}},
                     }));
}

}  // namespace
}  // namespace tq::config
