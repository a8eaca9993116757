// fakecloud: the fake platform as a program, for scripts and end-to-end tests.
//
//   fakecloud [--scenario FILE] [--port N] [--tls --cert-out FILE]
//
// Prints "127.0.0.1:<port>" as the first line of stdout once it serves, then
// runs until SIGTERM or SIGINT, or until its stdin closes when stdin is a pipe
// or a socket (so a parent that dies takes the fake with it).
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

#include "fakes/fakecloud/fake_cloud.h"
#include "fakes/fakecloud/scenario.h"

namespace {

constexpr char kUsage[] = "usage: fakecloud [--scenario FILE] [--port N] [--tls --cert-out FILE]\n";

bool StdinIsPipe() {
  struct stat st;
  return fstat(STDIN_FILENO, &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode));
}

// Raises SIGTERM once stdin reaches its end.
void WatchStdin() {
  char buf[256];
  while (true) {
    ssize_t n = read(STDIN_FILENO, buf, sizeof(buf));
    if (n == 0 || (n < 0 && errno != EINTR)) break;
  }
  kill(getpid(), SIGTERM);
}

}  // namespace

int main(int argc, char** argv) {
  std::string scenario, cert_out;
  tq::fakes::FakeCloud::Options options;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    bool has_value = i + 1 < argc;
    if (arg == "--scenario" && has_value) {
      scenario = argv[++i];
    } else if (arg == "--port" && has_value) {
      char* end = nullptr;
      long port = std::strtol(argv[++i], &end, 10);
      if (*end != '\0' || port < 0 || port > 65535) {
        std::cerr << "fakecloud: bad port " << argv[i] << "\n";
        return 2;
      }
      options.port = static_cast<int>(port);
    } else if (arg == "--tls") {
      options.tls = true;
    } else if (arg == "--cert-out" && has_value) {
      cert_out = argv[++i];
    } else {
      std::cerr << kUsage;
      return 2;
    }
  }
  if (options.tls != !cert_out.empty()) {
    std::cerr << "fakecloud: --tls and --cert-out go together\n" << kUsage;
    return 2;
  }

  // Every thread, gRPC's included, inherits the mask; the main thread takes
  // the signals with sigwait.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGTERM);
  sigaddset(&stop_signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  tq::fakes::FakeCloud fake(options);
  std::string error;
  if (!scenario.empty() && !tq::fakes::LoadScenarioFile(scenario, &fake, &error)) {
    std::cerr << "fakecloud: " << scenario << ": " << error << "\n";
    return 1;
  }
  if (!fake.Start(&error)) {
    std::cerr << "fakecloud: " << error << "\n";
    return 1;
  }
  if (options.tls) {
    std::ofstream out(cert_out, std::ios::binary | std::ios::trunc);
    out << fake.root_cert_pem();
    if (!out.flush()) {
      std::cerr << "fakecloud: cannot write " << cert_out << "\n";
      return 1;
    }
  }
  std::cout << fake.address() << std::endl;

  if (StdinIsPipe()) std::thread(WatchStdin).detach();
  int signal = 0;
  sigwait(&stop_signals, &signal);
  fake.Stop();
  return 0;
}
