// The compute helpers: zones, labels, hardware generations, disk sizes from the fake platform,
// shell-style expansion and the compute name references.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "commands/kit/command_test_util.h"
#include "commands/compute/helpers/compute_name.h"
#include "commands/compute/helpers/disk_size.h"
#include "commands/compute/helpers/hardware_generation.h"
#include "commands/kit/labels.h"
#include "commands/compute/helpers/metadata_files.h"
#include "commands/compute/helpers/zone.h"
#include "fakes/fakecloud/reply.h"
#include "tarvon/rozuz/compute/v1/image.pb.h"
#include "tarvon/rozuz/compute/v1/image_service.pb.h"
#include "tarvon/rozuz/compute/v1/snapshot.pb.h"
#include "tarvon/rozuz/compute/v1/snapshot_service.pb.h"

namespace tq::commands::compute::helpers {
namespace {

using fakes::Reply;
using ::testing::ElementsAre;
namespace v1 = tarvon::rozuz::compute::v1;

class HelpersTest : public kit::testing::CommandTest {};

TEST_F(HelpersTest, ZoneWithFallbacks) {
  struct Case {
    std::string override_zone, default_zone, given, want;
    bool logged;
  };
  const std::vector<Case> cases = {
      {"ov", "def", "ov", "ov", false}, {"ov", "def", "other", "ov", true},
      {"ov", "def", "", "ov", false},   {"", "def", "z1", "z1", false},
      {"", "def", "", "def", false},    {"", "", "", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given + "/" + c.override_zone);
    deps_.info_lines.clear();
    deps_.profile.override_zone = c.override_zone;
    deps_.profile.compute_default_zone = c.default_zone;
    kit::Run run(framework::Context::Background(), &deps_);
    EXPECT_EQ(ZoneWithFallbacks(run, c.given), c.want);
    if (c.logged) {
      EXPECT_THAT(deps_.info_lines,
                  ElementsAre("Zone 'other' is not supported, using 'ov' instead."));
    } else {
      EXPECT_TRUE(deps_.info_lines.empty());
    }
  }
}

TEST(LabelsTest, ValidateLooksOnlyAtItsOwnInput) {
  EXPECT_FALSE(kit::ValidateLabels({{"a", "1"}}, {}, false));
  EXPECT_FALSE(kit::ValidateLabels({}, {"a"}, true));
  EXPECT_EQ(kit::ValidateLabels({}, {"a"}, false).Text(), "--labels flag is required");
  EXPECT_EQ(kit::ValidateLabels({{"a", "1"}}, {}, true).Text(), "--labels flag is required");
}

TEST(HardwareGenerationTest, Parse) {
  struct Case {
    std::string id;
    std::map<std::string, std::string> features;
    std::string error;
    std::string want;  // the generation's serialized debug form ("" for none)
  };
  v1::HardwareGeneration legacy_v2;
  legacy_v2.mutable_legacy_features()->set_pci_topology(v1::PCI_TOPOLOGY_V2);
  v1::HardwareGeneration gen2_empty;
  gen2_empty.mutable_generation2_features();
  v1::HardwareGeneration gen2_full;
  gen2_full.mutable_generation2_features()->set_secure_boot_template_id("tpl");
  gen2_full.mutable_generation2_features()->set_vtpm_enabled(true);
  const std::vector<Case> cases = {
      {"", {}, "", ""},
      {"legacy", {{"pci_topology", "v2"}}, "", legacy_v2.SerializeAsString()},
      {"generation2", {}, "", gen2_empty.SerializeAsString()},
      {"generation2",
       {{"secure_boot_template_id", "tpl"}, {"vtpm_enabled", "True"}},
       "",
       gen2_full.SerializeAsString()},
      {"Legacy", {}, "argument --hardware-generation-id must be one of: legacy, generation2", ""},
      {"",
       {{"pci_topology", "v1"}},
       "argument --hardware-generation-id must be specified (one of: legacy, generation2)",
       ""},
      {"generation2",
       {{"pci_topology", "v2"}},
       "unsupported hardware feature \"pci_topology\", supported for generation2 generation are: "
       "secure_boot_template_id, vtpm_enabled",
       ""},
      {"legacy", {{"pci_topology", "v3"}}, "pci_topology must be one of: v1, v2", ""},
      {"generation2", {{"vtpm_enabled", "yes"}}, "vtpm_enabled must be one of: true, false", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    HardwareGenerationFlags flags{c.id, c.features};
    auto got = flags.ParseHardwareGenerationFlags();
    if (!c.error.empty()) {
      ASSERT_FALSE(got.ok());
      EXPECT_EQ(got.error().Text(), c.error);
      continue;
    }
    ASSERT_TRUE(got.ok()) << got.error();
    EXPECT_EQ(got->has_value() ? (*got)->SerializeAsString() : "", c.want);
    EXPECT_EQ(got->has_value(), !c.id.empty());
  }
}

TEST_F(HelpersTest, SizeFromImageAndSnapshot) {
  constexpr int64_t kG = int64_t{1} << 30;
  struct Case {
    int64_t min_disk_size, storage_size, want;
  };
  for (const Case& c : std::vector<Case>{{1, 0, kG},
                                         {3 * kG, 0, 3 * kG},
                                         {3 * kG + 1, 0, 4 * kG},
                                         {0, 5, kG},
                                         {0, 2 * kG + 7, 3 * kG},
                                         {2 * kG, 9 * kG, 2 * kG},
                                         {0, 0, kG}}) {
    fake_.ClearScripts();
    v1::Image image;
    image.set_min_disk_size(c.min_disk_size);
    image.set_storage_size(c.storage_size);
    ASSERT_TRUE(fake_.Script("tarvon.rozuz.compute.v1.ImageService.Get", Reply::Ok(image)));
    auto size = SizeFromImage(sdk::Context::Background(), deps_.sdk, "img");
    ASSERT_TRUE(size.ok()) << size.error();
    EXPECT_EQ(*size, c.want) << c.min_disk_size << " " << c.storage_size;
  }
  v1::Snapshot snapshot;
  ASSERT_TRUE(fake_.Script("tarvon.rozuz.compute.v1.SnapshotService.Get", Reply::Ok(snapshot)));
  snapshot.set_disk_size(kG + 1);
  ASSERT_TRUE(fake_.Script("tarvon.rozuz.compute.v1.SnapshotService.Get", Reply::Ok(snapshot)));
  EXPECT_EQ(*SizeFromSnapshot(sdk::Context::Background(), deps_.sdk, "s"), kG);
  EXPECT_EQ(*SizeFromSnapshot(sdk::Context::Background(), deps_.sdk, "s"), 2 * kG);
  ASSERT_TRUE(fake_.Script("tarvon.rozuz.compute.v1.ImageService.Get",
                           Reply::Error(grpc::StatusCode::NOT_FOUND, "no image")));
  auto failed = SizeFromImage(sdk::Context::Background(), deps_.sdk, "img");
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().Text(), "rpc error: code = NotFound desc = no image");
  EXPECT_EQ(kDefaultDiskSize, 161061273600);
}

TEST(ExpandEnvTest, ShellForms) {
  auto lookup = [](const std::string& name) -> std::optional<std::string> {
    if (name == "A") return "a";
    if (name == "EMPTY") return "";
    return std::nullopt;
  };
  struct Case {
    std::string in, out;
  };
  for (const Case& c : std::vector<Case>{
           {"$A ${A} x$A_y", "a a x"},
           {"${UNSET} [$UNSET]", " []"},
           {"${UNSET-d} ${A-d} ${EMPTY-d}", "d a "},
           {"${EMPTY:-d} ${A:-d}", "d a"},
           {"${UNSET=v} $UNSET", "v v"},
           {"${EMPTY:=w}${EMPTY}", "ww"},
           {"${A+alt} ${UNSET+alt} ${EMPTY:+alt}", "alt  "},
           {"${UNSET:-${A}}", "a"},
           {"$$A costs 5$ $1", "$A costs 5$ $1"},
       }) {
    auto got = ExpandEnv(c.in, lookup);
    ASSERT_TRUE(got.ok()) << c.in << ": " << got.error();
    EXPECT_EQ(*got, c.out) << c.in;
  }
  EXPECT_FALSE(ExpandEnv("${A", lookup).ok());
}

TEST_F(HelpersTest, ResolveComputeName) {
  kit::Run run(framework::Context::Background(), &deps_);
  auto id = ResolveComputeName(run, "pg1", "", "placement-group");
  ASSERT_TRUE(id.ok());
  EXPECT_EQ(*id, "pg1");
  EXPECT_TRUE(fake_.Calls().empty());

  deps_.profile.folder_id.clear();
  auto no_folder = ResolveComputeName(run, "pg1", "spread", "host-group");
  ASSERT_FALSE(no_folder.ok());
  EXPECT_EQ(no_folder.error().Text(), "can't resolve HostGroup without folder id specified");
}

}  // namespace
}  // namespace tq::commands::compute::helpers
