#include "lib/s3path/s3path.h"

#include <gtest/gtest.h>

namespace tq::lib::s3path {
namespace {

TEST(Path, Url) {
  EXPECT_EQ((Path{"b", "dir/file"}).URL(), "s3://b/dir/file");
  EXPECT_EQ((Path{"b", ""}).URL(), "s3://b/");
}

}  // namespace
}  // namespace tq::lib::s3path
