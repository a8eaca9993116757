// The fakecloud program as scripts and end-to-end tests run it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "fakes/fakecloud/fake_cloud.h"
#include "fakes/fakecloud/test_client.h"
#include "tarvon/rozuz/compute/v1/instance.pb.h"
#include "tarvon/rozuz/compute/v1/instance_service.pb.h"
#include "tarvon/rozuz/endpoint/api_endpoint_service.pb.h"

namespace tq::fakes {
namespace {

using tarvon::rozuz::compute::v1::GetInstanceRequest;
using tarvon::rozuz::compute::v1::Instance;

struct Child {
  pid_t pid = -1;
  int in = -1;   // its stdin
  int out = -1;  // its stdout
  int err = -1;  // its stderr
};

Child Spawn(std::vector<std::string> args) {
  int in[2], out[2], err[2];
  if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) return {};
  std::vector<char*> argv;
  args.insert(args.begin(), FAKECLOUD_BIN);
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  close(err[1]);
  return {pid, in[1], out[0], err[0]};
}

std::string ReadLine(int fd) {
  std::string line;
  char c;
  while (read(fd, &c, 1) == 1 && c != '\n') line += c;
  return line;
}

std::string ReadAll(int fd) {
  std::string text;
  char buf[4096];
  ssize_t n;
  while ((n = read(fd, buf, sizeof(buf))) > 0) text.append(buf, n);
  return text;
}

// The exit code, or 128 + the signal that ended it.
int Wait(Child& child) {
  int status = 0;
  waitpid(child.pid, &status, 0);
  for (int fd : {child.in, child.out, child.err}) {
    if (fd >= 0) close(fd);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string TempDir() {
  std::string pattern = ::testing::TempDir() + "fakecloud.XXXXXX";
  return mkdtemp(pattern.data()) != nullptr ? pattern : "";
}

void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

TEST(FakecloudProgram, ServesAScenarioUntilStdinCloses) {
  std::string dir = TempDir();
  ASSERT_FALSE(dir.empty());
  WriteFile(dir + "/s.json", R"({"methods": {"tarvon.rozuz.compute.v1.InstanceService.Get":
                                {"response": {"id": "from-file"}}}})");
  Child child = Spawn({"--scenario", dir + "/s.json"});
  ASSERT_GT(child.pid, 0);
  std::string address = ReadLine(child.out);
  ASSERT_EQ(address.rfind("127.0.0.1:", 0), 0u) << address << ReadAll(child.err);

  Instance instance;
  grpc::Status status =
      testing::Unary(testing::Connect(address), "/tarvon.rozuz.compute.v1.InstanceService/Get",
                     GetInstanceRequest(), &instance);
  ASSERT_TRUE(status.ok()) << status.error_message();
  EXPECT_EQ(instance.id(), "from-file");

  close(child.in);
  child.in = -1;
  EXPECT_EQ(Wait(child), 0);
}

TEST(FakecloudProgram, StopsOnSignals) {
  for (int sig : {SIGTERM, SIGINT}) {
    Child child = Spawn({});
    ASSERT_GT(child.pid, 0);
    ASSERT_EQ(ReadLine(child.out).rfind("127.0.0.1:", 0), 0u);
    kill(child.pid, sig);
    EXPECT_EQ(Wait(child), 0) << sig;
  }
}

TEST(FakecloudProgram, ServesTlsAndWritesItsCertificate) {
  std::string dir = TempDir();
  ASSERT_FALSE(dir.empty());
  Child child = Spawn({"--tls", "--cert-out", dir + "/ca.pem"});
  ASSERT_GT(child.pid, 0);
  std::string address = ReadLine(child.out);
  ASSERT_EQ(address.rfind("127.0.0.1:", 0), 0u) << ReadAll(child.err);
  std::ifstream cert_file(dir + "/ca.pem");
  std::stringstream cert;
  cert << cert_file.rdbuf();
  grpc::SslCredentialsOptions ssl;
  ssl.pem_root_certs = cert.str();
  tarvon::rozuz::endpoint::ListApiEndpointsResponse list;
  grpc::Status status = testing::Unary(grpc::CreateChannel(address, grpc::SslCredentials(ssl)),
                                       FakeCloud::kEndpointList,
                                       tarvon::rozuz::endpoint::ListApiEndpointsRequest(), &list);
  EXPECT_TRUE(status.ok()) << status.error_message();
  kill(child.pid, SIGTERM);
  EXPECT_EQ(Wait(child), 0);
}

TEST(FakecloudProgram, ReportsBadUseWithoutServing) {
  std::string dir = TempDir();
  ASSERT_FALSE(dir.empty());
  WriteFile(dir + "/bad.json", R"({"methods": 1})");
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string err;
  };
  const std::string usage =
      "usage: fakecloud [--scenario FILE] [--port N] [--tls --cert-out FILE]\n";
  const std::vector<Case> cases = {
      {{"--scenario", dir + "/bad.json"},
       1,
       "fakecloud: " + dir + "/bad.json: \"methods\" must be an object\n"},
      {{"--scenario", dir + "/missing.json"},
       1,
       "fakecloud: " + dir + "/missing.json: cannot read " + dir + "/missing.json\n"},
      {{"--port", "x"}, 2, "fakecloud: bad port x\n"},
      {{"--tls"}, 2, "fakecloud: --tls and --cert-out go together\n" + usage},
      {{"--what"}, 2, usage},
  };
  for (const Case& c : cases) {
    Child child = Spawn(c.args);
    ASSERT_GT(child.pid, 0);
    std::string out = ReadAll(child.out);
    std::string err = ReadAll(child.err);
    EXPECT_EQ(Wait(child), c.code) << c.args[0];
    EXPECT_EQ(out, "") << c.args[0];
    EXPECT_EQ(err, c.err) << c.args[0];
  }
}

}  // namespace
}  // namespace tq::fakes
