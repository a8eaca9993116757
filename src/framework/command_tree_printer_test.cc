#include "framework/command_tree_printer.h"

#include <gtest/gtest.h>

#include "framework/golden.h"
#include "framework/test_tree.h"

namespace tq::framework {
namespace {

using testing::Env;

// A key=value flag whose properties the short tree lists.
class PropertiesValue final : public cli::Value, public FlagSetValue {
 public:
  PropertiesValue() : set_("properties") {
    set_.SetSortFlags(false);
    set_.StringVarP(nullptr, "size", "", "", "Size.");
    set_.Int64VarP(nullptr, "count", "", 0, "Count.");
    set_.StringVarP(nullptr, "secret", "", "", "Hidden.");
    set_.MarkHidden("secret");
  }
  std::string String() const override { return ""; }
  cli::Error Set(std::string_view) override { return cli::Error(); }
  std::string Type() const override { return "properties"; }
  const cli::FlagSet& FlagSet() const override { return set_; }

 private:
  cli::FlagSet set_;
};

std::string PrintTree(bool full) {
  Env env;
  auto tree = testing::MakeTree(&env.deps);
  auto oslogin = testing::Node("oslogin", "Manage OS Login");
  oslogin->sub_commands = {testing::Leaf("get", "Get", std::make_shared<testing::FakeRunner>())};
  auto upper = testing::Node("Zeta", "Sorted before lower case");
  upper->sub_commands = {testing::Leaf("get", "Get", std::make_shared<testing::FakeRunner>())};
  tree.compute->sub_commands.push_back(oslogin);
  tree.compute->sub_commands.push_back(upper);
  tree.create->binders.push_back([](cli::FlagSet& f) {
    f.VarPF(std::make_shared<PropertiesValue>(), "disk-spec", "", "Disk `properties`.");
  });
  // The tree printer in place of the stand-in runner.
  tree.root->sub_commands.back()->bind_runner = std::make_shared<CMDTree>(tree.root.get());
  std::vector<std::string> args = {"commandTree"};
  if (full) args.push_back("--full");
  auto [node, err] = tree.root->ExecuteC(Context::Background(), args);
  EXPECT_FALSE(err) << err;
  return env.out.str();
}

TEST(CommandTreeTest, ShortForm) {
  const std::string out = PrintTree(false);
  EXPECT_EQ(out.find("oslogin"), std::string::npos);
  EXPECT_NE(out.find("instance|instances:"), std::string::npos);
  EXPECT_LT(out.find("Zeta:"), out.find("disk:"));
  EXPECT_EQ(out.find("--config"), std::string::npos);  // hidden flag
  testing::ExpectGolden("command_tree_short.yaml", out);
}

TEST(CommandTreeTest, FullForm) {
  const std::string out = PrintTree(true);
  EXPECT_NE(out.find("oslogin:"), std::string::npos);
  testing::ExpectGolden("command_tree_full.yaml", out);
}

TEST(CommandTreeTest, ArgumentsAreRefused) {
  Env env;
  auto tree = testing::MakeTree(&env.deps);
  tree.root->sub_commands.back()->bind_runner = std::make_shared<CMDTree>(tree.root.get());
  tree.root->sub_commands.back()->args = cli::NoArgs;
  auto [node, err] = tree.root->ExecuteC(Context::Background(), {"commandTree", "x"});
  ASSERT_TRUE(err);
  EXPECT_TRUE(
      err.Text().starts_with("execute command: unknown command \"x\" for \"tq commandTree\""));
}

}  // namespace
}  // namespace tq::framework
