// The registration hangs the instance group under the compute v0 tree.
#include <gtest/gtest.h>

#include "commands/compute/instance/command.h"
#include "commands/roots/service_roots.h"

namespace tq::commands::compute::instance {
namespace {

TEST(RegisterInstanceCommandsTest, InjectsTheGroupIntoComputeV0) {
  const size_t before = roots::TreeInjections("compute", "v0").size();
  RegisterInstanceCommands();
  auto& injections = roots::TreeInjections("compute", "v0");
  ASSERT_EQ(injections.size(), before + 1);
  framework::CommandList commands = injections.Apply({});
  ASSERT_FALSE(commands.empty());
  EXPECT_EQ(commands.back()->use, "instance");
  // Each application builds fresh runners.
  framework::CommandList again = injections.Apply({});
  EXPECT_NE(again.back()->sub_commands.front()->bind_runner,
            commands.back()->sub_commands.front()->bind_runner);
}

}  // namespace
}  // namespace tq::commands::compute::instance
