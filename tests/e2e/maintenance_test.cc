// The completion scripts and the shell integration of the built tq, loaded into real shells:
// bash and zsh source the static scripts and complete with hand-set word lists, fish completes
// through "__complete", and the shell-init functions wrap a stand-in program.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_util.h"

namespace {

namespace fs = std::filesystem;
using tq::e2e::Outcome;
using tq::e2e::ReadFile;
using tq::e2e::Spawn;
using tq::e2e::TempDir;

void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

bool Have(const std::string& program) {
  for (const char* dir : {"/usr/bin", "/bin"}) {
    if (::access((std::string(dir) + "/" + program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool Contains(const std::vector<std::string>& list, const std::string& word) {
  for (const std::string& w : list) {
    if (w == word) return true;
  }
  return false;
}

// A temporary HOME with the output of one tq command saved as a file.
class Fixture {
 public:
  std::vector<std::string> Env() const {
    // The instance-metadata service at a closed loopback port keeps every run on this host.
    return {"HOME=" + home_.path(), "PATH=/usr/bin:/bin", "TMPDIR=" + home_.path(),
            "TQ_METADATA_ADDR=127.0.0.1:1"};
  }

  // Saves the standard output of `tq args...` as `name` in HOME; returns its path.
  std::string Save(const std::vector<std::string>& args, const std::string& name) {
    std::vector<std::string> argv = {TQ_BIN};
    argv.insert(argv.end(), args.begin(), args.end());
    Outcome got = Spawn(argv, Env());
    EXPECT_EQ(got.code, 0) << got.err;
    const std::string path = home_.path() + "/" + name;
    WriteFile(path, got.out);
    return path;
  }

  const std::string& home() const { return home_.path(); }

 private:
  TempDir home_;
};

// Quoted as one bash or zsh word.
std::string ShellWord(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

std::string WordArray(const std::vector<std::string>& words) {
  std::string out = "(";
  for (const std::string& w : words) out += ShellWord(w) + " ";
  return out + ")";
}

class BashCompletion : public ::testing::Test {
 protected:
  void SetUp() override { script_ = fixture_.Save({"completion", "bash"}, "tq.bash"); }

  // The replies for the command line `words`, the last word being completed.
  std::vector<std::string> Complete(const std::vector<std::string>& words) {
    const std::string code = "source " + ShellWord(script_) + "\nCOMP_WORDS=" + WordArray(words) +
                             "\nCOMP_CWORD=" + std::to_string(words.size() - 1) +
                             "\n__start_tq tq\nprintf '%s\\n' \"${COMPREPLY[@]}\"\n";
    Outcome got = Spawn({"/bin/bash", "--norc", "-c", code}, fixture_.Env());
    EXPECT_EQ(got.code, 0) << got.err;
    EXPECT_EQ(got.err, "");
    std::vector<std::string> lines = Lines(got.out);
    if (lines.size() == 1 && lines[0].empty()) lines.clear();
    return lines;
  }

  Fixture fixture_;
  std::string script_;
};

TEST_F(BashCompletion, ScriptParsesAndBindsTq) {
  Outcome got = Spawn({"/bin/bash", "-n", script_}, fixture_.Env());
  EXPECT_EQ(got.code, 0) << got.err;
  const std::string text = ReadFile(script_);
  for (const char* function : {"_tq_sub() {", "_tq_flag() {", "_tq_value_flag() {",
                               "_tq_complete() {", "__start_tq() {"}) {
    EXPECT_NE(text.find(function), std::string::npos) << function;
  }
  EXPECT_NE(text.find("complete -o default -F __start_tq tq\n"), std::string::npos);
  // The flag changes only the fish script.
  EXPECT_EQ(ReadFile(fixture_.Save({"completion", "bash", "--without-desc"}, "nodesc.bash")), text);
}

TEST_F(BashCompletion, WordsBelowTheRoot) {
  const std::vector<std::string> root = Complete({"tq", ""});
  for (const char* word : {"compute", "managed-postgresql", "postgresql", "postgres", "version"}) {
    EXPECT_TRUE(Contains(root, word)) << word;
  }
  for (const char* hidden : {"completion", "commandTree", "help", "connection-manager"}) {
    EXPECT_FALSE(Contains(root, hidden)) << hidden;
  }

  const std::vector<std::string> compute = Complete({"tq", "compute", ""});
  ASSERT_FALSE(compute.empty());
  EXPECT_NE(compute, root);
  struct Case {
    std::string name;
    std::vector<std::string> words;
  };
  const Case same_as_compute[] = {
      {"value of --profile skipped", {"tq", "--profile", "x", "compute", ""}},
      {"value flag's value that is a command word", {"tq", "--profile", "compute", "compute", ""}},
      {"--name=value form", {"tq", "--profile=x", "compute", ""}},
      {"flag outside the value table", {"tq", "--folder-id", "abc", "compute", ""}},
  };
  for (const Case& c : same_as_compute) {
    EXPECT_EQ(Complete(c.words), compute) << c.name;
  }
  // An alias carries the whole subtree of its command.
  const std::vector<std::string> postgres = Complete({"tq", "managed-postgresql", ""});
  ASSERT_FALSE(postgres.empty());
  EXPECT_EQ(Complete({"tq", "postgresql", ""}), postgres);
  EXPECT_EQ(Complete({"tq", "postgres", ""}), postgres);
  // Only words beginning with the current word.
  for (const std::string& w : Complete({"tq", "comp"})) EXPECT_TRUE(w.starts_with("comp")) << w;
  EXPECT_TRUE(Contains(Complete({"tq", "comp"}), "compute"));
}

TEST_F(BashCompletion, FlagsAndAutoPromptValues) {
  // Below a command, the root's flags come with the ones the commands on the way add.
  const std::vector<std::string> version_flags = Complete({"tq", "version", "--"});
  EXPECT_TRUE(Contains(version_flags, "--semantic"));
  EXPECT_TRUE(Contains(version_flags, "--profile"));
  EXPECT_FALSE(Contains(Complete({"tq", "--"}), "--semantic"));
  EXPECT_EQ(Complete({"tq", "version", "--sem"}), std::vector<std::string>{"--semantic"});

  struct Case {
    std::string current;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"--cli-auto-prompt=",
       {"--cli-auto-prompt=on", "--cli-auto-prompt=partial", "--cli-auto-prompt=off"}},
      {"--cli-auto-prompt=p", {"--cli-auto-prompt=partial"}},
      {"--cli-auto-prompt=x", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Complete({"tq", "compute", c.current}), c.want) << c.current;
  }
}

TEST(ZshCompletion, SourcedScriptCompletes) {
  if (!Have("zsh")) GTEST_SKIP() << "zsh is not installed";
  Fixture fixture;
  const std::string script = fixture.Save({"completion", "zsh"}, "_tq");
  EXPECT_TRUE(ReadFile(script).starts_with("#compdef tq\n\n"));
  // Stand-ins for the completion system: each offered word on one line.
  const std::string stubs =
      "compdef() { :; }\ncompset() { :; }\n_wanted() { shift 3; \"$@\"; }\n"
      "compadd() { [[ $1 == -a ]] && print -r -l -- \"${(@P)2}\"; }\n";
  auto complete = [&](const std::vector<std::string>& words) {
    const std::string code = stubs + "source " + ShellWord(script) + "\nwords=" + WordArray(words) +
                             "\nCURRENT=" + std::to_string(words.size()) + "\n_tq\n";
    Outcome got = Spawn({"/usr/bin/zsh", "-f", "-c", code}, fixture.Env());
    EXPECT_EQ(got.code, 0) << got.err;
    EXPECT_EQ(got.err, "");
    return Lines(got.out);
  };
  const std::vector<std::string> compute = complete({"tq", "compute", ""});
  ASSERT_FALSE(compute.empty());
  EXPECT_EQ(complete({"tq", "--profile", "x", "compute", ""}), compute);
  EXPECT_NE(complete({"tq", ""}), compute);
  const std::vector<std::string> postgres = complete({"tq", "managed-postgresql", ""});
  EXPECT_EQ(complete({"tq", "postgres", ""}), postgres);
  EXPECT_EQ(complete({"tq", "postgresql", ""}), postgres);
  EXPECT_TRUE(Contains(complete({"tq", "version", "-"}), "--semantic"));
  EXPECT_EQ(complete({"tq", "--cli-auto-prompt="}),
            (std::vector<std::string>{"on", "partial", "off"}));
}

TEST(FishCompletion, CompletesThroughTheProgram) {
  if (!Have("fish")) GTEST_SKIP() << "fish is not installed";
  Fixture fixture;
  const std::string script = fixture.Save({"completion", "fish"}, "tq.fish");
  std::vector<std::string> env = fixture.Env();
  env[1] = "PATH=" + fs::path(TQ_BIN).parent_path().string() + ":/usr/bin:/bin";
  struct Case {
    std::string line;
    std::string want;  // a line the answer holds
  };
  const Case cases[] = {
      {"tq comp", "compute\t"},
      {"tq --profile x comp", "compute\t"},
      {"tq version --sem", "--semantic\t"},
  };
  for (const Case& c : cases) {
    Outcome got = Spawn({"/usr/bin/fish", "--no-config", "-c",
                         "source " + script + "; complete -C " + ShellWord(c.line)},
                        env);
    EXPECT_EQ(got.code, 0) << got.err;
    bool found = false;
    for (const std::string& line : Lines(got.out)) found |= line.starts_with(c.want);
    EXPECT_TRUE(found) << c.line << "\n" << got.out;
  }
}

TEST(CompletionCommand, Failures) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const Case cases[] = {
      {{"completion", "powershell"}, ": unsupported shell type 'powershell'\n"},
      {{"completion", "Bash"}, ": unsupported shell type 'Bash'\n"},
      {{"auto-prompt", "shell-init", "Bash"},
       ": unsupported shell type 'Bash' (expected bash, zsh or fish)\n"},
      {{"completion"}, "accepts 1 arg(s), received 0\n"},
  };
  Fixture fixture;
  for (const Case& c : cases) {
    std::vector<std::string> argv = {TQ_BIN};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    Outcome got = Spawn(argv, fixture.Env());
    EXPECT_EQ(got.code, 1) << c.args.back();
    EXPECT_EQ(got.out, "");
    // The run wraps a runner's failure in its own words before the layout prints it.
    EXPECT_TRUE(got.err.starts_with("ERROR: ")) << got.err;
    EXPECT_NE(got.err.find(c.err), std::string::npos) << got.err;
  }
}

// The bash and zsh integrations around a stand-in tq that records its environment, writes
// the composed line when asked to, and exits with the status it is given.
class ShellInitFunction : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    shell_ = GetParam();
    if (!Have(shell_)) GTEST_SKIP() << shell_ << " is not installed";
    script_ = fixture_.Save({"auto-prompt", "shell-init", shell_}, "init." + shell_);
    bin_ = fixture_.home() + "/bin";
    fs::create_directories(bin_);
    tmp_ = fixture_.home() + "/tmp";
    fs::create_directories(tmp_);
    WriteFile(bin_ + "/tq",
              "#!/bin/sh\n"
              "printf '%s|%s|%s\\n' \"$1\" \"${TQ_CLI_AUTO_PROMPT_CMD_FILE:+set}\" "
              "\"$TQ_CLI_AUTO_PROMPT_SHELL\" >> \"$HOME/calls\"\n"
              "if [ \"$1\" = compose ]; then printf '%s\\n' \"$2\" > "
              "\"$TQ_CLI_AUTO_PROMPT_CMD_FILE\"; fi\n"
              "exit \"${EXIT:-0}\"\n");
    fs::permissions(bin_ + "/tq", fs::perms::owner_all);
  }

  // Runs `body` in the shell after loading the integration; returns the shell's output.
  Outcome Run(const std::string& body) {
    std::string code;
    if (shell_ == "bash") {
      code = "set -o history\nsource " + ShellWord(script_) + "\n" + body;
    } else {
      code = "source " + ShellWord(script_) + "\n" + body;
    }
    return Spawn({"/usr/bin/" + shell_, "-f", "-c", code},
                 {"HOME=" + fixture_.home(), "PATH=" + bin_ + ":/usr/bin:/bin", "TMPDIR=" + tmp_});
  }

  std::vector<std::string> Calls() { return Lines(ReadFile(fixture_.home() + "/calls")); }
  bool TmpEmpty() { return fs::is_empty(tmp_); }

  Fixture fixture_;
  std::string shell_, script_, bin_, tmp_;
};

TEST_P(ShellInitFunction, ParsesAndDefinesTheFunction) {
  Outcome got = Spawn({"/usr/bin/" + shell_, "-n", script_}, fixture_.Env());
  EXPECT_EQ(got.code, 0) << got.err;
  EXPECT_EQ(ReadFile(script_).find("__TQ_BIN__"), std::string::npos);
}

TEST_P(ShellInitFunction, StatusPassesAndTempFileGoes) {
  Outcome got = Run("EXIT=1 tq list\necho \"status=$?\"\n");
  EXPECT_EQ(got.out, "status=1\n") << got.err;
  EXPECT_EQ(Calls(), std::vector<std::string>{"list|set|" + shell_});
  EXPECT_TRUE(TmpEmpty());
}

TEST_P(ShellInitFunction, CompletionRequestPassesStraightThrough) {
  Outcome got = Run("EXIT=3 tq __complete comp\necho \"status=$?\"\ntq __completeNoDesc x\n");
  EXPECT_EQ(got.out, "status=3\n") << got.err;
  EXPECT_EQ(Calls(), (std::vector<std::string>{"__complete||", "__completeNoDesc||"}));
  EXPECT_TRUE(TmpEmpty());
}

TEST_P(ShellInitFunction, ComposedLineJoinsTheHistory) {
  const std::string show = shell_ == "bash" ? "history\n" : "fc -ln -1\n";
  Outcome got = Run("tq compose 'tq compute instance list --folder-id \"b1\"'\n" + show);
  EXPECT_NE(got.out.find("tq compute instance list --folder-id \"b1\""), std::string::npos)
      << got.out << got.err;
  EXPECT_TRUE(TmpEmpty());
  // An empty file adds nothing: bash keeps the line as typed (history -s would have replaced
  // it), zsh has no entry at all.
  got = Run("tq compose ''\n" + show);
  if (shell_ == "bash") {
    EXPECT_NE(got.out.find("tq compose ''"), std::string::npos) << got.out;
  } else {
    EXPECT_EQ(got.out, "");
  }
  EXPECT_TRUE(TmpEmpty());
}

INSTANTIATE_TEST_SUITE_P(Shells, ShellInitFunction, ::testing::Values("bash", "zsh"));

TEST(ShellInitFish, ParsesAndPassesStatus) {
  if (!Have("fish")) GTEST_SKIP() << "fish is not installed";
  Fixture fixture;
  const std::string script = fixture.Save({"auto-prompt", "shell-init", "fish"}, "init.fish");
  Outcome got = Spawn({"/usr/bin/fish", "--no-execute", script}, fixture.Env());
  EXPECT_EQ(got.code, 0) << got.err;
  const std::string bin = fixture.home() + "/bin";
  fs::create_directories(bin);
  WriteFile(bin + "/tq",
            "#!/bin/sh\n[ -n \"$TQ_CLI_AUTO_PROMPT_CMD_FILE\" ] && echo "
            "\"$TQ_CLI_AUTO_PROMPT_SHELL\"\nexit 4\n");
  fs::permissions(bin + "/tq", fs::perms::owner_all);
  got = Spawn(
      {"/usr/bin/fish", "--no-config", "-c", "source " + script + "; tq x; echo status=$status"},
      {"HOME=" + fixture.home(), "PATH=" + bin + ":/usr/bin:/bin", "TMPDIR=" + fixture.home()});
  EXPECT_EQ(got.out, "fish\nstatus=4\n") << got.err;
}

}  // namespace
