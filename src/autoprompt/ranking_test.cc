#include "autoprompt/ranking.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "autoprompt/model.h"
#include "autoprompt/suggesters/resourceid.h"
#include "autoprompt/test_tree.h"

namespace tq::autoprompt {
namespace {

using ::testing::ElementsAre;

TEST(MatchScoreTest, PrefixBeatsSubstringBeatsInOrder) {
  struct Case {
    std::string query, candidate;
    int64_t score;
    bool matched;
  };
  for (const Case& tc : std::vector<Case>{
           {"get", "get", 999'997, true},
           {"get", "get-all", 999'993, true},
           {"get", "forget", 99'964, true},
           {"gt", "get", 17, true},
           {"xyz", "get", 0, false},
           {"GET", "get", 999'997, true},
           {"  get ", "get", 999'997, true},
           {"", "anything", 1, true},
           {"abc", "a-very-long-candidate-with-b-and-c", 30 - 34, true},
           // Letters of every script are lower-cased; lengths stay those of the candidate.
           {"ТЕСТ", "тест-1", 1'000'000 - 10, true},
           {"\u00c4RGER", "Ärger", 1'000'000 - 6, true},
           {"ß", "STRASSE", 0, false},
       }) {
    auto [score, matched] = MatchScore(tc.query, tc.candidate);
    EXPECT_EQ(matched, tc.matched) << tc.query << " / " << tc.candidate;
    if (tc.matched) EXPECT_EQ(score, tc.score) << tc.query << " / " << tc.candidate;
  }
}

TEST(ScoreOfTest, AnAliasLendsItsScore) {
  EXPECT_EQ(ScoreOf("ru", "compute", {"ruz"}), std::make_pair(int64_t{999'997}, true));
  EXPECT_EQ(ScoreOf("co", "compute", {"comp"}), std::make_pair(int64_t{999'996}, true));
  EXPECT_FALSE(ScoreOf("zz", "compute", {"ruz"}).second);
}

TEST(SortByScoreTest, TiersThenScoreThenDisplay) {
  std::vector<Suggestion> rows = {
      {.display = "g", .global = true, .score = 100},
      {.display = "b", .score = 5},
      {.display = "a", .score = 5},
      {.display = "r", .required = true, .score = 1},
      {.display = "c", .score = 9},
  };
  SortByScore(rows);
  std::vector<std::string> order;
  for (const auto& r : rows) order.push_back(r.display);
  EXPECT_THAT(order, ElementsAre("r", "c", "a", "b", "g"));
}

TEST(ReplaceLastTokenTest, ReplacesTheWordAtTheEnd) {
  EXPECT_EQ(ReplaceLastToken("tq compute ins", "ins", "instance"), "tq compute instance");
  EXPECT_EQ(ReplaceLastToken("tq compute  \t", "", "instance"), "tq compute instance");
  EXPECT_EQ(ReplaceLastToken("", "", "compute"), "compute");
  EXPECT_EQ(ReplaceLastToken("tq compute list", "ins", "instance"), "tq compute listinstance");
}

TEST(FlagDescriptionTest, TypeAndFirstLine) {
  EXPECT_EQ(FlagDescription({.type = "string", .usage = "Folder.\nMore."}), "[string] Folder.");
  EXPECT_EQ(FlagDescription({.type = "", .usage = "Only usage"}), "Only usage");
  EXPECT_EQ(FlagDescription({}), "");
}

std::vector<std::string> Displays(const std::vector<Suggestion>& rows) {
  std::vector<std::string> out;
  for (const auto& r : rows) out.push_back(r.display);
  return out;
}

TEST(SuggestionsTest, SubcommandsAndFlags) {
  testing::TestTree t = testing::MakeTestTree();
  Cursor c = ParseAt("", 0, t.root.get());
  EXPECT_THAT(Displays(SubcommandSuggestions(c)), ElementsAre("compute", "dns"));
  c = ParseAt("comp", 4, t.root.get());
  auto rows = SubcommandSuggestions(c);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].insert, "compute");
  EXPECT_EQ(rows[0].description, "Compute things");

  // The instance row shows the first line of its help only.
  c = ParseAt("compute ", 8, t.root.get());
  EXPECT_EQ(SubcommandSuggestions(c)[0].description, "Manage instances");

  // Required first, own flags, then global ones; used flags are left out.
  const std::string line = "compute instance get --name n ";
  c = ParseAt(line, static_cast<int>(line.size()), t.root.get());
  EXPECT_THAT(Displays(FlagSuggestions(c)),
              ElementsAre("--instance-id", "--async", "--folder-id", "--debug", "--profile"));

  // --fo is matched as fo: a prefix match beats a substring match.
  const std::string list = "compute instance list --fo";
  c = ParseAt(list, static_cast<int>(list.size()), t.root.get());
  EXPECT_THAT(Displays(FlagSuggestions(c)), ElementsAre("--info"));
  const std::string list2 = "compute instance list --in";
  c = ParseAt(list2, static_cast<int>(list2.size()), t.root.get());
  EXPECT_THAT(Displays(FlagSuggestions(c)), ElementsAre("--info", "--region"));
}

ValueInputs Inputs(cli::Command* root) {
  ValueInputs in;
  in.root = root;
  in.registry = std::make_shared<suggesters::Registry>();
  return in;
}

TEST(SuggestionsTest, ValuesComeFromTheRegistry) {
  testing::TestTree t = testing::MakeTestTree();
  ValueInputs in = Inputs(t.root.get());

  std::string line = "compute instance list --zone ru-";
  auto [rows, info] =
      ValueSuggestionsWithDebug(in, ParseAt(line, static_cast<int>(line.size()), t.root.get()));
  EXPECT_THAT(Displays(rows), ElementsAre("ru-a", "ru-b"));
  EXPECT_EQ(info, "pos=value flag=zone found=true kind= sdk=false folder= items=2 shown=2");

  line = "compute instance list --region k";
  std::tie(rows, info) =
      ValueSuggestionsWithDebug(in, ParseAt(line, static_cast<int>(line.size()), t.root.get()));
  EXPECT_THAT(Displays(rows), ElementsAre("kz"));

  line = "compute instance list --nothing ";
  std::tie(rows, info) =
      ValueSuggestionsWithDebug(in, ParseAt(line, static_cast<int>(line.size()), t.root.get()));
  EXPECT_TRUE(rows.empty());
  EXPECT_EQ(info, "pos=value flag=nothing found=false kind= sdk=false folder= items=0");
}

TEST(SuggestionsTest, LiveListerErrorsAndHints) {
  testing::TestTree t = testing::MakeTestTree();
  ValueInputs in = Inputs(t.root.get());
  const std::string line = "compute instance list --subnet-id ";
  Cursor c = ParseAt(line, static_cast<int>(line.size()), t.root.get());
  EXPECT_TRUE(ShouldComputeAsync(c));

  // Without an SDK the lister is not called: the single hint row.
  suggesters::SharedRegistry().Register(
      "test.subnet", [](const framework::Context&, const suggesters::Deps&) {
        return suggesters::SuggestResult(lib::errors::New("must not run"));
      });
  auto [rows, info] = ValueSuggestionsWithDebug(in, c);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].display, "<auth required>");
  EXPECT_TRUE(rows[0].hint);
}

}  // namespace
}  // namespace tq::autoprompt
