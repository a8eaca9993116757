// `run` requests through Process and a real worker process: this test binary is its own agent
// host, so the worker it starts (/proc/self/exe --agent --internal-run <dir>) serves the request
// with the same test tree.
#include "agent/worker.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>

#include "agent/serve.h"
#include "agent/test_host.h"
#include "lib/fs/test_dir.h"

namespace tq::agent {
namespace {

using nlohmann::json;
using testing::FnLeaf;
using testing::FnRunner;

lib::errors::Result<framework::Value> None() { return framework::Value(); }

// The commands of the worker tests, under "w".
void AddWorkerCommands(framework::Command& root) {
  auto group = framework::testing::Node("w", "Worker tests");
  auto leaf = [&](std::string use, FnRunner::RunFn run) {
    auto r = std::make_shared<FnRunner>(std::move(run));
    r->binders.push_back([](cli::FlagSet& f) { f.StringVarP(nullptr, "file", "", "", "A file."); });
    group->sub_commands.push_back(FnLeaf(std::move(use), r));
  };
  leaf("echo", [](framework::Dependencies*, const std::vector<std::string>& args) {
    // The worker's own standard input carries the request's stdin.
    std::string in((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
    std::cout << "in=" << in << " args=" << args.size();
    std::cout.flush();
    return None();
  });
  leaf("loud", [](framework::Dependencies*, const std::vector<std::string>&) {
    std::cerr << std::string(70 * 1024, 'e');
    std::cerr.flush();
    return lib::errors::Result<framework::Value>(lib::errors::NewClientError({"it failed"}));
  });
  leaf("crash", [](framework::Dependencies*, const std::vector<std::string>&) {
    std::cerr << "going down";
    std::cerr.flush();
    _exit(3);
    return None();
  });
  leaf("killed", [](framework::Dependencies*, const std::vector<std::string>&) {
    raise(SIGKILL);
    return None();
  });
  leaf("sleepy", [](framework::Dependencies*, const std::vector<std::string>& args) {
    // A grandchild that leaves the process group, then a worker that never ends.
    pid_t child = fork();
    if (child == 0) {
      setsid();
      std::ofstream(args.at(0)) << getpid() << "\n";
      execl("/bin/sleep", "sleep", "300", static_cast<char*>(nullptr));
      _exit(127);
    }
    while (true) pause();
    return None();
  });
  leaf("linger", [](framework::Dependencies*, const std::vector<std::string>&) {
    // A child that keeps the output streams open after the worker is done.
    if (fork() == 0) {
      execl("/bin/sleep", "sleep", "3", static_cast<char*>(nullptr));
      _exit(127);
    }
    std::cout << "done";
    std::cout.flush();
    return None();
  });
  root.sub_commands.push_back(group);
}

testing::Host& WorkerHost() {
  static testing::Host host = [] {
    testing::Host h;
    h.extend = AddWorkerCommands;
    return h;
  }();
  return host;
}

struct Reply {
  int code;
  std::string out;
  json doc;
};

class WorkerTest : public ::testing::Test {
 protected:
  void SetUp() override { setenv("TMPDIR", tmp_.path().c_str(), 1); }
  void TearDown() override {
    unsetenv("TMPDIR");
    // Every way out removes the worker folder.
    EXPECT_TRUE(Entries().empty());
  }

  std::vector<std::string> Entries() {
    std::vector<std::string> names;
    if (DIR* d = opendir(tmp_.path().c_str())) {
      while (dirent* e = readdir(d)) {
        std::string n = e->d_name;
        if (n.starts_with("tq-agent-")) names.push_back(n);
      }
      closedir(d);
    }
    return names;
  }

  Reply Ask(const std::string& request) {
    std::istringstream in(request);
    std::ostringstream out;
    std::ostringstream err;
    Env env;
    env.args = {"--agent"};
    env.in = &in;
    env.out = &out;
    env.err = &err;
    env.getenv = [](std::string_view name) {
      const char* v = ::getenv(std::string(name).c_str());
      return std::string(v == nullptr ? "" : v);
    };
    int code = Process(env, WorkerHost().MakeRunner());
    Reply r{code, out.str(), json()};
    EXPECT_TRUE(!r.out.empty() && r.out.find('\n') == r.out.size() - 1) << r.out;
    r.doc = json::parse(r.out, nullptr, false);
    return r;
  }

  lib::fs::TestDir tmp_;
};

TEST_F(WorkerTest, StdinArgumentsAndOutput) {
  Reply r = Ask(R"({"version":1,"action":"run","command":["w","echo"],
                    "input":{"args":["a","b"],"stdin":"hello"}})");
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(r.out, "{\"version\":1,\"ok\":true,\"data\":\"in=hello args=2\"}\n");
  // With a time limit the same request runs in a group of its own.
  r = Ask(R"({"version":1,"action":"run","command":["w","echo"],"timeout_ms":60000,
              "input":{"stdin":"x"}})");
  EXPECT_EQ(r.out, "{\"version\":1,\"ok\":true,\"data\":\"in=x args=0\"}\n");

  // An agent run inside an agent run: the inherited folder variable names another folder.
  setenv(kWorkerDirVariable, (tmp_.path() + "/tq-agent-outer").c_str(), 1);
  r = Ask(R"({"version":1,"action":"run","command":["w","echo"],"input":{"stdin":"y"}})");
  unsetenv(kWorkerDirVariable);
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(r.out, "{\"version\":1,\"ok\":true,\"data\":\"in=y args=0\"}\n");
}

TEST_F(WorkerTest, FailureDocumentsOfTheWorker) {
  // The strict reading happens in the worker.
  Reply r = Ask(R"({"version":1,"Action":"run","action":"run","command":["w","echo"]})");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.doc["error"]["code"], "UNKNOWN_FIELD");
  EXPECT_EQ(r.doc["error"]["path"], "/Action");
  r = Ask(R"({"version":2,"action":"run","command":["w","echo"]})");
  EXPECT_EQ(r.doc["error"]["code"], "UNSUPPORTED_VERSION");

