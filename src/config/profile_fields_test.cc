#include "config/profile_fields.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace tq::config {
namespace {

// A row added to the table must not shadow another or break the older file's key order.
TEST(ProfileFieldsTest, NamesAreUniqueAndTheOlderFileOrderIsComplete) {
  std::set<std::string> keys, properties, public_keys;
  std::set<int> ranks;
  for (const ProfileField& f : ProfileFields()) {
    if (f.key) EXPECT_TRUE(keys.insert(f.key).second) << f.key;
    if (f.property) EXPECT_TRUE(properties.insert(f.property).second) << f.property;
    if (f.public_key) {
      EXPECT_TRUE(public_keys.insert(f.public_key).second) << f.public_key;
      EXPECT_TRUE(ranks.insert(f.public_rank).second) << f.public_key;
    }
  }
  ASSERT_EQ(PublicProfileFields().size(), public_keys.size());
  int want = 1;
  for (const ProfileField* f : PublicProfileFields()) EXPECT_EQ(f->public_rank, want++);
  EXPECT_STREQ(PublicProfileFields().front()->public_key, "token");
  EXPECT_STREQ(PublicProfileFields().back()->public_key, "s3");
}

TEST(ProfileFieldsTest, FieldOfProperty) {
  ASSERT_NE(FieldOfProperty("folder-id"), nullptr);
  EXPECT_EQ(FieldOfProperty("folder-id")->text, &V2Profile::folder_id);
  EXPECT_EQ(FieldOfProperty("jq")->text, &V2Profile::query);
  ASSERT_NE(FieldOfProperty("s3.max-queue-size"), nullptr);
  EXPECT_EQ(FieldOfProperty("s3.max-queue-size")->kind, ProfileField::Kind::kS3);
  for (const char* none : {"", "s3", "s3.", "s3.speed", "subject-id", "query", "colour"}) {
    EXPECT_EQ(FieldOfProperty(none), nullptr) << none;
  }
}

}  // namespace
}  // namespace tq::config
