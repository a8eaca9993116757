// The instance group: one fresh runner per leaf on every build.
#include <gtest/gtest.h>

#include "commands/compute/instance/command.h"

namespace tq::commands::compute::instance {
namespace {

TEST(InstanceGroupTest, EachBuildMakesFreshRunners) {
  framework::CommandPtr first = Command();
  framework::CommandPtr second = Command();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->use, "instance");
  ASSERT_FALSE(first->sub_commands.empty());
  EXPECT_NE(first->sub_commands.front()->bind_runner, second->sub_commands.front()->bind_runner);
}

}  // namespace
}  // namespace tq::commands::compute::instance
