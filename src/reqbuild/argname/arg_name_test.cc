#include "reqbuild/argname/arg_name.h"

#include <gtest/gtest.h>

namespace tq::reqbuild::argname {
namespace {

TEST(ArgNameTest, Table) {
  struct Case {
    std::vector<std::string> flags;
    std::vector<std::string> args;
    const char* name;
    const char* error;
  } cases[] = {
      {{}, {}, "", ""},
      {{"--name", "a"}, {}, "a", ""},
      {{}, {"b", "c"}, "b", ""},
      {{"--name", "a"}, {"b"}, "a", "positional argument can not be used with flag '--name'"},
  };
  for (const Case& c : cases) {
    cli::FlagSet fs("t");
    ArgName n;
    n.BindFlags(fs, "Name of the bus.");
    EXPECT_EQ(fs.Lookup("name")->usage, "Name of the bus.");
    ASSERT_TRUE(fs.Parse(c.flags).ok());
    lib::errors::Error err = n.Parse(c.args);
    EXPECT_EQ(err ? err.Text() : "", c.error);
    EXPECT_EQ(n.Value(), c.name);
  }
}

}  // namespace
}  // namespace tq::reqbuild::argname
