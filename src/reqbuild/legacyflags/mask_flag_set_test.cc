#include "reqbuild/legacyflags/mask_flag_set.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "lib/validate/update_mask_checker.h"
#include "schema/pool.h"

namespace tq::reqbuild::legacyflags {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

constexpr char kUpdateThing[] = "tq.legacytest.UpdateThingRequest";

class MaskFromFlagsTest : public ::testing::Test {
 protected:
  MaskFromFlagsTest() : fs_("update"), mask_(NewMaskFlagSet(&fs_)) {
    fs_.StringVarP(&name_, "new-name", "", "", "New name.");
    fs_.StringVarP(&description_, "description", "", "", "Description.");
    fs_.StringVarP(&cores_, "cores", "", "", "Cores.");
    fs_.StringVarP(&memory_, "memory", "", "", "Memory.");
    fs_.StringVarP(&deadline_, "deadline", "", "", "Deadline.");
    request_ = schema::NewMessage(kUpdateThing);
  }

  std::vector<std::string> Paths(const FlagToPath& map) {
    auto m = mask_.UpdateMaskFromFlags(map, *request_);
    EXPECT_TRUE(m.ok()) << m.error().Text();
    if (!m.ok()) return {};
    return {m->paths().begin(), m->paths().end()};
  }

  cli::FlagSet fs_;
  MaskFlagSet mask_;
  std::string name_, description_, cores_, memory_, deadline_;
  std::unique_ptr<google::protobuf::Message> request_;
};

TEST_F(MaskFromFlagsTest, ChangedFlagsOnlyEmptyPathIsTheFlagName) {
  ASSERT_TRUE(fs_.Parse({"--description", "d"}).ok());
  EXPECT_THAT(Paths({{"new-name", "name"}, {"description", ""}}), ElementsAre("description"));
}

TEST_F(MaskFromFlagsTest, SortedAndOnceEach) {
  ASSERT_TRUE(fs_.Parse({"--memory", "1", "--new-name", "n", "--cores", "2"}).ok());
  EXPECT_THAT(
      Paths(
          {{"new-name", "name"}, {"cores", "spec.cores"}, {"memory", "spec"}, {"description", ""}}),
      ElementsAre("name", "spec", "spec.cores"));
  EXPECT_THAT(Paths({{"cores", "spec"}, {"memory", "spec"}}), ElementsAre("spec"));
}

TEST_F(MaskFromFlagsTest, NothingGivenIsTheSharedError) {
  ASSERT_TRUE(fs_.Parse({}).ok());
  auto m = mask_.UpdateMaskFromFlags({{"new-name", "name"}, {"description", ""}}, *request_);
  ASSERT_FALSE(m.ok());
  EXPECT_EQ(m.error(), ErrNoFieldsToUpdate());
  EXPECT_TRUE(lib::errors::Is(m.error(), ErrNoFieldsToUpdate()));
  EXPECT_EQ(m.error().Text(), "no fields to update");
  // Nothing is validated then, even a wrong path.
  auto wrong = mask_.UpdateMaskFromFlags({{"new-name", "no_such_field"}}, *request_);
  EXPECT_EQ(wrong.error(), ErrNoFieldsToUpdate());
}

TEST_F(MaskFromFlagsTest, UndefinedFlagsAreIgnoredEvenWithWrongPaths) {
  ASSERT_TRUE(fs_.Parse({"--new-name", "n"}).ok());
  EXPECT_THAT(Paths({{"new-name", "name"}, {"never-defined", "no_such_field"}}),
              ElementsAre("name"));
}

TEST_F(MaskFromFlagsTest, AWrongPathOfAnyDefinedFlagIsAnInternalError) {
  ASSERT_TRUE(fs_.Parse({"--new-name", "n"}).ok());
  struct Case {
    FlagToPath map;
    const char* bad;
  } cases[] = {
      {{{"new-name", "name"}, {"description", "descr"}}, "'descr': there is no field 'descr'"},
      {{{"new-name", "name"}, {"deadline", "deadline.seconds"}},
       "'deadline.seconds': field can not be updated separate from 'deadline'"},
  };
  for (const Case& c : cases) {
    auto m = mask_.UpdateMaskFromFlags(c.map, *request_);
    ASSERT_FALSE(m.ok());
    EXPECT_THAT(m.error().Text(),
                ::testing::StartsWith("tq internal error: invalid field mask in update request: "));
    EXPECT_THAT(m.error().Text(), HasSubstr(c.bad));
    EXPECT_NE(lib::errors::As<lib::validate::InvalidUpdateMaskError>(m.error()), nullptr);
  }
}

TEST_F(MaskFromFlagsTest, NoCheckerForTheTypeIsAnInternalError) {
  ASSERT_TRUE(fs_.Parse({"--new-name", "n"}).ok());
  auto broken = schema::NewMessage("tq.legacytest.BrokenUpdateRequest");
  auto m = mask_.UpdateMaskFromFlags({{"new-name", "name"}}, *broken);
  ASSERT_FALSE(m.ok());
  EXPECT_THAT(m.error().Text(), ::testing::StartsWith("tq internal error: "));
  EXPECT_THAT(m.error().Text(), ::testing::Not(HasSubstr("invalid field mask")));
}

TEST_F(MaskFromFlagsTest, EmbedsTheFlagSet) {
  ASSERT_TRUE(fs_.Parse({"--cores", "2"}).ok());
  EXPECT_TRUE(mask_.Changed("cores"));
  EXPECT_EQ(mask_->Lookup("cores")->value->String(), "2");
  EXPECT_FALSE(FlagMustBeChanged(mask_, "cores"));
}

}  // namespace
}  // namespace tq::reqbuild::legacyflags
