#include "autoprompt/model.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "autoprompt/suggesters/resourceid.h"
#include "autoprompt/test_tree.h"
#include "interactive/history_store.h"
#include "lib/clock/fake_clock.h"
#include "lib/fs/mem_file_system.h"

namespace tq::autoprompt {
namespace {

using ::testing::ElementsAre;

term::Key K(const std::string& name) { return term::Key{"", name, false}; }
term::Key T(const std::string& text) {
  return term::Key{text, text == " " ? "space" : text, false};
}

void Type(Model& m, const std::string& text) {
  for (char c : text) m.Update(T(std::string(1, c)));
}

TEST(FilterArgsTest, DropsTheModeFlagsAndQuotes) {
  EXPECT_THAT(
      FilterArgs({"compute", "instance", "list", "--cli-auto-prompt", "--no-cli-auto-prompt=true"}),
      ElementsAre("compute", "instance", "list"));
  testing::TestTree t = testing::MakeTestTree();
  // Each argument is quoted so that Enter gives the same words back.
  Model m(t.root.get(), nullptr, nullptr, nullptr, {"compute", "--name", "a b", "it's"});
  EXPECT_EQ(m.input.Value(), "compute --name 'a b' 'it'\\''s'");
  m.Update(K("enter"));
  EXPECT_THAT(m.final_args, ElementsAre("compute", "--name", "a b", "it's"));
}

TEST(ModelTest, InputWidthFollowsTheWindow) {
  testing::TestTree t = testing::MakeTestTree();
  Model m(t.root.get(), nullptr, nullptr, nullptr, {});
  EXPECT_EQ(m.input.Width(), 80);
  m.Update(term::WindowSize{60, 20});
  EXPECT_EQ(m.input.Width(), 55);
  m.Update(term::WindowSize{20, 20});
  EXPECT_EQ(m.input.Width(), 20);
}

TEST(ModelTest, TabAppliesTheSelectedRow) {
  testing::TestTree t = testing::MakeTestTree();
  Model m(t.root.get(), nullptr, nullptr, nullptr, {});
  Type(m, "comp");
  ASSERT_FALSE(m.suggestions.empty());
  EXPECT_EQ(m.suggestions[0].display, "compute");
  m.Update(K("tab"));
  EXPECT_EQ(m.input.Value(), "compute ");
  EXPECT_EQ(m.suggestions[0].display, "instance");
  m.Update(K("tab"));
  Type(m, "get --fo");
  EXPECT_EQ(m.suggestions[0].display, "--folder-id");
  m.Update(K("tab"));
  EXPECT_EQ(m.input.Value(), "compute instance get --folder-id ");
  EXPECT_EQ(m.input.Position(), static_cast<int>(m.input.Value().size()));

  // Down and Up stop at the ends.
  m.input.SetValue("compute instance ");
  m.UpdateSuggestions();
  m.Update(K("up"));
  EXPECT_EQ(m.selected, 0);
  m.Update(K("down"));
  m.Update(K("down"));
  m.Update(K("down"));
  EXPECT_EQ(m.selected, 1);
  // Moving the cursor changes nothing in the list.
  auto before = m.suggestions;
  m.Update(K("left"));
  EXPECT_EQ(m.suggestions, before);
  EXPECT_EQ(m.selected, 1);
}

TEST(ModelTest, EnterEscAndControlKeys) {
  testing::TestTree t = testing::MakeTestTree();
  {
    Model m(t.root.get(), nullptr, nullptr, nullptr, {});
    term::Cmd cmd = m.Update(K("enter"));
    EXPECT_TRUE(cmd.quit);
    EXPECT_TRUE(m.final_args.empty());
    EXPECT_FALSE(m.aborted);
  }
  {
    Model m(t.root.get(), nullptr, nullptr, nullptr, {});
    Type(m, "compute 'x");
    EXPECT_FALSE(m.Update(K("enter")).quit);
    ASSERT_TRUE(m.submit_err);
    EXPECT_EQ(m.submit_err.Text(), "invalid command line string");
    m.Update(K("tab"));  // only a text change clears the error
    EXPECT_TRUE(m.submit_err);
    Type(m, "'");
    EXPECT_FALSE(m.submit_err);
    EXPECT_TRUE(m.Update(K("enter")).quit);
    EXPECT_THAT(m.final_args, ElementsAre("compute", "x"));
  }
  for (const char* key : {"esc", "ctrl+c", "ctrl+d"}) {
    Model m(t.root.get(), nullptr, nullptr, nullptr, {});
    EXPECT_TRUE(m.Update(K(key)).quit) << key;
    EXPECT_TRUE(m.aborted) << key;
  }
  Model m(t.root.get(), nullptr, nullptr, nullptr, {});
  m.Update(K("f3"));
  m.Update(K("f4"));
  EXPECT_TRUE(m.help_visible);
  EXPECT_TRUE(m.debug);
  // Typed "f" and "2" are text, never F2.
  Type(m, "f2");
  EXPECT_EQ(m.input.Value(), "f2");
  EXPECT_EQ(m.state, ViewState::kCompose);
}

TEST(ModelTest, LiveValuesLoadAfterTheDebounceAndLateResultsAreDropped) {
  testing::TestTree t = testing::MakeTestTree();
  suggesters::SharedRegistry().Register(
      "test.subnet", [](const framework::Context&, const suggesters::Deps&) {
        return suggesters::SuggestResult(lib::errors::New("must not run without a client"));
      });
  Model m(t.root.get(), nullptr, nullptr, nullptr, {});
  Type(m, "compute instance list --subnet-id ");
  ASSERT_EQ(m.suggestions.size(), 1u);
  EXPECT_EQ(m.suggestions[0].display, "loading subnet-id…");
  EXPECT_TRUE(m.suggestions[0].hint);
  const uint64_t seq = m.input_seq;
  // Tab on the loading row does nothing.
  m.Update(K("tab"));
  EXPECT_EQ(m.input.Value(), "compute instance list --subnet-id ");

  // An outdated tick does nothing; the current one starts the background load.
  EXPECT_FALSE(static_cast<bool>(m.Update(DebounceMsg{seq - 1})));
  term::Cmd load = m.Update(DebounceMsg{seq});
  ASSERT_TRUE(static_cast<bool>(load.run));
  m.Update(load.run());
  EXPECT_EQ(m.suggestions[0].display, "<auth required>");

  // After the cursor moves to a flag name (a synchronous list), a late result with the old
  // number no longer applies.
  const uint64_t live = m.input_seq;
  m.Update(K("ctrl+u"));
  auto now = m.suggestions;
  ASSERT_FALSE(now.empty());
  EXPECT_EQ(now[0].display, "compute");
  m.Update(SuggestionsReadyMsg{live, {{.display = "stale"}}, "late"});
  EXPECT_EQ(m.suggestions, now);
}

TEST(HistorySearchTest, FindsRecallsAndRestores) {
  testing::TestTree t = testing::MakeTestTree();
  auto fs = std::make_shared<lib::fs::MemFileSystem>();
  auto clock = std::make_shared<lib::clock::FakeClock>();
  Environment env;
  env.fs = fs;
  env.clock = clock;
  env.home_dir = "/home/u";
  env.has_build = true;
  env.bin_name = "tq";
  env.home_config_path = ".config/tarvon-rozuz/config.yaml";
  auto store = interactive::Store::New(fs, clock, env.home_dir, env.home_config_path);
  ASSERT_TRUE(store.has_value());
  ASSERT_FALSE(store->Append({"compute", "instance", "list"}, 0));
  ASSERT_FALSE(store->Append({"dns", "zone", "get", "--name", "a b"}, 2));
  ASSERT_FALSE(store->Append({"compute", "instance", "list"}, 0));

  Model m(t.root.get(), &env, nullptr, nullptr, {"dns"});
  m.Update(K("ctrl+r"));
  EXPECT_EQ(m.state, ViewState::kHistorySearch);
  EXPECT_EQ(m.input.Prompt(), "history-search: ");
  EXPECT_EQ(m.debug_info, "history entries=3");
  ASSERT_EQ(m.suggestions.size(), 2u);
  EXPECT_EQ(m.suggestions[0].display, "compute instance list");
  EXPECT_EQ(m.suggestions[1].display, "dns zone get --name 'a b'");
  EXPECT_THAT(m.suggestions[1].description, ::testing::EndsWith(" exit=2"));

  Type(m, "ZONE");
  ASSERT_EQ(m.suggestions.size(), 1u);
  m.Update(K("enter"));
  EXPECT_EQ(m.state, ViewState::kCompose);
  EXPECT_EQ(m.input.Prompt(), "tq ");
  EXPECT_EQ(m.input.Value(), "dns zone get --name 'a b'");
  m.Update(K("enter"));
  EXPECT_THAT(m.final_args, ElementsAre("dns", "zone", "get", "--name", "a b"));

  Model back(t.root.get(), &env, nullptr, nullptr, {"dns"});
  back.Update(K("ctrl+r"));
  Type(back, "xyz");
  back.Update(K("esc"));
  EXPECT_EQ(back.state, ViewState::kCompose);
  EXPECT_EQ(back.input.Value(), "dns");
}

}  // namespace
}  // namespace tq::autoprompt
