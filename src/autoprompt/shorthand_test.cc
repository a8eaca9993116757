#include "autoprompt/suggesters/shorthand.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "schema/pool.h"

namespace tq::autoprompt::suggesters {
namespace {

constexpr char kOverlay[] = R"(
message {
  type: "tq.autoprompt.test.Disk"
  field { proto: "size" help: "Size in bytes." }
}
)";

struct Row {
  std::string insert, display, description;
};

class ShorthandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(views_.Load(kOverlay, "overlay"));
    const auto* holder = schema::Pool()->FindMessageTypeByName("tq.autoprompt.test.Holder");
    ASSERT_NE(holder, nullptr);
    const view::MessageView& mv = views_.Of(holder);
    disk_ = mv.FindProto("disk");
    disks_ = mv.FindProto("disks");
    ASSERT_NE(disk_, nullptr);
    ASSERT_NE(disks_, nullptr);
  }

  std::vector<std::string> Displays(const view::FieldView* f, const std::string& typed) {
    std::vector<std::string> out;
    for (const Item& i : ShorthandItems(*f, views_, typed)) out.push_back(i.display);
    return out;
  }
  std::vector<std::string> Inserts(const view::FieldView* f, const std::string& typed) {
    std::vector<std::string> out;
    for (const Item& i : ShorthandItems(*f, views_, typed)) out.push_back(i.insert);
    return out;
  }

  view::Views views_;
  const view::FieldView* disk_ = nullptr;
  const view::FieldView* disks_ = nullptr;
};

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST_F(ShorthandTest, ObjectValue) {
  std::vector<Item> items = ShorthandItems(*disk_, views_, "");
  ASSERT_EQ(items.size(), 4u);
  EXPECT_THAT(Displays(disk_, ""), ElementsAre("name=", "size=", "spec={", "type="));
  EXPECT_EQ(items[1].description, "[int]  Size in bytes.");
  EXPECT_EQ(items[0].description, "[string]");
  EXPECT_THAT(Inserts(disk_, "na"), ElementsAre("name="));
  EXPECT_THAT(Displays(disk_, "name=x,"), ElementsAre("size=", "spec={", "type="));
  EXPECT_THAT(Inserts(disk_, "name=x,"),
              ElementsAre("name=x,size=", "name=x,spec={", "name=x,type="));
  std::vector<Item> enums = ShorthandItems(*disk_, views_, "type=s");
  ASSERT_EQ(enums.size(), 1u);
  EXPECT_EQ(enums[0].insert, "type=standard");
  EXPECT_EQ(enums[0].description, "enum");
  EXPECT_THAT(Displays(disk_, "type="), ElementsAre("standard", "fast"));
  EXPECT_THAT(Displays(disk_, "type=standard"), IsEmpty());
  EXPECT_THAT(Displays(disk_, "name=x"), IsEmpty());
  EXPECT_THAT(Inserts(disk_, "spec={a=1"), ElementsAre("spec={a=1}"));
  EXPECT_THAT(Displays(disk_, "spec={a=1}"), IsEmpty());
  EXPECT_THAT(Displays(disk_, "spec={a=1},"), ElementsAre("name=", "size=", "type="));
  EXPECT_THAT(Displays(disk_, "a=1}"), IsEmpty());
  // Inside the nested object after a closed value: its keys, then the closer.
  EXPECT_THAT(Displays(disk_, "spec={a=1,"), ElementsAre("b=", "}"));
}

TEST_F(ShorthandTest, ListValue) {
  std::vector<Item> items = ShorthandItems(*disks_, views_, "");
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].display, "[{");
  EXPECT_EQ(items[0].description, "open list and first element");
  EXPECT_THAT(Inserts(disks_, "[{a=1}"), ElementsAre("[{a=1},{", "[{a=1}]"));
  EXPECT_THAT(Displays(disks_, "[{a=1}"), ElementsAre("{", "]"));
  EXPECT_THAT(Inserts(disks_, "[{a=1},"), ElementsAre("[{a=1},{"));
}

}  // namespace
}  // namespace tq::autoprompt::suggesters
