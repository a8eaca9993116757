#include "app/environment.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

#include "lib/clock/fake_clock.h"
#include "lib/fs/mem_file_system.h"

namespace tq::app {
namespace {

TEST(EnvironmentTest, WithDefaultsKeepsWhatIsSet) {
  std::ostringstream out;
  Environment env;
  env.fs = std::make_shared<lib::fs::MemFileSystem>();
  env.out = &out;
  env.args = std::vector<std::string>{"a", "b"};
  env.home_dir = "/home/x";
  env.build_parameters = std::make_shared<ConstantParams>(GetConstantParams("public"));

  auto done = env.WithDefaults();
  ASSERT_TRUE(done.ok()) << done.error();
  EXPECT_EQ(done->fs, env.fs);
  EXPECT_EQ(done->out, &out);
  EXPECT_EQ(*done->args, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(done->home_dir, "/home/x");
  EXPECT_EQ(done->err, &std::cerr);
  EXPECT_NE(done->clock, nullptr);
  EXPECT_NE(done->os_env, nullptr);
  EXPECT_TRUE(static_cast<bool>(done->rand));

  // The record passed in is unchanged, but the shared constants gained the application path.
  EXPECT_EQ(env.err, nullptr);
  EXPECT_EQ(env.clock, nullptr);
  EXPECT_EQ(done->build_parameters, env.build_parameters);
  EXPECT_EQ(env.build_parameters->application_path, "tq");
}

TEST(EnvironmentTest, AbsentArgumentsBecomeEmpty) {
  Environment env;
  env.home_dir = "/h";
  auto done = env.WithDefaults();
  ASSERT_TRUE(done.ok());
  ASSERT_TRUE(done->args.has_value());
  EXPECT_TRUE(done->args->empty());
  EXPECT_EQ(done->build_parameters->bin_name, "tq");
  EXPECT_TRUE(ProcessArgs(1, nullptr).empty());
}

TEST(EnvironmentTest, ConfigPath) {
  Environment env;
  env.build_parameters = std::make_shared<ConstantParams>(GetConstantParams("public"));
  env.home_dir = "/home/u/";
  EXPECT_EQ(env.ConfigPath(), "/home/u/.config/tarvon-rozuz/config.yaml");
}

TEST(EnvironmentTest, RandomBytes) {
  Environment env;
  env.home_dir = "/h";
  auto done = env.WithDefaults();
  ASSERT_TRUE(done.ok());
  std::vector<unsigned char> a(32), b(32);
  done->rand(a);
  done->rand(b);
  EXPECT_NE(a, b);
}

}  // namespace
}  // namespace tq::app
