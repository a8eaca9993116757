// Measures process start-up: spawns each command many times and prints the
// mean, median and minimum wall time in milliseconds, and tq's medians over the hello world's.
// Usage: bench_startup [runs]
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

double RunOnce(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  auto t0 = std::chrono::steady_clock::now();
  pid_t pid;
  if (posix_spawn(&pid, args[0], &fa, nullptr, args.data(), environ) != 0) {
    std::perror(args[0]);
    std::exit(1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  auto t1 = std::chrono::steady_clock::now();
  posix_spawn_file_actions_destroy(&fa);
  return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

// Prints the mean, median and minimum of `runs` runs; returns the median.
double Measure(const char* label, const std::vector<std::string>& argv, int runs) {
  for (int i = 0; i < 5; ++i) RunOnce(argv);  // warm the page cache
  std::vector<double> t;
  for (int i = 0; i < runs; ++i) t.push_back(RunOnce(argv));
  std::sort(t.begin(), t.end());
  double sum = 0;
  for (double x : t) sum += x;
  std::printf("%-44s mean %7.2f ms  median %7.2f ms  min %7.2f ms\n", label, sum / runs,
              t[t.size() / 2], t.front());
  return t[t.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  int runs = argc > 1 ? std::atoi(argv[1]) : 100;
  // A fresh home for every measurement: the user's own history and trace logs would otherwise
  // decide what is measured (once the history holds 5,000 entries, every run rewrites it).
  char home[] = "/tmp/tq_bench_home_XXXXXX";
  if (::mkdtemp(home) == nullptr) return 1;
  ::setenv("HOME", home, 1);
  const std::string dir = TQ_BENCH_DIR;
  const double hello = Measure("C++ hello world", {dir + "/bench_hello"}, runs);
  const double version = Measure("tq version", {TQ_BIN, "version"}, runs);
  const double help = Measure("tq --help", {TQ_BIN, "--help"}, runs);
  const double compute_help = Measure("tq compute --help", {TQ_BIN, "compute", "--help"}, runs);
  const double cic_help = Measure("tq cic --help", {TQ_BIN, "cic", "--help"}, runs);
  const double router_help =
      Measure("tq cloudrouter --help", {TQ_BIN, "cloudrouter", "--help"}, runs);
  std::printf(
      "median over hello world: version %.1fx, --help %.1fx, compute --help %.1fx, cic --help "
      "%.1fx, cloudrouter --help %.1fx\n",
      version / hello, help / hello, compute_help / hello, cic_help / hello, router_help / hello);
  Measure("every schema class linked, nothing done", {dir + "/bench_schema_all"}, runs);
  Measure("every schema class linked, one type built",
          {dir + "/bench_schema_all", "tarvon.rozuz.compute.v1.Instance"}, runs);
  std::system((std::string("rm -rf '") + home + "'").c_str());
  return 0;
}
