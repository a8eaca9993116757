#include "interactive/interactive.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <ext/stdio_filebuf.h>
#include <sstream>
#include <thread>

#include "lib/errors/client_error.h"

namespace tq::interactive {
namespace {

struct YesNoCase {
  std::string input;
  YesNo default_answer;
  bool want;
  std::string want_out;
};

TEST(InteractiveTest, InputYesOrNo) {
  const std::string again = "Please enter 'yes' or 'no': ";
  const YesNoCase cases[] = {
      {"YES\n", YesNo::kNo, true, "Are you sure?[y/N] "},
      {"Y\n", YesNo::kNo, true, "Are you sure?[y/N] "},
      {"No\n", YesNo::kYes, false, "Are you sure?[Y/n] "},
      {"\n", YesNo::kNo, false, "Are you sure?[y/N] "},
      {"\n", YesNo::kYes, true, "Are you sure?[Y/n] "},
      {"y\r\n", YesNo::kNo, true, "Are you sure?[y/N] "},
      {" y\nmaybe\nn\n", YesNo::kYes, false, "Are you sure?[Y/n] " + again + again},
  };
  for (const auto& c : cases) {
    std::istringstream in(c.input);
    std::ostringstream out;
    Interactive prompt(in, out);
    auto got = prompt.InputYesOrNo("Are you sure?", c.default_answer);
    ASSERT_TRUE(got.ok()) << c.input << ": " << got.error();
    EXPECT_EQ(*got, c.want) << c.input;
    EXPECT_EQ(out.str(), c.want_out) << c.input;
  }
}

TEST(InteractiveTest, EndOfInputIsAnErrorNotTheDefault) {
  for (const char* input : {"", "y", " y\n"}) {
    std::istringstream in(input);
    std::ostringstream out;
    Interactive prompt(in, out);
    auto got = prompt.InputYesOrNo("Sure? ", YesNo::kYes);
    ASSERT_FALSE(got.ok()) << input;
    EXPECT_EQ(got.error().Text(), "read line: EOF");
    EXPECT_TRUE(lib::errors::Is(got.error(), ErrEof()));
  }
}

struct OptionCase {
  std::string input;
  int default_option;  // 0: InputOption
  int want;
  std::string want_tail;
};

TEST(InteractiveTest, InputOption) {
  const std::vector<std::string> options = {"alpha", "beta", "gamma"};
  const std::string listing = "Pick one\n [1] alpha\n [2] beta\n [3] gamma\n";
  const std::string again = "Please enter a value between 1 and 3: ";
  const OptionCase cases[] = {
      {"1\n", 0, 0, "Please enter your numeric choice: "},
      {"3\n", 0, 2, "Please enter your numeric choice: "},
      {"0\n4\ntwo\n\n+2\n", 0, 1,
       "Please enter your numeric choice: " + again + again + again + again},
      {"-1\n 2\n2 \n3\n", 0, 2, "Please enter your numeric choice: " + again + again + again},
      {"\n", 2, 1, "Please enter your numeric choice (2 default): "},
      {"x\n3\n", 2, 2, "Please enter your numeric choice (2 default): " + again},
      {"1\r\n", 3, 0, "Please enter your numeric choice (3 default): "},
  };
  for (const auto& c : cases) {
    std::istringstream in(c.input);
    std::ostringstream out;
    Interactive prompt(in, out);
    auto got = c.default_option == 0
                   ? prompt.InputOption("Pick one", options)
                   : prompt.InputOptionWithDefault("Pick one", options, c.default_option);
    ASSERT_TRUE(got.ok()) << c.input << ": " << got.error();
    EXPECT_EQ(*got, c.want) << c.input;
    EXPECT_EQ(out.str(), listing + c.want_tail) << c.input;
  }
}

TEST(InteractiveTest, CallerErrors) {
  std::istringstream in("1\n");
  std::ostringstream out;
  Interactive prompt(in, out);
  EXPECT_EQ(prompt.InputOption("p", {}).error().Text(), "InputOption: empty options list");
  EXPECT_EQ(prompt.InputOptionWithDefault("p", {}, 1).error().Text(),
            "InputOptionWithDefault: empty options list");
  EXPECT_EQ(prompt.InputOptionWithDefault("p", {"a"}, 2).error().Text(),
            "InputOptionWithDefault: invalid default option parameter 2");
  EXPECT_EQ(prompt.InputOptionWithDefault("p", {"a"}, 0).error().Text(),
            "InputOptionWithDefault: invalid default option parameter 0");
  EXPECT_EQ(out.str(), "");
}

TEST(InteractiveTest, ReadFailuresBecomeClientErrors) {
  std::istringstream in("partial");
  std::ostringstream out;
  Interactive prompt(in, out);
  auto text = prompt.InputString("Name: ");
  ASSERT_FALSE(text.ok());
  auto client = lib::errors::As<lib::errors::ClientError>(text.error());
  ASSERT_NE(client, nullptr);
  EXPECT_EQ(client->messages(), (std::vector<std::string>{"input read", "read line: EOF"}));

  std::istringstream empty("");
  Interactive chooser(empty, out);
  auto choice = chooser.InputOption("p", {"a"});
  ASSERT_FALSE(choice.ok());
  client = lib::errors::As<lib::errors::ClientError>(choice.error());
  ASSERT_NE(client, nullptr);
  EXPECT_EQ(client->messages(), (std::vector<std::string>{"read choice", "read line: EOF"}));
}

TEST(InteractiveTest, InputStringKeepsInnerBlanks) {
  std::istringstream in("  my name \t\r\n");
  std::ostringstream out;
  Interactive prompt(in, out);
  auto got = prompt.InputString("Name: ");
  ASSERT_TRUE(got.ok());
  EXPECT_EQ(*got, "  my name \t");
  EXPECT_EQ(out.str(), "Name: ");
}

TEST(InteractiveTest, WriteFailures) {
  std::istringstream in("y\n");
  std::ostringstream out;
  out.setstate(std::ios::badbit);
  Interactive prompt(in, out);
  EXPECT_EQ(prompt.Print("x").Text(), "interactive print: write error");
  EXPECT_EQ(prompt.Println("x").Text(), "interactive println: write error");
  EXPECT_EQ(prompt.Printf("%d", 1).Text(), "interactive printf: write error");
  // A question whose prompt cannot be written ends without reading.
  EXPECT_EQ(prompt.InputYesOrNo("Sure? ", YesNo::kNo).error().Text(),
            "interactive print: write error");
  auto option = prompt.InputOption("p", {"a"});
  auto client = lib::errors::As<lib::errors::ClientError>(option.error());
  ASSERT_NE(client, nullptr);
  EXPECT_EQ(client->messages()[0], "welcome print");
}

// The answer typed on a terminal: the line discipline ends it with "\n" (Enter
// sends "\r", mapped by ICRNL), and "\r\n" written to the terminal as is is
// also accepted.
TEST(InteractiveTest, AnswersFromATerminal) {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  termios mode{};
  ASSERT_EQ(tcgetattr(slave, &mode), 0);
  mode.c_lflag &= ~static_cast<tcflag_t>(ECHO);  // keep the master side free of echoes
  ASSERT_EQ(tcsetattr(slave, TCSANOW, &mode), 0);

  __gnu_cxx::stdio_filebuf<char> in_buf(dup(slave), std::ios::in);
  __gnu_cxx::stdio_filebuf<char> out_buf(dup(slave), std::ios::out);
  std::istream in(&in_buf);
  std::ostream out(&out_buf);
  Interactive prompt(in, out);

  ASSERT_EQ(write(master, "No\r", 3), 3);
  auto no = prompt.InputYesOrNo("Delete? ", YesNo::kYes);
  ASSERT_TRUE(no.ok()) << no.error();
  EXPECT_FALSE(*no);
  ASSERT_EQ(write(master, "2\r", 2), 2);
  auto choice = prompt.InputOptionWithDefault("Zone", {"a", "b"}, 1);
  ASSERT_TRUE(choice.ok()) << choice.error();
  EXPECT_EQ(*choice, 1);

  std::string shown;
  char buf[512];
  ssize_t n = read(master, buf, sizeof buf);  // the output side maps "\n" to "\r\n"
  ASSERT_GT(n, 0);
  shown.assign(buf, static_cast<size_t>(n));
  EXPECT_EQ(shown.substr(0, 15), "Delete? [Y/n] Z");
  close(slave);
  close(master);
}

}  // namespace
}  // namespace tq::interactive
