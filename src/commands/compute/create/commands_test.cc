#include "commands/compute/create/commands.h"
#include "commands/compute/instance/command.h"

#include <gtest/gtest.h>

#include <set>

namespace tq::commands::compute::create {
namespace {

TEST(InstanceRunners, EveryVerbHangsInTheInstanceGroup) {
  auto runners = InstanceRunners();
  EXPECT_EQ(runners.size(), 12u);
  auto group = instance::Command(runners);
  std::set<std::string> leaves;
  for (const auto& cmd : group->sub_commands) {
    if (cmd->bind_runner) leaves.insert(framework::CommandName(*cmd));
  }
  for (const auto& [verb, factory] : runners) {
    EXPECT_TRUE(leaves.count(verb)) << verb;
    auto a = factory();
    auto b = factory();
    EXPECT_NE(a.get(), b.get()) << verb;  // each run gets a fresh runner
  }
}

}  // namespace
}  // namespace tq::commands::compute::create
