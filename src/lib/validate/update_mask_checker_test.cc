#include "lib/validate/update_mask_checker.h"

#include <gtest/gtest.h>

#include "lib/errors/status_error.h"
#include "schema/pool.h"

namespace tq::lib::validate {
namespace {

const google::protobuf::Descriptor* Type(const std::string& name) {
  const auto* type = schema::FindMessage("tq.updatemask." + name);
  EXPECT_NE(type, nullptr) << name;
  return type;
}

std::shared_ptr<const UpdateMaskCheckerFactory> Factory(
    const std::string& name, const std::vector<UpdateMaskOption>& options = {}) {
  auto factory = UpdateMaskCheckerFactory::New(Type(name), options);
  EXPECT_TRUE(factory.ok()) << factory.error();
  return factory.ok() ? *factory : nullptr;
}

TEST(UpdateMaskCheckerTest, AsWholePathsInDepthFirstOrder) {
  auto factory = Factory("UpdateThingRequest");
  ASSERT_TRUE(factory);
  EXPECT_EQ(factory->should_be_modified_as_a_whole(),
            (std::vector<std::string>{"description", "spec.expires_at", "spec.timeout",
                                      "spec.start", "spec.size", "spec.limits.strict",
                                      "other.expires_at", "other.timeout", "other.start",
                                      "other.size", "other.limits.strict"}));
}

TEST(UpdateMaskCheckerTest, EachPathIsCheckedAgainstTheSchema) {
  auto factory = Factory("UpdateThingRequest");
  ASSERT_TRUE(factory);
  const struct {
    std::string path;
    std::string error;  // empty: valid
  } cases[] = {
      {"name", ""},
      {"description", ""},
      {"spec", ""},  // a whole sub-message
      {"spec.name", ""},
      {"spec.expires_at", ""},
      {"spec.limits.cpu", ""},
      {"plain", ""},
      {"other.name", ""},
      {"node.child", ""},
      {"node.value", ""},
      {"labels", ""},
      {"specs", ""},
      {"description.value",
       "'description.value': field can not be updated separate from 'description'"},
      {"spec.expires_at.seconds",
       "'spec.expires_at.seconds': field can not be updated separate from 'spec.expires_at'"},
      {"spec.limits.strict.value",
       "'spec.limits.strict.value': field can not be updated separate from 'spec.limits.strict'"},
      {"update_mask", "'update_mask': there is no field 'update_mask'"},
      {"thing_id", "'thing_id': there is no field 'thing_id'"},
      {"labels.env", "'labels.env': there is no field 'env' in 'labels'"},
      {"specs.name", "'specs.name': there is no field 'name' in 'specs'"},
      {"spec.nope.x", "'spec.nope.x': there is no field 'nope' in 'spec'"},
      // A recursive type stops at its second occurrence on a path.
      {"node.child.value", "'node.child.value': there is no field 'value' in 'node.child'"},
      {"", "'': there is no field ''"},
      {"spec.", "'spec.': there is no field '' in 'spec'"},
  };
  for (const auto& c : cases) {
    errors::Error err = factory->ValidatePaths({c.path});
    if (c.error.empty()) {
      EXPECT_FALSE(err) << c.path << ": " << err;
    } else {
      ASSERT_TRUE(err) << c.path;
      EXPECT_EQ(err.Text(), "Invalid update_mask: invalid path " + c.error);
    }
  }
}

TEST(UpdateMaskCheckerTest, BadPathsAreCollectedIntoOneInvalidArgumentError) {
  auto factory = Factory("UpdateThingRequest");
  ASSERT_TRUE(factory);
  EXPECT_FALSE(factory->ValidatePaths({}));
  errors::Error err = factory->ValidatePaths({"labels.env", "name", "description.value"});
  ASSERT_TRUE(err);
  EXPECT_EQ(err.Text(),
            "Invalid update_mask: invalid path 'labels.env': there is no field 'env' in 'labels'; "
            "invalid path 'description.value': field can not be updated separate from "
            "'description'");
  auto invalid = errors::As<InvalidUpdateMaskError>(err);
  ASSERT_TRUE(invalid);
  ASSERT_EQ(invalid->violations().size(), 2u);
  EXPECT_TRUE(std::holds_alternative<PathNotExistViolation>(invalid->violations()[0]));
  auto status = errors::FindStatus(err);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(status->code, errors::StatusCode::kInvalidArgument);
  EXPECT_EQ(status->message, err.Text());
}

TEST(UpdateMaskCheckerTest, FieldOneMustBeAnIdUnlessExcluded) {
  auto missing = UpdateMaskCheckerFactory::New(Type("NoFieldOneRequest"));
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().Text(),
            "request has no field with number 1, but expect '.*_id' or 'id'");

  auto by_name = UpdateMaskCheckerFactory::New(Type("UpdateByNameRequest"));
  ASSERT_FALSE(by_name.ok());
  EXPECT_EQ(by_name.error().Text(),
            "field with number 1 is 'name', but expect '.*_id' or 'id' (or pass it via "
            "WithExcludedFields)");

  // Excluded fields leave the tree like the id field; a time field excluded
  // with them needs no as-whole rule.
  auto excluded = Factory("UpdateByNameRequest",
                          {WithExcludedFields({"name"}), WithExcludedFields({"created_at"})});
  ASSERT_TRUE(excluded);
  EXPECT_TRUE(excluded->should_be_modified_as_a_whole().empty());
  EXPECT_FALSE(excluded->ValidatePaths({"description"}));
  EXPECT_EQ(excluded->ValidatePaths({"name"}).Text(),
            "Invalid update_mask: invalid path 'name': there is no field 'name'");
  EXPECT_EQ(excluded->ValidatePaths({"created_at"}).Text(),
            "Invalid update_mask: invalid path 'created_at': there is no field 'created_at'");

  auto by_id = Factory("UpdateByIdRequest");
  ASSERT_TRUE(by_id);
  EXPECT_TRUE(by_id->ValidatePaths({"id"}));
  EXPECT_FALSE(by_id->ValidatePaths({"name"}));
}

TEST(UpdateMaskCheckerTest, V2KeepsTheFlagAndChecksTheSame) {
  auto v2 = UpdateMaskCheckerFactory::NewV2(Type("UpdateThingRequest"));
  ASSERT_TRUE(v2.ok());
  EXPECT_TRUE((*v2)->v2_one_of_handling());
  EXPECT_FALSE(Factory("UpdateThingRequest")->v2_one_of_handling());
  EXPECT_EQ((*v2)->ValidatePaths({"labels.env"}).Text(),
            Factory("UpdateThingRequest")->ValidatePaths({"labels.env"}).Text());
}

}  // namespace
}  // namespace tq::lib::validate
