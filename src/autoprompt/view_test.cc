#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "autoprompt/model.h"
#include "autoprompt/term/style.h"
#include "autoprompt/term/width.h"
#include "autoprompt/test_tree.h"

namespace tq::autoprompt {
namespace {

using term::StripEscapes;

std::vector<Suggestion> Rows(int n) {
  std::vector<Suggestion> rows;
  for (int i = 1; i <= n; ++i) {
    Suggestion s;
    s.insert = s.display = "row" + std::to_string(i);
    rows.push_back(s);
  }
  return rows;
}

// First and last visible row and the counter line of the frame.
struct Window {
  std::string first, last, counter;
};

Window VisibleWindow(const Model& m) {
  std::vector<std::string> lines;
  std::string frame = StripEscapes(ViewContent(m));
  size_t start = 0;
  while (true) {
    size_t nl = frame.find('\n', start);
    lines.push_back(frame.substr(start, nl == std::string::npos ? nl : nl - start));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  Window w;
  for (const auto& l : lines) {
    if (l.rfind("row", 0) == 0) {
      if (w.first.empty()) w.first = l.substr(0, l.find(' '));
      w.last = l.substr(0, l.find(' '));
    }
    if (l.rfind("  [", 0) == 0) w.counter = l;
  }
  return w;
}

TEST(ViewTest, GoldenFrame) {
  testing::TestTree t = testing::MakeTestTree();
  Model m(t.root.get(), nullptr, nullptr, nullptr, {"comp"});
  m.Update(term::WindowSize{60, 20});
  EXPECT_EQ(StripEscapes(ViewContent(m)),
            "Tarvon Rozuz CLI auto-prompt\n"
            "\n"
            "tq comp \n"
            "\n"
            "compute                           Compute things\n"
            "\n"
            "↑↓ navigate · Tab apply · Enter run · Ctrl+R history · Ctrl+T context · F3 help · "
            "Esc/Ctrl+C/Ctrl+D abort");
  // The selected row is drawn bold, black on cyan; the title bold in colour 39.
  EXPECT_THAT(ViewContent(m), ::testing::HasSubstr("\x1b[1;30;46mcompute "));
  EXPECT_THAT(ViewContent(m), ::testing::StartsWith("\x1b[1;38;5;39mTarvon Rozuz CLI auto-prompt"));
}

TEST(ViewTest, EmptyListErrorHelpAndDebug) {
  testing::TestTree t = testing::MakeTestTree();
  Model m(t.root.get(), nullptr, nullptr, nullptr, {"compute", "instance", "get", "--folder-id"});
  m.Update(term::WindowSize{30, 20});
  m.suggestions.clear();
  m.submit_err = lib::errors::New("invalid command line string");
  m.help_visible = true;
  m.debug = true;
  m.debug_info = "pos=value";
  EXPECT_EQ(StripEscapes(ViewContent(m)),
            "Tarvon Rozuz CLI auto-prompt\n"
            "\n"
            "tq instance get --folder-id \n"
            "\n"
            "(no suggestions)\n"
            "\n"
            "↑↓ navigate · Tab apply · Enter run · Ctrl+R history · Ctrl+T context · F3 help · "
            "Esc/Ctrl+C/Ctrl+D abort\n"
            "input: invalid command line string\n"
            "\n"
            "help — tq compute instance get\n"
            "Shows one instance.\n"
            "\n"
            "--folder-id  [string]\n"
            "Folder of the instance.\n"
            "debug: pos=value                        ");
}

TEST(ViewTest, RowWindowFollowsTheSelection) {
  testing::TestTree t = testing::MakeTestTree();
  Model m(t.root.get(), nullptr, nullptr, nullptr, {});
  m.suggestions = Rows(30);
  struct Case {
    int height, selected;
    std::string first, last, counter;
  };
  for (const Case& tc : std::vector<Case>{
           {20, 0, "row1", "row13", "  [1/30]"},
           {20, 20, "row15", "row27", "  [21/30]"},
           {20, 29, "row18", "row30", "  [30/30]"},
           {0, 0, "row1", "row12", "  [1/30]"},
           {5, 0, "row1", "row3", "  [1/30]"},
           {10, 0, "row1", "row3", "  [1/30]"},
       }) {
    m.height = tc.height;
    m.selected = tc.selected;
    Window w = VisibleWindow(m);
    EXPECT_EQ(w.first, tc.first) << tc.height << "/" << tc.selected;
    EXPECT_EQ(w.last, tc.last) << tc.height << "/" << tc.selected;
    EXPECT_EQ(w.counter, tc.counter) << tc.height << "/" << tc.selected;
  }
  m.suggestions = Rows(3);
  m.selected = 0;
  EXPECT_EQ(VisibleWindow(m).counter, "");
}

TEST(ViewTest, LeftColumnAndCuts) {
  auto row = [](int display, int desc) {
    Suggestion s;
    s.display = std::string(static_cast<size_t>(display), 'd');
    s.description = std::string(static_cast<size_t>(desc), 'x');
    return s;
  };
  EXPECT_EQ(ComputeLeftWidth({row(31, 5)}, 100), 32);
  EXPECT_EQ(ComputeLeftWidth({row(50, 60)}, 100), 48);
  EXPECT_EQ(ComputeLeftWidth({row(40, 10)}, 60), 40);
  EXPECT_EQ(ComputeLeftWidth({row(40, 10)}, 0), 32);

  // Width 100: the description is cut to 50 cells.
  std::string line = StripEscapes(RenderRow(row(50, 60), false, 100, 48));
  EXPECT_EQ(term::StringWidth(line), 100);
  EXPECT_EQ(line, std::string(47, 'd') + "…  " + std::string(49, 'x') + "…");
  // Width 60: descriptions cut to 18 cells.
  line = StripEscapes(RenderRow(row(40, 30), false, 60, 40));
  EXPECT_EQ(term::StringWidth(line), 40 + 2 + 18);
  // Width unknown: nothing cut or filled.
  EXPECT_EQ(StripEscapes(RenderRow(row(3, 2), false, 0, 32)), "ddd  xx");

  Suggestion req;
  req.display = "--name";
  req.required = true;
  EXPECT_EQ(StripEscapes(RenderRow(req, false, 80, 32)), "(req) --name");
  Suggestion hint;
  hint.display = "loading";
  hint.hint = true;
  EXPECT_EQ(RenderRow(hint, true, 80, 32), "\x1b[2;3mloading\x1b[0m");
}

TEST(TruncateTest, CutsWholeCharacters) {
  EXPECT_EQ(term::Truncate("abcdef", 4), "abc…");
  EXPECT_EQ(term::Truncate("abcdef", 1), "…");
  EXPECT_EQ(term::Truncate("abcdef", 0), "");
  EXPECT_EQ(term::Truncate("abcdef", 6), "abcdef");
  EXPECT_EQ(term::Truncate("日本語", 4), "日…");
  EXPECT_EQ(term::Truncate("\x1b[1mabcdef", 3), "\x1b[1mab…");
}

TEST(RenderDebugTest, BlocksAtLeastFortyCells) {
  EXPECT_EQ(StripEscapes(RenderDebug("a\nb", 30)),
            "debug: a" + std::string(32, ' ') + "\ndebug: b" + std::string(32, ' '));
  std::string wrapped = StripEscapes(RenderDebug(std::string(40, 'z'), 40));
  EXPECT_EQ(wrapped,
            "debug: " + std::string(33, 'z') + "\n" + std::string(7, 'z') + std::string(33, ' '));
}

}  // namespace
}  // namespace tq::autoprompt
