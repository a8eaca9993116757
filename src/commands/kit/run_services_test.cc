// Which containers offer the run's services, and the call context ending with the run.
#include "commands/kit/run_services.h"

#include <gtest/gtest.h>

#include "commands/kit/command_test_util.h"

namespace tq::commands::kit {
namespace {

TEST(RunServicesTest, ContainerItselfOrNone) {
  std::ostringstream out, err;
  lib::fs::MemFileSystem fs;
  lib::clock::FakeClock clock;
  framework::BasicDependencies plain(out, err, fs, clock);
  EXPECT_EQ(ServicesOf(&plain), nullptr);
  testing::TestRunDependencies own(out, err, fs, clock);
  EXPECT_EQ(ServicesOf(&own), static_cast<RunServices*>(&own));
}

TEST(RunServicesTest, CallContextEndsWithTheRun) {
  std::ostringstream out, err;
  lib::fs::MemFileSystem fs;
  lib::clock::FakeClock clock;
  testing::TestRunDependencies deps(out, err, fs, clock);
  deps.profile.folder_id = "f1";
  auto [ctx, cancel] = framework::Context::Background().WithCancel();
  kit::Run run(ctx, &deps);
  EXPECT_EQ(run.FolderID(), "f1");
  EXPECT_FALSE(run.call_ctx().Done());
  cancel();
  EXPECT_TRUE(run.call_ctx().Done());
}

}  // namespace
}  // namespace tq::commands::kit
