#include "lib/format/format.h"

#include <gtest/gtest.h>

namespace tq::lib::format {
namespace {

TEST(Format, KnownNamesInHelpOrder) {
  std::vector<std::string> names;
  for (const Format& f : KnownFormats()) names.push_back(f.String());
  EXPECT_EQ(names, (std::vector<std::string>{"text", "yaml", "json", "table", "summary"}));
  EXPECT_EQ(Format("yaml"), KnownFormats()[1]);
}

}  // namespace
}  // namespace tq::lib::format
