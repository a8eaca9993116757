#include "autoprompt/tree.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "autoprompt/test_tree.h"

namespace tq::autoprompt {
namespace {

using ::testing::ElementsAre;

std::vector<std::string> Names(const std::vector<FlagInfo>& flags) {
  std::vector<std::string> out;
  for (const auto& f : flags) out.push_back(f.name);
  return out;
}

TEST(SubcommandsTest, ListsVisibleChildrenInTreeOrder) {
  testing::TestTree t = testing::MakeTestTree();
  std::vector<Subcommand> subs = Subcommands(t.compute);
  ASSERT_EQ(subs.size(), 2u);
  EXPECT_EQ(subs[0].name, "instance");
  EXPECT_TRUE(subs[0].has_children);
  EXPECT_EQ(subs[1].name, "old-instance");
  EXPECT_EQ(subs[1].deprecated, "use instance");
  EXPECT_FALSE(subs[1].has_children);
  std::vector<Subcommand> top = Subcommands(t.root.get());
  ASSERT_EQ(top.size(), 2u);  // the hidden service is left out
  EXPECT_EQ(top[0].aliases, std::vector<std::string>{"ruz"});
  EXPECT_TRUE(Subcommands(nullptr).empty());
}

TEST(SubcommandsTest, OnlyHiddenChildrenMeanNoChildren) {
  auto root = cli::Command::New({.use = "tq"});
  auto group = cli::Command::New({.use = "group"});
  group->AddCommand(cli::Command::New({.use = "x", .hidden = true}));
  root->AddCommand(group);
  EXPECT_FALSE(Subcommands(root.get())[0].has_children);
}

TEST(FlagsTest, RequiredFirstThenOwnThenInherited) {
  auto root = cli::Command::New({.use = "tq"});
  root->PersistentFlags().StringVarP(nullptr, "q", "", "", "");
  root->PersistentFlags().StringVarP(nullptr, "p", "", "", "");
  auto leaf = cli::Command::New({.use = "leaf", .run = testing::NoOp});
  leaf->Flags().StringVarP(nullptr, "c", "", "", "  usage c  ");
  leaf->Flags().StringVarP(nullptr, "a", "", "", "");
  leaf->Flags().StringVarP(nullptr, "b", "", "", "")->annotations["cli-v2:required"] = {"true"};
  leaf->Flags().StringVarP(nullptr, "not-req", "", "", "")->annotations["cli-v2:required"] = {
      "TRUE"};
  leaf->Flags().StringVarP(nullptr, "kind", "", "", "")->annotations["autoprompt:suggest"] = {"x.y",
                                                                                              "z"};
  leaf->PersistentFlags().StringVarP(nullptr, "own-persistent", "", "", "");
  leaf->Flags().StringVarP(nullptr, "gone", "", "", "")->hidden = true;
  root->AddCommand(leaf);

  std::vector<FlagInfo> flags = Flags(leaf.get());
  EXPECT_THAT(Names(flags),
              ElementsAre("b", "a", "c", "kind", "not-req", "own-persistent", "p", "q"));
  EXPECT_TRUE(flags[0].required);
  EXPECT_FALSE(flags[4].required);
  EXPECT_EQ(flags[2].usage, "usage c");
  EXPECT_EQ(flags[3].suggest_kind, "x.y");
  EXPECT_FALSE(flags[5].global);
  EXPECT_TRUE(flags[6].global);
  EXPECT_TRUE(flags[7].global);
  EXPECT_EQ(flags[0].type, "string");

  // Hidden flags are not listed but are found by name; the list is kept per node.
  EXPECT_NE(FlagByName(leaf.get(), "gone"), nullptr);
  EXPECT_NE(FlagByName(leaf.get(), "p"), nullptr);
  leaf->Flags().StringVarP(nullptr, "late", "", "", "");
  EXPECT_EQ(Flags(leaf.get()).size(), flags.size());
}

}  // namespace
}  // namespace tq::autoprompt
