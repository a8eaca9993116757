#include "autoprompt/suggesters/registry.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "autoprompt/model.h"
#include "autoprompt/test_tree.h"
#include "lib/fs/mem_file_system.h"

namespace tq::autoprompt::suggesters {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The value of a structured request field as the flag binder reports it.
class ShorthandJsonValue final : public cli::Value {
 public:
  std::string String() const override { return ""; }
  cli::Error Set(std::string_view) override { return {}; }
  std::string Type() const override { return "shorthand/json"; }
};

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(fs_->MkdirAll("/docs/reports", 0700));
    ASSERT_FALSE(fs_->WriteFile("/docs/readme.md", "", 0600));
    ASSERT_FALSE(fs_->WriteFile("/docs/other.txt", "", 0600));
    ASSERT_FALSE(fs_->WriteFile("/.hidden", "", 0600));
    ASSERT_FALSE(fs_->WriteFile("/z.txt", "", 0600));
    env_ = std::make_shared<Environment>();
    env_->fs = fs_;
    deps_.env = env_;
  }

  std::vector<std::string> Run(const Cursor& cursor) {
    SuggestResult r = Registry().Suggest(framework::Context::Background(), deps_, cursor);
    EXPECT_TRUE(r.ok()) << r.error();
    std::vector<std::string> out;
    for (const Item& i : *r) out.push_back(i.insert + "|" + i.display + "|" + i.description);
    return out;
  }

  std::shared_ptr<lib::fs::MemFileSystem> fs_ = std::make_shared<lib::fs::MemFileSystem>();
  std::shared_ptr<Environment> env_;
  Deps deps_;
};

TEST_F(RegistryTest, FileReferencesComeFirst) {
  EXPECT_THAT(Run({"info", "", "file://"}),
              ElementsAre("file://.hidden|.hidden|file", "file://docs/|docs/|dir",
                          "file://z.txt|z.txt|file"));
  EXPECT_THAT(Run({"info", "", "fileb://docs/re"}),
              ElementsAre("fileb://docs/readme.md|docs/readme.md|file",
                          "fileb://docs/reports/|docs/reports/|dir"));
  EXPECT_THAT(Run({"info", "", "file://missing/"}), IsEmpty());

  // Also on a flag of a structured value.
  cli::Flag flag;
  flag.name = "spec";
  flag.value = std::make_shared<ShorthandJsonValue>();
  deps_.current_flag = &flag;
  EXPECT_THAT(Run({"spec", "", "file://z"}), ElementsAre("file://z.txt|z.txt|file"));
}

TEST_F(RegistryTest, EnumValuesBeforeRegionsThenProfilesAndKinds) {
  cli::Flag region;
  region.name = "region";
  region.annotations["autoprompt:enum"] = {"b", "a"};
  deps_.current_flag = &region;
  EXPECT_THAT(Run({"region", "", ""}), ElementsAre("b|b|enum", "a|a|enum"));
  deps_.current_flag = nullptr;
  EXPECT_EQ(Run({"region", "", "x"}).size(), 5u);
  EXPECT_EQ(Run({"zone", "_static.region", ""}).size(), 5u);

  // Profiles of the configuration model, else of the file; none without either.
  EXPECT_THAT(Run({"profile", "", ""}), IsEmpty());
  ASSERT_FALSE(fs_->MkdirAll("/home/u/.config/tarvon-rozuz", 0700));
  ASSERT_FALSE(fs_->WriteFile("/home/u/.config/tarvon-rozuz/config.yaml",
                              "current: w\nprofiles:\n  w: {}\n  d: {}\n", 0600));
  env_->home_dir = "/home/u";
  env_->has_build = true;
  env_->home_config_path = ".config/tarvon-rozuz/config.yaml";
  EXPECT_THAT(Run({"profile", "", ""}), ElementsAre("d|d|", "w|w|(current)"));
  deps_.config_map = ConfigMapView{"b", {"b", "a"}};
  EXPECT_THAT(Run({"profile", "", ""}), ElementsAre("a|a|", "b|b|(current)"));

  EXPECT_THAT(Run({"folder-id", "nobody.registers.this", ""}), IsEmpty());
}

// The composer keeps the file rows that continue the typed reference, scheme included.
TEST_F(RegistryTest, TheComposerKeepsFileRowsThatMatchTheTypedReference) {
  autoprompt::testing::TestTree t = autoprompt::testing::MakeTestTree();
  ValueInputs in;
  in.root = t.root.get();
  in.env = env_;
  in.registry = std::make_shared<Registry>();
  const std::string line = "compute instance list --info fileb://docs/re";
  auto [rows, info] =
      ValueSuggestionsWithDebug(in, ParseAt(line, static_cast<int>(line.size()), t.root.get()));
  std::vector<std::string> inserts;
  for (const auto& r : rows) inserts.push_back(r.insert);
  EXPECT_THAT(inserts, ElementsAre("fileb://docs/reports/", "fileb://docs/readme.md")) << info;
}

}  // namespace
}  // namespace tq::autoprompt::suggesters