  r = Ask(R"({"version":1,"action":"run","command":["w","loud"]})");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.doc["error"]["code"], "COMMAND_ERROR");
  EXPECT_EQ(r.doc["error"]["message"], "it failed");
  EXPECT_EQ(r.doc["error"]["stderr"]["content"].get<std::string>(), std::string(65536, 'e'));
  EXPECT_EQ(r.doc["error"]["stderr"]["truncated"], true);
}

TEST_F(WorkerTest, StreamsLeftOpenAfterASuccess) {
  Reply r = Ask(R"({"version":1,"action":"run","command":["w","linger"]})");
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(
      r.out,
      "{\"version\":1,\"ok\":true,\"data\":\"done\",\"meta\":{\"streams_incomplete\":true}}\n");
}

TEST_F(WorkerTest, RefusedBeforeAWorkerStarts) {
  for (const char* limit : {"0", "-5", "86400001"}) {
    Reply r =
        Ask(std::string(R"({"version":1,"action":"run","command":["w","echo"],"timeout_ms":)") +
            limit + "}");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.doc["error"]["code"], "INVALID_REQUEST") << limit;
    EXPECT_EQ(r.doc["error"]["path"], "/timeout_ms") << limit;
  }
  // The lenient peek lets a later spelling of a member overwrite an earlier one.
  Reply r = Ask(R"({"version":1,"action":"run","command":["w","echo"],"timeout_ms":5,)"
                R"("TIMEOUT_MS":0})");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.doc["error"]["code"], "INVALID_REQUEST") << r.out;
  EXPECT_EQ(r.doc["error"]["path"], "/timeout_ms") << r.out;
}

TEST_F(WorkerTest, AWorkerThatDiesWithoutAnswer) {
  // Its input is never read: more than a pipe holds.
  json request = {{"version", 1},
                  {"action", "run"},
                  {"command", {"w", "crash"}},
                  {"input", {{"stdin", std::string(1 << 20, 'x')}}}};
  Reply r = Ask(request.dump());
  EXPECT_EQ(r.code, 1) << r.out;
  EXPECT_EQ(r.doc["error"]["code"], "COMMAND_EXITED");
  EXPECT_EQ(r.doc["error"]["message"],
            "command process ended before returning a result: run worker: exit status 3");
  EXPECT_EQ(r.doc["error"]["exit_code"], 3);
  EXPECT_EQ(r.doc["error"]["next_action"], "check_outcome");
  EXPECT_EQ(r.doc["error"]["stderr"]["content"], "going down");

  // Ended by a signal: the exit state is unknown.
  r = Ask(R"({"version":1,"action":"run","command":["w","killed"]})");
  EXPECT_EQ(r.code, 1) << r.out;
  EXPECT_EQ(r.doc["error"]["code"], "COMMAND_EXITED");
  EXPECT_EQ(r.doc["error"]["message"],
            "command process ended before returning a result: run worker: signal: killed");
  EXPECT_EQ(r.doc["error"]["exit_code"], -1);
  EXPECT_FALSE(r.doc["error"].contains("stderr")) << r.out;
}

