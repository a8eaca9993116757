#include "reqbuild/requestfile/loader.h"

#include <gmock/gmock.h>
#include <google/protobuf/text_format.h>
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "lib/fs/mem_file_system.h"
#include "reqbuild/requestfile/test_util.h"
#include "schema/pool.h"

namespace tq::reqbuild::requestfile {
namespace {

using ::testing::UnorderedElementsAre;

std::string Text(const google::protobuf::Message& m) {
  std::string out;
  google::protobuf::TextFormat::Printer p;
  p.SetSingleLineMode(true);
  p.PrintToString(m, &out);
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// A command with the loader's flags and the request's own, its file system
// holding "req.json" when given, and its standard streams.
struct Command {
  explicit Command(const std::string& file = "", const std::string& stdin_text = "")
      : message(schema::NewMessage(kThing)), fs("test"), in(stdin_text) {
    request = {message.get(), &TestViews().Of(message->GetDescriptor()), &TestViews()};
    auto bound = loader.BindCommandFlags(&fs, request, true);
    EXPECT_TRUE(bound.ok()) << bound.error();
    if (bound.ok()) load = bound.value();
    if (!file.empty()) EXPECT_FALSE(files.WriteFile("req.json", file, 0600));
  }

  // Parses, runs the flags' load step and prepares the request; "" or the error.
  std::string Run(const std::vector<std::string>& args) {
    if (cli::Error err = fs.Parse(args); !err.ok()) return err.message();
    if (lib::errors::Error err = load()) return err.Text();
    auto handled = loader.PrepareCommandRequest(request, {&files, &in, &out}, &meta);
    if (!handled.ok()) return handled.error().Text();
    this->handled = handled.value();
    return "";
  }

  std::unique_ptr<google::protobuf::Message> message;
  Request request;
  cli::FlagSet fs;
  RequestLoader loader;
  flags::FlagsLoad load;
  lib::fs::MemFileSystem files;
  std::istringstream in;
  std::ostringstream out;
  RequestBodyMeta meta;
  bool handled = false;
};

TEST(RequestLoaderTest, LoadsIntoTheRequest) {
  struct Case {
    std::string label;
    std::string file;
    std::vector<std::string> args;
    std::string want;
  };
  const std::vector<Case> cases = {
      {"JSON file values replace flags; other flags stay",
       R"({"name": "file", "spec": {"size": 3}})",
       {"--name", "flag", "--thing-id", "t1", "--spec", "size=1,on=true"},
       R"(thing_id: "t1" name: "file" spec { size: 3 on: true })"},
      {"YAML with 1.1 booleans and quoted numbers",
       "spec:\n  on: yes\n  size: \"12\"\ntags: [a, b]\n",
       {},
       R"(spec { size: 12 on: true } tags: "a" tags: "b")"},
      {"a quoted boolean is accepted", R"({"spec": {"on": "true"}})", {}, "spec { on: true }"},
      {"a number for a text-carried field is written as text", R"({"quota": 50})", {}, "quota: 50"},
      {"a flat oneof member moves into its group",
       R"({"subnet_id": "s1"})",
       {},
       R"(subnet_id: "s1")"},
      {"a flat member is dropped when the group names one",
       R"({"subnet_id": "s1", "network": {"public_address": {"address": "a"}}})",
       {},
       R"(public_address { address: "a" })"},
      {"an empty file changes nothing", "", {"--name", "flag"}, R"(name: "flag")"},
      {"a file of blanks changes nothing", "  \n ", {"--name", "flag"}, R"(name: "flag")"},
      {"null changes nothing", "null", {"--name", "flag"}, R"(name: "flag")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Command cmd(c.file.empty() ? " " : c.file);
    if (c.file.empty()) ASSERT_FALSE(cmd.files.WriteFile("req.json", "", 0600));
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"-r", "req.json"});
    ASSERT_EQ(cmd.Run(args), "");
    EXPECT_FALSE(cmd.handled);
    EXPECT_EQ(Text(*cmd.message), c.want);
  }
}

TEST(RequestLoaderTest, MetaOfTheFile) {
  Command cmd(R"({"name": "x", "update_mask": {"paths": ["name"]}, "labels": {}})");
  ASSERT_EQ(cmd.Run({"-r", "req.json"}), "");
  EXPECT_TRUE(cmd.meta.has_update_mask_key);
  EXPECT_THAT(cmd.meta.top_level_keys, UnorderedElementsAre("name", "labels"));
}

TEST(RequestLoaderTest, StandardInput) {
  for (const std::string path : {"-", "@"}) {
    Command cmd("", R"({"name": "in"})");
    ASSERT_EQ(cmd.Run({"--request-file", path}), "");
    EXPECT_EQ(Text(*cmd.message), R"(name: "in")");
  }
  // Standard input that never ends is cut off at the bound.
  Command endless("", std::string((64 << 20) + 1, ' '));
  EXPECT_EQ(endless.Run({"--request-file", "-"}),
            "loading request with meta: read request from stdin: read standard input: input is "
            "too large (over 64 MiB)");
}

TEST(RequestLoaderTest, Failures) {
  struct Case {
    std::string file;
    std::vector<std::string> args;
    std::string want_prefix;
  };
  const std::vector<Case> cases = {
      {"",
       {"-r", "missing.json"},
       "loading request with meta: request file 'missing.json' open failed\n"},
      {"[1]",
       {"-r", "req.json"},
       "loading request with meta: failed to inspect request data from 'req.json'\n"
       "unmarshal request body meta as yaml: "},
      {R"({"nmae": "x"})",
       {"-r", "req.json"},
       "loading request with meta: failed to parse request data from 'req.json'\n"
       "json: unknown field \"nmae\""},
      {"a: b: c\n",
       {"-r", "req.json"},
       "loading request with meta: failed to inspect request data from 'req.json'\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Command cmd(c.file);
    EXPECT_THAT(cmd.Run(c.args), ::testing::StartsWith(c.want_prefix));
  }
}

TEST(RequestLoaderTest, KindMismatchesAsSnippets) {
  // Stdin: the snippet names "<stdin>", the outer line the value as typed.
  Command cmd("", "{\n  \"nmae\": 1,\n  \"spec\": {\"size\": \"x\"}\n}");
  EXPECT_EQ(cmd.Run({"-r", "-"}),
            "loading request with meta: failed to parse request data from '-'\n"
            " --> <stdin>:3:20\n"
            "   |\n"
            " 1 | {\n"
            " 2 |   \"nmae\": 1,\n"
            " 3 |   \"spec\": {\"size\": \"x\"}\n"
            "   |                    ^ expected int, got string\n"
            " 4 | }");

  // A text-carried number that does not fit the field.
  Command quota(R"({"quota": 2.5})");
  EXPECT_EQ(quota.Run({"-r", "req.json"}),
            "loading request with meta: failed to parse request data from 'req.json'\n"
            " --> req.json:1:11\n"
            "   |\n"
            " 1 | {\"quota\": 2.5}\n"
            "   |           ^^^ expected int string (e.g. \"42\"), got \"2.5\"");
}

TEST(RequestLoaderTest, ExamplesAreHandledWithoutReadingTheFile) {
  Command both("{not read");
  ASSERT_EQ(both.Run({"--example-json", "-e", "-r", "req.json"}), "");
  EXPECT_TRUE(both.handled);
  EXPECT_THAT(both.out.str(), ::testing::StartsWith("color: COLOR_UNSPECIFIED | RED | BLUE\n"));

  Command json;
  ASSERT_EQ(json.Run({"--example-json"}), "");
  EXPECT_TRUE(json.handled);
  EXPECT_THAT(json.out.str(),
              ::testing::StartsWith("{\n  \"color\": \"COLOR_UNSPECIFIED | RED | BLUE\",\n"));
  EXPECT_NE(json.out.str().back(), '\n');
}

TEST(RequestLoaderTest, HiddenRequestFlagsStillWork) {
  auto message = schema::NewMessage(kThing);
  Request request{message.get(), &TestViews().Of(message->GetDescriptor()), &TestViews()};
  cli::FlagSet fs("get");
  RequestLoader loader;
  ASSERT_TRUE(loader.BindCommandFlags(&fs, request, false).ok());
  for (const char* name : {"request-file", "example-json", "example-yaml"}) {
    ASSERT_NE(fs.Lookup(name), nullptr);
    EXPECT_TRUE(fs.Lookup(name)->hidden) << name;
  }
  EXPECT_EQ(fs.Lookup("request-file")->shorthand, "r");
  EXPECT_EQ(fs.Lookup("example-yaml")->shorthand, "e");
}

TEST(RegisterFlagCompletionTest, RequestFileCompletesFileNames) {
  cli::Command cmd(cli::CommandSpec{.use = "update"});
  RequestLoader loader;
  ASSERT_TRUE(loader.BindFlags(&cmd.PersistentFlags(), nullptr).ok());
  ASSERT_FALSE(RegisterFlagCompletion(&cmd));
  const cli::Flag* f = cmd.PersistentFlags().Lookup("request-file");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->annotations.at(cli::kAnnotationFilenameExt),
            (std::vector<std::string>{"@", "-", "json", "yaml"}));

  cli::Command bare(cli::CommandSpec{.use = "bare"});
  EXPECT_TRUE(RegisterFlagCompletion(&bare));
}

}  // namespace
}  // namespace tq::reqbuild::requestfile
