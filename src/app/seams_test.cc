#include "app/seams.h"

#include <gtest/gtest.h>

#include "app/runner.h"
#include "app/test_env.h"
#include "interactive/history_store.h"

namespace tq::app::seams {
namespace {

using Args = std::vector<std::string>;

TEST(RedactHistoryArgsTest, MasksSecrets) {
  const struct {
    Args in;
    Args want;
  } cases[] = {
      {{"config", "set", "token", "T"}, {"config", "set", "token", "***"}},
      {{"config", "set", "folder-id", "F"}, {"config", "set", "folder-id", "F"}},
      {{"config", "set", "service-account-key", "key.json", "--profile", "p"},
       {"config", "set", "service-account-key", "***", "--profile", "p"}},
      {{"--other-flag", "v", "config", "set", "token", "T"},
       {"--other-flag", "v", "config", "set", "token", "***"}},
      {{"config", "--other", "x", "set", "cloud-id", "C"},
       {"config", "***", "***", "***", "***", "***"}},
      {{"config", "set", "--other-flag"}, {"config", "set", "***"}},
      {{"config", "set"}, {"config", "set"}},
      {{"__complete", "config", "set", "token", "T"},
       {"__complete", "config", "set", "token", "***"}},
      {{"compute", "instance", "create", "--token=abc", "--name", "config"},
       {"compute", "instance", "create", "--token=***", "--name", "config"}},
      {{"compute", "instance", "get", "--password", "p"},
       {"compute", "instance", "get", "--password", "***"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RedactHistoryArgs(c.in), c.want) << ::testing::PrintToString(c.in);
  }
  EXPECT_EQ(RedactTraceLogArgs({"config", "set", "token", "T"}),
            (Args{"config", "set", "token", "***"}));
}

TEST(AppendCommandHistoryTest, RecordsRunsWithArguments) {
  testing::TestEnv t;
  AppendCommandHistory(t.env, {}, 0);  // a run that ended before the prompt decision
  auto store = interactive::Store::New(t.env.fs, t.env.clock, t.env.home_dir,
                                       t.env.build_parameters->home_config_path);
  ASSERT_TRUE(store.has_value());
  EXPECT_FALSE(t.env.fs->Stat(store->path()).ok());

  AppendCommandHistory(t.env, RedactHistoryArgs({"config", "set", "token", "T"}), 1);
  auto entries = store->Read(0);
  ASSERT_TRUE(entries.ok());
  ASSERT_EQ(entries->size(), 1u);
  EXPECT_EQ((*entries)[0].argv, (Args{"config", "set", "token", "***"}));
  EXPECT_EQ((*entries)[0].exit, 1);
}

}  // namespace
}  // namespace tq::app::seams