// Writes to a file descriptor; a failed write fails the stream.
class FdOut final : public std::streambuf {
 public:
  explicit FdOut(int fd) : fd_(fd) {}

 protected:
  int_type overflow(int_type c) override {
    char ch = traits_type::to_char_type(c);
    return c == traits_type::eof() || write(fd_, &ch, 1) == 1 ? traits_type::not_eof(c)
                                                              : traits_type::eof();
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    return write(fd_, s, static_cast<size_t>(n)) == n ? n : 0;
  }

 private:
  int fd_;
};

TEST_F(WorkerTest, ACallerThatStopsReadingGetsNoSignal) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  close(fds[0]);
  FdOut buf(fds[1]);
  std::ostream out(&buf);
  std::istringstream in(R"({"version":1,"action":"run","command":["w","echo"]})");
  Env env;
  env.args = {"--agent"};
  env.in = &in;
  env.out = &out;
  env.err = &out;
  // The reply cannot be written: exit code 1, and the folder is still removed (TearDown).
  EXPECT_EQ(Process(env, WorkerHost().MakeRunner()), 1);
  close(fds[1]);
}

bool Alive(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  size_t close = line.rfind(')');
  return close != std::string::npos && line.size() > close + 2 && line[close + 2] != 'Z';
}

TEST_F(WorkerTest, TheTimeLimitEndsTheWorkerAndWhatItStarted) {
  const std::string pid_file = tmp_.path() + "/grandchild.pid";
  json request = {{"version", 1},
                  {"action", "run"},
                  {"command", {"w", "sleepy"}},
                  {"timeout_ms", 1500},
                  {"input", {{"args", {pid_file}}}}};
  Reply r = Ask(request.dump());
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out,
            R"({"version":1,"ok":false,"error":{"code":"DEADLINE_EXCEEDED","message":"context )"
            R"(deadline exceeded","next_action":"check_outcome","retryable":false}})"
            "\n");
  std::ifstream in(pid_file);
  pid_t grandchild = 0;
  ASSERT_TRUE(in >> grandchild) << "the grandchild did not start";
  EXPECT_FALSE(Alive(grandchild)) << grandchild;
  std::remove(pid_file.c_str());
}

TEST(WorkerArgsTest, OnlyTheNamedFolderMakesAWorker) {
  Env env;
  std::string dir;
  env.getenv = [&dir](std::string_view name) {
    return name == kWorkerDirVariable ? dir : std::string();
  };
  env.args = {"--agent", "--internal-run", "/tmp/tq-agent-x"};
  EXPECT_FALSE(IsWorker(env));
  dir = "/tmp/tq-agent-x";
  EXPECT_TRUE(IsWorker(env));
  env.args.push_back("7");
  EXPECT_TRUE(IsWorker(env));
  env.args = {"--agent", "--internal-run", ""};
  dir = "";
  EXPECT_FALSE(IsWorker(env));
}

TEST(WorkerResponseTest, ReadBack) {
  lib::fs::TestDir dir;
  auto r = ReadWorkerResponse(dir.path());
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->data, "null");
  std::ofstream(dir.path() + "/response.json") << "{\"VERSION\":1,\"ok\":true,\"data\":[1.50]}";
  r = ReadWorkerResponse(dir.path());
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->version, 1);
  EXPECT_EQ(r->data, "[1.50]");
  std::ofstream(dir.path() + "/response.json") << "{";
  r = ReadWorkerResponse(dir.path());
  ASSERT_FALSE(r.ok());
  EXPECT_TRUE(r.error().Text().starts_with("invalid command response: ")) << r.error();
  EXPECT_FALSE(ReadWorkerResponse(dir.path() + "/missing").ok());
}

}  // namespace
}  // namespace tq::agent

// The worker started by the tests runs this same binary with "--agent".
int main(int argc, char** argv) {
  if (argc >= 2 && std::string(argv[1]) == "--agent") {
    tq::agent::Env env;
    env.args.assign(argv + 1, argv + argc);
    env.in = &std::cin;
    env.out = &std::cout;
    env.err = &std::cerr;
    env.getenv = [](std::string_view name) {
      const char* v = ::getenv(std::string(name).c_str());
      return std::string(v == nullptr ? "" : v);
    };
    int code = tq::agent::Process(env, tq::agent::WorkerHost().MakeRunner());
    std::cout.flush();
    std::cerr.flush();
    return code;
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
