// The cost of one command that calls the platform, next to one that does not: `tq compute
// instance list` against a fake platform in this process (endpoint discovery, the OAuth token
// exchange and the list itself: three unary calls) and `tq version`. For each it prints the
// median wall time, the median CPU time (user + system, from wait4) and the threads the process
// started (counted in one extra run under ptrace, which would skew the times; -1 when tracing is
// not permitted).
// Usage: bench_callcost [runs]
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/threads_started.h"
#include "fakes/fakecloud/fake_cloud.h"
#include "fakes/fakecloud/reply.h"
#include "tarvon/rozuz/compute/v1/instance_service.pb.h"

namespace {

namespace fs = std::filesystem;

struct Cost {
  double wall_ms = 0;
  double cpu_ms = 0;
};

std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (std::string& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

double CpuMs(const rusage& usage) {
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

Cost RunOnce(std::vector<std::string> argv, std::vector<std::string> env) {
  std::vector<char*> args = Pointers(argv);
  std::vector<char*> envp = Pointers(env);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  auto t0 = std::chrono::steady_clock::now();
  pid_t pid;
  if (posix_spawn(&pid, args[0], &fa, nullptr, args.data(), envp.data()) != 0) {
    std::perror(args[0]);
    std::exit(1);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  auto t1 = std::chrono::steady_clock::now();
  posix_spawn_file_actions_destroy(&fa);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed with status %d\n", argv[1].c_str(), status);
    std::exit(1);
  }
  return {std::chrono::duration<double, std::milli>(t1 - t0).count(), CpuMs(usage)};
}

struct Measured {
  Cost median;
  int threads = 0;
};

Measured Measure(const char* label, const std::vector<std::string>& argv,
                 const std::vector<std::string>& env, int runs) {
  for (int i = 0; i < 3; ++i) RunOnce(argv, env);  // warm the page cache
  std::vector<double> wall, cpu;
  for (int i = 0; i < runs; ++i) {
    Cost c = RunOnce(argv, env);
    wall.push_back(c.wall_ms);
    cpu.push_back(c.cpu_ms);
  }
  std::sort(wall.begin(), wall.end());
  std::sort(cpu.begin(), cpu.end());
  auto traced = tq::e2e::CountThreadsStarted(argv, env);
  Measured m{{wall[wall.size() / 2], cpu[cpu.size() / 2]}, traced ? traced->threads : -1};
  std::printf("%-28s wall median %7.2f ms (min %6.2f)  cpu median %7.2f ms  threads started %d%s\n",
              label, m.median.wall_ms, wall.front(), m.median.cpu_ms, m.threads,
              traced ? "" : " (ptrace not permitted)");
  return m;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 30;

  tq::fakes::FakeCloud fake;
  std::string error;
  if (!fake.Start(&error)) {
    std::fprintf(stderr, "fake platform: %s\n", error.c_str());
    return 1;
  }
  tarvon::rozuz::compute::v1::ListInstancesResponse page;
  for (const char* name : {"web1", "db1"}) {
    auto* instance = page.add_instances();
    instance->set_id(std::string("in7-") + name);
    instance->set_name(name);
    instance->set_zone_id("zone-a");
  }
  if (!fake.Script("tarvon.rozuz.compute.v1.InstanceService.List", tq::fakes::Reply::Ok(page),
                   &error)) {
    std::fprintf(stderr, "fake platform: %s\n", error.c_str());
    return 1;
  }

  // A fresh home with a profile that points at the fake and holds an OAuth token.
  char home[] = "/tmp/tq_callcost_home_XXXXXX";
  if (::mkdtemp(home) == nullptr) return 1;
  const fs::path config = fs::path(home) / ".config/tarvon-rozuz";
  fs::create_directories(config);
  std::ofstream(config / "config.yaml") << "current: bench\n"
                                           "profiles:\n"
                                           "  bench:\n"
                                           "    token: w0_bench-oauth-token\n"
                                           "    folder-id: tf1bench\n"
                                           "    endpoint: "
                                        << fake.address() << "\n";
  // The metadata probe goes to a closed local port.
  const std::vector<std::string> env = {std::string("HOME=") + home, "PATH=/usr/bin:/bin",
                                        "TQ_METADATA_ADDR=127.0.0.1:1"};

  const Measured version = Measure("tq version", {TQ_BIN, "version"}, env, runs);
  const Measured list = Measure("tq compute instance list",
                                {TQ_BIN, "--plaintext", "compute", "instance", "list"}, env, runs);
  std::printf("list over version: wall %.1fx, cpu %.1fx\n",
              list.median.wall_ms / version.median.wall_ms,
              list.median.cpu_ms / version.median.cpu_ms);
  fs::remove_all(home);
  return 0;
}
