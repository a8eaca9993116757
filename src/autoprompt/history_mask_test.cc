#include "autoprompt/history_mask.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tq::autoprompt {
namespace {

using ::testing::ElementsAreArray;

TEST(MaskUserDataFlagsTest, MasksBothForms) {
  struct Case {
    std::vector<std::string> in, out;
  };
  for (const Case& tc : std::vector<Case>{
           {{"compute", "instance", "create", "--user-data", "#cloud-config\npassword: x"},
            {"compute", "instance", "create", "--user-data", "***"}},
           {{"--metadata=ssh-keys=abc", "--name", "n"}, {"--metadata=***", "--name", "n"}},
           {{"--metadata", "--async"}, {"--metadata", "--async"}},
           {{"--metadata", "-x"}, {"--metadata", "***"}},
           {{"--user-data"}, {"--user-data"}},
           {{"--metadata-from-file", "a=b"}, {"--metadata-from-file", "a=b"}},
           {{"--", "--metadata", "v"}, {"--", "--metadata", "v"}},
       }) {
    EXPECT_THAT(MaskUserDataFlags(tc.in), ElementsAreArray(tc.out));
  }
}

}  // namespace
}  // namespace tq::autoprompt
