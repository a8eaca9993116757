#include "reqbuild/requestfile/body_meta.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tq::reqbuild::requestfile {
namespace {

using ::testing::UnorderedElementsAreArray;

TEST(ParseRequestBodyMetaTest, Keys) {
  struct Case {
    std::string body;
    bool has_update_mask_key;
    std::vector<std::string> keys;
  };
  const std::vector<Case> cases = {
      {"", false, {}},
      {" \n\t ", false, {}},
      {"null", false, {}},
      {R"({"update_mask": null})", true, {}},
      {R"({"updateMask": "a", "name": 1})", false, {"updateMask", "name"}},
      {"name: x\nupdate_mask: {paths: [a]}\nlabels: {}\n", true, {"name", "labels"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    auto meta = ParseRequestBodyMeta(c.body);
    ASSERT_TRUE(meta.ok()) << meta.error();
    EXPECT_EQ(meta.value().has_update_mask_key, c.has_update_mask_key);
    EXPECT_THAT(meta.value().top_level_keys, UnorderedElementsAreArray(c.keys));
  }
}

TEST(ParseRequestBodyMetaTest, NotAnObject) {
  for (const std::string body : {"[1, 2]", "42", "\"text\"", "true", "- a\n- b\n", "a: [\n"}) {
    SCOPED_TRACE(body);
    auto meta = ParseRequestBodyMeta(body);
    ASSERT_FALSE(meta.ok());
    EXPECT_THAT(meta.error().Text(),
                ::testing::StartsWith("unmarshal request body meta as yaml: "));
  }
}

}  // namespace
}  // namespace tq::reqbuild::requestfile
